#include "engine/rendering/skia_pass.hpp"
#include "engine/core/read_only_file.hpp"
#include "engine/rendering/skia_pass_files.hpp"

#include <stb_image.h>

#include <climits>
#include <cstring>
#include <stdexcept>

namespace Core::Rendering
{
namespace
{
using Held = SkiaPass::ImageCache::mapped_type;

struct DecodedImage
{
    std::unique_ptr<stbi_uc, void (*)(void*)> Pixels{nullptr, stbi_image_free};
    int Width = 0;
    int Height = 0;
};

DecodedImage Decode(const std::vector<std::uint8_t>& bytes)
{
    DecodedImage image;
    int channels = 0;
    if (bytes.size() <= INT_MAX)
    {
        image.Pixels.reset(stbi_load_from_memory(bytes.data(), static_cast<int>(bytes.size()), &image.Width,
                                                 &image.Height, &channels, 4));
    }
    if (!image.Pixels)
    {
        const char* reason = bytes.size() <= INT_MAX ? stbi_failure_reason() : "file too large";
        throw std::runtime_error(std::string("STBI could not load an image from the provided data: ") +
                                 (reason != nullptr ? reason : ""));
    }
    return image;
}

// Straight-alpha RGBA bytes become premultiplied native-endian ARGB words, the only form Cairo
// composites correctly: unmultiplied colour in a premultiplied image would brighten every
// semi-transparent pixel.
void StorePremultiplied(const DecodedImage& image, SkiaBitmap* bitmap)
{
    cairo_surface_flush(bitmap);
    unsigned char* rows = cairo_image_surface_get_data(bitmap);
    const int stride = cairo_image_surface_get_stride(bitmap);
    const stbi_uc* source = image.Pixels.get();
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

    const DecodedImage image = Decode(Files::ReadWhole(path));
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
