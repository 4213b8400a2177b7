/*
 * Maps region coordinates to texels and back, stores a floating-point RGBA image and writes it as
 * a PNG. Image::Fill walks a region's texels through Region::St, and meshes turn the same (s, t)
 * into texture coordinates through Region::Uv, so a colour painted at (s, t) is the one sampled at
 * (s, t). Pixels stay floats until WritePng clamps them, optionally dithers them and rounds them
 * to bytes.
 */
#include "tools/image.hpp"

#include <algorithm>
#include <stdexcept>

#include <glm/common.hpp>
#include <stb_image_write.h>

#include "tools/noise.hpp"

namespace Tools
{

glm::vec2 Region::Uv(float s, float t) const
{
    // s = 0 and s = 1 land on the centres of the first and last columns: with X = 0 and Width =
    // 128, s = 1 gives x = 127.5, the middle of texel 127.
    const float x = static_cast<float>(X) + 0.5f + s * static_cast<float>(Width - 1);
    const float yFromTop = static_cast<float>(Y) + 0.5f + (1.0f - t) * static_cast<float>(Height - 1);
    // Rows are stored top first, so t is turned into a row counted from the top, and v is flipped
    // back to point up.
    return {x / static_cast<float>(ImageWidth), 1.0f - yFromTop / static_cast<float>(ImageHeight)};
}

glm::vec2 Region::St(int column, int row) const
{
    // A region one texel wide has no span to divide, so its only column sits at s = 0.5.
    const float s = Width > 1 ? static_cast<float>(column) / static_cast<float>(Width - 1) : 0.5f;
    const float t = Height > 1 ? 1.0f - static_cast<float>(row) / static_cast<float>(Height - 1) : 0.5f;
    return {s, t};
}

Image::Image(int width, int height)
    : width(width), height(height), pixels(static_cast<std::size_t>(width) * height, glm::vec4(0.0f))
{
}

void Image::WritePng(const std::filesystem::path& path, bool dither) const
{
    std::vector<unsigned char> bytes(pixels.size() * 4);
    for (int y = 0; y < height; ++y)
        for (int x = 0; x < width; ++x)
        {
            const glm::vec4 colour = glm::clamp(At(x, y), 0.0f, 1.0f);
            const float offset = dither ? Noise::Hash(x, y, 0xD17Eu) - 0.5f : 0.0f;
            for (int c = 0; c < 4; ++c)
            {
                const bool colourChannel = c < 3 && colour.a > 0.0f;
                // Adding 0.5 before the cast rounds to the nearest byte; alpha, and texels whose
                // alpha is zero, get no dither offset.
                const float value = colour[c] * 255.0f + (colourChannel ? offset : 0.0f) + 0.5f;
                bytes[(static_cast<std::size_t>(y) * width + x) * 4 + c] =
                    static_cast<unsigned char>(std::clamp(value, 0.0f, 255.0f));
            }
        }
    if (stbi_write_png(path.string().c_str(), width, height, 4, bytes.data(), width * 4) == 0)
        throw std::runtime_error("cannot write " + path.string());
}

glm::vec3 Rgb(std::uint32_t hex)
{
    return glm::vec3(static_cast<float>((hex >> 16) & 0xFF), static_cast<float>((hex >> 8) & 0xFF),
                     static_cast<float>(hex & 0xFF)) /
           255.0f;
}

float SmoothStep(float edge0, float edge1, float x)
{
    const float t = std::clamp((x - edge0) / (edge1 - edge0), 0.0f, 1.0f);
    return t * t * (3.0f - 2.0f * t);
}

} // namespace Tools
