#include "engine/rendering/skia_pass.hpp"
#include "engine/core/read_only_file.hpp"
#include "engine/rendering/image_decoding.hpp"
#include "engine/rendering/skia_pass_files.hpp"

#include <cstdint>
#include <span>
#include <stdexcept>
#include <vector>

namespace Core::Rendering
{
namespace
{
using Held = SkiaPass::ImageCache::mapped_type;

// Straight-alpha RGBA bytes become premultiplied native-endian ARGB words, the only form Cairo
// composites correctly: unmultiplied colour in a premultiplied image would brighten every
// semi-transparent pixel.
void StorePremultiplied(const DecodedImage& image, SkiaBitmap* bitmap)
{
    cairo_surface_flush(bitmap);
    unsigned char* rows = cairo_image_surface_get_data(bitmap);
    const int stride = cairo_image_surface_get_stride(bitmap);
    const unsigned char* source = image.Pixels.get();
    for (int y = 0; y < image.Height; ++y)
    {
        auto* row = reinterpret_cast<std::uint32_t*>(rows + std::size_t(y) * stride);
        for (int x = 0; x < image.Width; ++x, source += 4)
        {
            const std::uint32_t alpha = source[3];
            const auto premultiply = [alpha](std::uint32_t channel) { return (channel * alpha + 127) / 255; };
            row[x] = alpha << 24 | premultiply(source[0]) << 16 | premultiply(source[1]) << 8 |
                     premultiply(source[2]);
        }
    }
    cairo_surface_mark_dirty(bitmap);
}
} // namespace

SkiaBitmap* SkiaPass::LoadImage(const std::string& path)
{
    ImageCache& images = Images();
    if (const auto found = images.find(path); found != images.end())
        return found->second.get();
    if (!Core::IsFile(path))
        return nullptr;

    const std::vector<std::uint8_t> bytes = Files::ReadWhole(path);
    const DecodedImage image = DecodeImage(std::as_bytes(std::span(bytes)));
    Held bitmap(cairo_image_surface_create(CAIRO_FORMAT_ARGB32, image.Width, image.Height),
                cairo_surface_destroy);
    if (cairo_surface_status(bitmap.get()) != CAIRO_STATUS_SUCCESS)
    {
        throw std::runtime_error(std::string("Cannot allocate the pixels of the image ") + path + ": " +
                                 cairo_status_to_string(cairo_surface_status(bitmap.get())));
    }
    StorePremultiplied(image, bitmap.get());
    return images.emplace(path, std::move(bitmap)).first->second.get();
}

SkiaPass::ImageCache& SkiaPass::Images()
{
    static auto* const images = new ImageCache();
    return *images;
}

} // namespace Core::Rendering
