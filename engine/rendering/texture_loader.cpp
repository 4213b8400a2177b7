#include "texture_loader.hpp"

#include "engine/core/file_loader.hpp"
#include "engine/core/logging/logger.hpp"
#include "engine/core/logging/output.hpp"
#include "image_decoding.hpp"
#include "renderer.hpp"

#include <glad/gl.h>

#include <exception>
#include <memory>
#include <string>

namespace Core::Rendering
{

namespace
{

struct DisposeWhenDone
{
    Core::IDisposable& Target;
    ~DisposeWhenDone() { Target.Dispose(); }
};

// The trace, when there is one, on lines of its own below the reason.
void LogLoadFailure(const std::string& path, const std::string& reason, const std::string& stackTrace = {})
{
    std::string message = "STBLoader Path-" + path + ": Can't load image! Error: " + reason;
    if (!stackTrace.empty())
        message.append("\n").append(stackTrace);
    Logging::Logger::Log<Logging::Error>(message);
}

// Empty after logging when the bytes cannot be taken or decoded.
DecodedImage DecodeOrLog(const std::string& path, const UnmanagedMemory<std::byte>& memory)
{
    try
    {
        return DecodeImage(memory.Span());
    }
    catch (const ImageDecodeError& error)
    {
        LogLoadFailure(path, error.what(), error.StackTrace);
    }
    catch (const std::exception& error)
    {
        LogLoadFailure(path, error.what(), Logging::Output::CurrentStackTrace());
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
    // A side longer than a texture may have is the image's fault, reported like damaged data;
    // storage refused for an allowed size faults the load below.
    GLint largestSide = 0;
    renderer.GlApi->GetIntegerv(GL_MAX_TEXTURE_SIZE, &largestSide);
    if (image.Width > largestSide || image.Height > largestSide)
    {
        LogLoadFailure(path, "the image is " + std::to_string(image.Width) + " x " +
                                 std::to_string(image.Height) + " pixels, more than the " +
                                 std::to_string(largestSide) + " a side that a texture can have");
        co_return nullptr;
    }
    try
    {
        co_return std::make_shared<OpenGlTexture>(
            renderer, glm::vec2(static_cast<float>(image.Width), static_cast<float>(image.Height)),
            image.Bytes(), GL_RGBA, GL_RGBA32F);
    }
    catch (const TextureStorageError& error)
    {
        // Left to the caller, who has to know which file it was.
        throw TextureStorageError("No texture for the image " + path + ": " + error.what());
    }
}

} // namespace Core::Rendering
