#pragma once

#include <cstdint>
#include <filesystem>
#include <vector>

#include <glm/vec2.hpp>
#include <glm/vec3.hpp>
#include <glm/vec4.hpp>

namespace Tools
{

// A rectangle of texels inside an image, with coordinates (s, t) in [0, 1] from its left to its
// right and from its bottom to its top. s = 0 and s = 1 are the centres of its first and last
// columns, so texture coordinates made from (s, t) never reach a neighbour or the border.
struct Region
{
    int X, Y, Width, Height;
    int ImageWidth, ImageHeight;

    // Texture coordinate (v up) of the point (s, t) of the region.
    glm::vec2 Uv(float s, float t) const;
    // Region coordinates of the centre of texel (column, row) of the region, row 0 at the top.
    glm::vec2 St(int column, int row) const;
};

class Image
{
  public:
    Image(int width, int height);

    int Width() const { return width; }
    int Height() const { return height; }
    Region Whole() const { return Sub(0, 0, width, height); }
    Region Sub(int x, int y, int w, int h) const { return {x, y, w, h, width, height}; }

    glm::vec4& At(int x, int y) { return pixels[static_cast<std::size_t>(y) * width + x]; }
    const glm::vec4& At(int x, int y) const { return pixels[static_cast<std::size_t>(y) * width + x]; }

    // Paints every texel of the region with `paint(s, t)`, t up.
    template <typename Paint> void Fill(const Region& region, Paint paint)
    {
        for (int row = 0; row < region.Height; ++row)
            for (int column = 0; column < region.Width; ++column)
            {
                const glm::vec2 st = region.St(column, row);
                At(region.X + column, region.Y + row) = paint(st.x, st.y);
            }
    }

    // 8-bit RGBA PNG with straight alpha, as PNG colour is. `dither` hides the steps of smooth
    // gradients. Throws on failure.
    void WritePng(const std::filesystem::path& path, bool dither) const;

  private:
    int width;
    int height;
    std::vector<glm::vec4> pixels;
};

// Colour from 0xRRGGBB.
glm::vec3 Rgb(std::uint32_t hex);
float SmoothStep(float edge0, float edge1, float x);

} // namespace Tools
