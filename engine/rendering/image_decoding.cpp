#include "image_decoding.hpp"

#include "engine/core/logging/output.hpp"

#include <stb_image.h>

#include <climits>

namespace Core::Rendering
{

ImageDecodeError::ImageDecodeError(const std::string& reason)
    : std::runtime_error("STBI could not load an image from the provided data: " + reason),
      StackTrace(Logging::Output::CurrentStackTrace())
{
}

void DecodedImage::ReleasePixels::operator()(unsigned char* pixels) const
{
    stbi_image_free(pixels);
}

DecodedImage DecodeImage(std::span<const std::byte> bytes)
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

} // namespace Core::Rendering
