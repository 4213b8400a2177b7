/*
 * Pixel checks on RGB screenshots for game tests: red counts inside and outside a box, colour
 * statistics of a box, matching an icon image, the changed share between two pictures, and saving
 * a picture as PPM. All reads go through Screenshot::At, which has no bounds check, so the loops
 * themselves keep coordinates inside the picture.
 */
#include "screen_checks.hpp"

#include <stb_image.h>

#include <algorithm>
#include <cstdlib>
#include <fstream>
#include <memory>
#include <stdexcept>
#include <unordered_map>

namespace TestSupport
{

namespace
{

// A tolerant test rather than an exact match: (230, 40, 10) counts as red, while (190, 0, 0) or
// (255, 70, 0) do not.
bool IsPureRed(const std::uint8_t* rgb)
{
    return rgb[0] >= 200 && rgb[1] <= 60 && rgb[2] <= 60;
}

constexpr Box WholeWindow{0, 0, 800, 600};

} // namespace

// Scans the whole picture, not just the box, so red in the wrong place counts against the check.
RedCount CountRed(const Screenshot& shot, const Box& box)
{
    RedCount count;
    for (int y = 0; y < shot.Height; ++y)
    {
        for (int x = 0; x < shot.Width; ++x)
        {
            if (!IsPureRed(shot.At(x, y)))
                continue;
            if (box.Contains(x, y))
                ++count.Inside;
            else
                ++count.Outside;
        }
    }
    return count;
}

bool ShowsTitle(const Screenshot& shot)
{
    const RedCount red = CountRed(shot, TitleWord);
    // Stray red must stay under a fiftieth of the red in the box, in integer division: with 1500
    // pixels inside, at most 29 may lie outside.
    return red.Inside >= TitleRedAtLeast && red.Outside < red.Inside / 50;
}

bool ShowsScore(const Screenshot& shot)
{
    const RedCount red = CountRed(shot, ScoreWords);
    return red.Inside >= ScoreRedAtLeast && red.Outside < red.Inside / 50;
}

double LargestColourShare(const Screenshot& shot, const Box& box)
{
    std::unordered_map<std::uint32_t, int> counts;
    int total = 0;
    // The box is clamped to the picture; a box wholly outside it gives total 0 and so 1.0, the
    // same answer as an empty screen.
    for (int y = std::max(box.Top, 0); y < std::min(box.Bottom, shot.Height); ++y)
    {
        for (int x = std::max(box.Left, 0); x < std::min(box.Right, shot.Width); ++x)
        {
            const std::uint8_t* rgb = shot.At(x, y);
            // (1, 2, 3) becomes the key 0x010203, so each distinct colour gets its own count.
            ++counts[(std::uint32_t{rgb[0]} << 16) | (std::uint32_t{rgb[1]} << 8) | rgb[2]];
            ++total;
        }
    }
    int largest = 0;
    for (const auto& [colour, count] : counts)
        largest = std::max(largest, count);
    return total == 0 ? 1.0 : static_cast<double>(largest) / total;
}

std::array<double, 3> MeanColour(const Screenshot& shot, const Box& box)
{
    std::array<double, 3> sum{};
    int total = 0;
    for (int y = std::max(box.Top, 0); y < std::min(box.Bottom, shot.Height); ++y)
    {
        for (int x = std::max(box.Left, 0); x < std::min(box.Right, shot.Width); ++x)
        {
            for (int channel = 0; channel < 3; ++channel)
                sum[channel] += shot.At(x, y)[channel];
            ++total;
        }
    }
    for (double& channel : sum)
        channel /= std::max(total, 1);
    return sum;
}

double IconMatch(const Screenshot& shot, const std::filesystem::path& icon, int left, int top)
{
    int width = 0, height = 0, channels = 0;
    // Requesting 4 channels yields RGBA texels whatever the file holds; the unique_ptr frees them
    // through stbi_image_free both on the throw below and on return.
    std::unique_ptr<stbi_uc, void (*)(void*)> pixels(stbi_load(icon.c_str(), &width, &height, &channels, 4),
                                                     stbi_image_free);
    if (!pixels)
        throw std::runtime_error("cannot read " + icon.string());
    int opaque = 0, matching = 0;
    for (int y = 0; y < height; ++y)
    {
        for (int x = 0; x < width; ++x)
        {
            const stbi_uc* texel = pixels.get() + (static_cast<std::size_t>(y) * width + x) * 4;
            // Only fully opaque texels that land inside the 800 by 600 area are compared, so the
            // picture must be at least that large for At.
            if (texel[3] != 255 || !WholeWindow.Contains(left + x, top + y))
                continue;
            ++opaque;
            const std::uint8_t* shown = shot.At(left + x, top + y);
            bool same = true;
            for (int channel = 0; channel < 3; ++channel)
                same = same && std::abs(int{shown[channel]} - int{texel[channel]}) <= 24;
            matching += same ? 1 : 0;
        }
    }
    return opaque == 0 ? 0.0 : static_cast<double>(matching) / opaque;
}

double ChangedShare(const Screenshot& before, const Screenshot& after, const Box& box)
{
    int changed = 0, total = 0;
    // This box is not clamped, so it must lie inside both pictures.
    for (int y = box.Top; y < box.Bottom; ++y)
    {
        for (int x = box.Left; x < box.Right; ++x)
        {
            const std::uint8_t* a = before.At(x, y);
            const std::uint8_t* b = after.At(x, y);
            int difference = 0;
            for (int channel = 0; channel < 3; ++channel)
                difference += std::abs(int{a[channel]} - int{b[channel]});
            // Channel differences are summed: (10, 10, 5) gives 25 and counts as changed, while a
            // sum of 24 does not.
            changed += difference > 24 ? 1 : 0;
            ++total;
        }
    }
    return total == 0 ? 0.0 : static_cast<double>(changed) / total;
}

void SavePpm(const Screenshot& shot, const std::filesystem::path& path)
{
    std::ofstream file(path, std::ios::binary);
    file << "P6\n" << shot.Width << " " << shot.Height << "\n255\n";
    file.write(reinterpret_cast<const char*>(shot.Rgb.data()), static_cast<std::streamsize>(shot.Rgb.size()));
}

std::string Saved(const Screenshot& shot, const std::string& name)
{
    const std::filesystem::path path = std::filesystem::current_path() / (name + ".ppm");
    SavePpm(shot, path);
    return "picture saved as " + path.string();
}

} // namespace TestSupport
