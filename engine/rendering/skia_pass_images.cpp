#include "engine/rendering/skia_pass.hpp"
#include "engine/core/logging/logger.hpp"
#include "engine/rendering/image_decoding.hpp"
#include "engine/rendering/skia_pass_files.hpp"

#include <cstdint>
#include <exception>
#include <span>
#include <stdexcept>
#include <string>
#include <unordered_map>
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

// Throws when the bytes are no image, or one too large for a bitmap.
Held BitmapOf(std::span<const std::byte> bytes)
{
    const DecodedImage image = DecodeImage(bytes);
    Held bitmap(cairo_image_surface_create(CAIRO_FORMAT_ARGB32, image.Width, image.Height),
                cairo_surface_destroy);
    if (const cairo_status_t status = cairo_surface_status(bitmap.get()); status != CAIRO_STATUS_SUCCESS)
    {
        throw std::runtime_error("no bitmap of " + std::to_string(image.Width) + " x " +
                                 std::to_string(image.Height) + " pixels: " + cairo_status_to_string(status));
    }
    StorePremultiplied(image, bitmap.get());
    return bitmap;
}

// Files that gave no bitmap, as they were then. They are not read again until they change, so a
// damaged picture costs one message rather than a read and a decode every frame.
std::unordered_map<std::string, Files::FileState>& Unusable()
{
    static auto* const unusable = new std::unordered_map<std::string, Files::FileState>();
    return *unusable;
}
} // namespace

SkiaBitmap* SkiaPass::LoadImage(const std::string& path)
{
    ImageCache& images = Images();
    if (const auto found = images.find(path); found != images.end())
        return found->second.get();
    const std::optional<Files::FileState> state = Files::StateOf(path);
    if (!state)
        return nullptr;
    auto& unusable = Unusable();
    if (const auto known = unusable.find(path); known != unusable.end() && known->second == *state)
        return nullptr;

    const std::vector<std::uint8_t> bytes = Files::ReadWhole(path);
    Held bitmap(nullptr, cairo_surface_destroy);
    try
    {
        bitmap = BitmapOf(std::as_bytes(std::span(bytes)));
    }
    catch (const std::exception& error)
    {
        // Left out like a missing picture, so the rest of the interface is still drawn.
        Logging::Logger::Log<Logging::Error>("Cannot use the interface image " + path + ": " + error.what());
        unusable.insert_or_assign(path, *state);
        return nullptr;
    }
    unusable.erase(path);
    return images.emplace(path, std::move(bitmap)).first->second.get();
}

SkiaPass::ImageCache& SkiaPass::Images()
{
    static auto* const images = new ImageCache();
    return *images;
}

} // namespace Core::Rendering
