#include "image_decoding.hpp"

#include "engine/core/logging/output.hpp"

#include <stb_image.h>

#include <climits>

namespace Core::Rendering
{

namespace
{

// stb_image names an unknown PNG chunk by its four type bytes. Data that ends inside a chunk header
// reads as zero bytes there, which leave a name of fewer than four letters, or none, that says
// nothing.
std::string ReasonOf(const char* stbReason)
{
    const std::string reason = stbReason != nullptr ? stbReason : "";
    return reason.size() >= 4 ? reason : "the data is damaged or cut short";
}

} // namespace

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
    if (bytes.empty())
        throw ImageDecodeError("there is no data");
    if (bytes.size() > static_cast<std::size_t>(INT_MAX))
        throw std::length_error("An image file is decodable only up to 2,147,483,647 bytes");
    DecodedImage image;
    int channelsInFile = 0;
    image.Pixels.reset(stbi_load_from_memory(reinterpret_cast<const stbi_uc*>(bytes.data()),
                                             static_cast<int>(bytes.size()), &image.Width, &image.Height,
                                             &channelsInFile, 4));
    if (image.Pixels == nullptr)
        throw ImageDecodeError(ReasonOf(stbi_failure_reason()));
    return image;
}

} // namespace Core::Rendering
