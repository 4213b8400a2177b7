// The generated images, decoded as the game decodes them.
#include <gtest/gtest.h>

#include "engine/rendering/skia_canvas.hpp"
#include "engine/rendering/skia_pass.hpp"
#include "tests/tools/asset_readers.hpp"

#include <algorithm>
#include <array>
#include <cmath>
#include <map>
#include <string>

namespace
{

using namespace Tests::Assets;

struct ImageCase
{
    const char* Path;
    int Width, Height;
};

// Model textures: the lit pass blends by alpha without sorting, so they are fully opaque.
const ImageCase ModelTextures[] = {
    {"Intro/t_enviroment.png", 1024, 1024},
    {"Intro/t_spruce.png", 512, 512},
    {"Intro/t_river.png", 256, 1024},
    {"Ground.png", 1024, 1024},
    {"t_tarv_1.png", 256, 128},
    {"t_tarv_2.png", 256, 128},
};

void PrintTo(const ImageCase& image, std::ostream* out)
{
    *out << image.Path;
}

class ModelTexture : public testing::TestWithParam<ImageCase>
{
};

TEST_P(ModelTexture, DecodesAtItsSizeFullyOpaque)
{
    const DecodedImage image = DecodeImage(RuntimeAssets / GetParam().Path);
    EXPECT_EQ(image.Width, GetParam().Width);
    EXPECT_EQ(image.Height, GetParam().Height);
    for (std::size_t i = 3; i < image.Rgba.size(); i += 4)
        ASSERT_EQ(image.Rgba[i], 255) << "texel " << i / 4;
}

INSTANTIATE_TEST_SUITE_P(GeneratedImages, ModelTexture, testing::ValuesIn(ModelTextures),
                         [](const auto& info)
                         { return std::filesystem::path(info.param.Path).stem().string(); });

class InterfaceIcon : public testing::TestWithParam<const char*>
{
};

TEST_P(InterfaceIcon, IsASmallPictogramOnTransparency)
{
    const DecodedImage image = DecodeImage(RuntimeAssets / GetParam());
    EXPECT_EQ(image.Width, 48);
    EXPECT_EQ(image.Height, 24);
    int opaque = 0;
    for (int y = 0; y < image.Height; ++y)
        for (int x = 0; x < image.Width; ++x)
            opaque += image.At(x, y)[3] == 255;
    for (const auto& [x, y] : {std::pair{0, 0}, {47, 0}, {0, 23}, {47, 23}})
        EXPECT_EQ(image.At(x, y)[3], 0) << "corner " << x << ", " << y;
    // A pictogram, not a speck and not a filled box.
    EXPECT_GT(opaque, 48 * 24 / 4);
    EXPECT_LT(opaque, 48 * 24 * 3 / 4);
}

// PNG colour is straight alpha, and the interface draws the icon as such. A soft edge, drawn over
// a background, must show the outline it fades from blended by its coverage; colour stored
// already multiplied by alpha would be multiplied again and darken the edge.
TEST_P(InterfaceIcon, SoftEdgesDrawAsTheOutlineBlendedByTheirCoverage)
{
    const std::filesystem::path path = RuntimeAssets / GetParam();
    const DecodedImage image = DecodeImage(path);
    const auto opaqueAt = [&](int x, int y)
    { return x >= 0 && y >= 0 && x < image.Width && y < image.Height && image.At(x, y)[3] == 255; };
    // The outline: the commonest colour of the opaque texels beside a texel that is not.
    std::map<std::array<std::uint8_t, 3>, int> borderColours;
    for (int y = 0; y < image.Height; ++y)
        for (int x = 0; x < image.Width; ++x)
            if (opaqueAt(x, y) && !(opaqueAt(x - 1, y) && opaqueAt(x + 1, y) && opaqueAt(x, y - 1) &&
                                    opaqueAt(x, y + 1)))
                ++borderColours[{image.At(x, y)[0], image.At(x, y)[1], image.At(x, y)[2]}];
    ASSERT_FALSE(borderColours.empty());
    const std::array<std::uint8_t, 3> outline =
        std::max_element(borderColours.begin(), borderColours.end(),
                         [](const auto& a, const auto& b) { return a.second < b.second; })
            ->first;

    Core::Rendering::SkiaCanvas canvas;
    const std::array<int, 3> background{235, 240, 250};
    canvas.Clear(0xFF000000u | std::uint32_t(background[0]) << 16 | std::uint32_t(background[1]) << 8 |
                 std::uint32_t(background[2]));
    canvas.DrawImage(Core::Rendering::SkiaPass::LoadImage(path.string()), {0, 0});
    cairo_surface_flush(canvas.Surface());
    const unsigned char* rows = cairo_image_surface_get_data(canvas.Surface());
    const int stride = cairo_image_surface_get_stride(canvas.Surface());

    int edges = 0;
    double worst = 0.0;
    std::string worstAt;
    for (int y = 0; y < image.Height; ++y)
        for (int x = 0; x < image.Width; ++x)
        {
            const int alpha = image.At(x, y)[3];
            // Half-covered texels, where a second multiplication would show most.
            if (alpha < 64 || alpha > 192)
                continue;
            ++edges;
            const std::uint32_t shown = reinterpret_cast<const std::uint32_t*>(rows + y * stride)[x];
            const double coverage = alpha / 255.0;
            for (int c = 0; c < 3; ++c)
            {
                const double blend = outline[c] * coverage + background[c] * (1.0 - coverage);
                const double off = std::abs(double((shown >> (16 - 8 * c)) & 0xFF) - blend);
                if (off > worst)
                {
                    worst = off;
                    worstAt = std::to_string(x) + ", " + std::to_string(y) + " (alpha " +
                              std::to_string(alpha) + ", channel " + std::to_string(c) + ")";
                }
            }
        }
    EXPECT_LE(worst, 2.0) << "at " << worstAt;
    EXPECT_GT(edges, 10) << "the icon has soft edges";
}

INSTANTIATE_TEST_SUITE_P(GeneratedImages, InterfaceIcon,
                         testing::Values("UI/t_r_tarv_1.png", "UI/t_r_tarv_2.png"),
                         [](const auto& info) { return std::filesystem::path(info.param).stem().string(); });

TEST(FishTextures, CommonAndRareFishCanBeToldApart)
{
    const DecodedImage common = DecodeImage(RuntimeAssets / "t_tarv_1.png");
    const DecodedImage rare = DecodeImage(RuntimeAssets / "t_tarv_2.png");
    // Mid-flank: silver-green against gold.
    const std::uint8_t* silver = common.Sample({0.55f, 0.7f});
    const std::uint8_t* gold = rare.Sample({0.55f, 0.7f});
    EXPECT_GE(silver[1], silver[0]);
    EXPECT_GT(gold[0], gold[2] + 80);
    EXPECT_GT(gold[1], gold[2] + 40);
}

} // namespace
