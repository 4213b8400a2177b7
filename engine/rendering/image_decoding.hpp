#pragma once

// The one way image files become pixels: stb_image from memory, always 4 channels of 8-bit RGBA
// with straight alpha, rows top first.
#include <cstddef>
#include <memory>
#include <span>
#include <stdexcept>
#include <string>

namespace Core::Rendering
{

// stb_image's refusal, with the stack where it was met.
class ImageDecodeError final : public std::runtime_error
{
  public:
    explicit ImageDecodeError(const std::string& reason);

    const std::string StackTrace;
};

struct DecodedImage
{
    struct ReleasePixels
    {
        void operator()(unsigned char* pixels) const;
    };

    std::unique_ptr<unsigned char, ReleasePixels> Pixels;
    int Width = 0;
    int Height = 0;

    // Width × height × 4 bytes.
    std::span<const std::byte> Bytes() const
    {
        return std::as_bytes(std::span(Pixels.get(), static_cast<std::size_t>(Width) * Height * 4));
    }
};

// Throws ImageDecodeError when there are no bytes or stb_image rejects them, std::length_error
// when there are more than stb_image can take (2,147,483,647).
DecodedImage DecodeImage(std::span<const std::byte> bytes);

} // namespace Core::Rendering
