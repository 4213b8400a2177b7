#include "texture_loader.hpp"

#include "engine/core/file_loader.hpp"
#include "engine/core/logging/logger.hpp"
#include "engine/core/logging/output.hpp"
#include "renderer.hpp"

#include <glad/gl.h>
#include <stb_image.h>

#include <climits>
#include <cstddef>
#include <memory>
#include <span>
#include <stdexcept>

namespace Core::Rendering
{

namespace
{

struct DisposeWhenDone
{
    Core::IDisposable& Target;
    ~DisposeWhenDone() { Target.Dispose(); }
};

// stb_image's refusal, with the stack where it was met.
class ImageDecodeError final : public std::runtime_error
{
  public:
    explicit ImageDecodeError(const std::string& reason)
        : std::runtime_error("STBI could not load an image from the provided data: " + reason),
          StackTrace(Logging::Output::CurrentStackTrace())
    {
    }

    const std::string StackTrace;
};

struct ReleasePixels
{
    void operator()(stbi_uc* pixels) const { stbi_image_free(pixels); }
};

// Rows top first, 4 bytes a texel; no pixels when decoding failed.
struct DecodedImage
{
    std::unique_ptr<stbi_uc, ReleasePixels> Pixels;
    int Width = 0;
    int Height = 0;

    std::span<const std::byte> Bytes() const
    {
        return std::as_bytes(std::span(Pixels.get(), static_cast<std::size_t>(Width) * Height * 4));
    }
};

DecodedImage Decode(std::span<const std::byte> bytes)
{
    if (bytes.size() > static_cast<std::size_t>(INT_MAX))
        throw std::length_error("An image file is decodable only up to 2,147,483,647 bytes");
    DecodedImage image;
    int channelsInFile = 0;
    image.Pixels.reset(stbi_load_from_memory(reinterpret_cast<const stbi_uc*>(bytes.data()),
                                             static_cast<int>(bytes.size()), &image.Width, &image.Height,
                                             &channelsInFile, 4));
    if (image.Pixels == nullptr)
    {
        const char* reason = stbi_failure_reason();
        throw ImageDecodeError(reason != nullptr ? reason : "");
    }
    return image;
}

void LogDecodeFailure(const std::string& path, const char* message, const std::string& stackTrace)
{
    Logging::Logger::Log<Logging::Error>("STBLoader Path-" + path + ": Can't load image! Error" + message +
                                         "\r\r" + stackTrace);
}

// Empty after logging when the bytes cannot be taken or decoded.
DecodedImage DecodeOrLog(const std::string& path, const UnmanagedMemory<std::byte>& memory)
{
    try
    {
        return Decode(memory.Span());
    }
    catch (const ImageDecodeError& error)
    {
        LogDecodeFailure(path, error.what(), error.StackTrace);
    }
    catch (const std::exception& error)
    {
        LogDecodeFailure(path, error.what(), Logging::Output::CurrentStackTrace());
    }
    return {};
}

} // namespace

Async::Task<std::shared_ptr<OpenGlTexture>> TextureLoader::Load(Renderer& renderer) const
{
    const std::string path = Path;
    FileLoader file;
    file.Path = path;
    const DisposeWhenDone releaseBytes{file};

    auto [loaded, memory] = co_await file.Load();
    if (!loaded || memory == nullptr)
        co_return nullptr;
    const DecodedImage image = DecodeOrLog(path, *memory);
    if (image.Pixels == nullptr)
        co_return nullptr;

    co_await renderer.RenderTask;
    co_return std::make_shared<OpenGlTexture>(
        renderer, glm::vec2(static_cast<float>(image.Width), static_cast<float>(image.Height)), image.Bytes(),
        GL_RGBA, GL_RGBA32F);
}

} // namespace Core::Rendering
