// The generated images, decoded as the game decodes them.
#include <gtest/gtest.h>

#include "tests/tools/asset_readers.hpp"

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

TEST_P(InterfaceIcon, IsASmallPremultipliedPictogramOnTransparency)
{
    const DecodedImage image = DecodeImage(RuntimeAssets / GetParam());
    EXPECT_EQ(image.Width, 48);
    EXPECT_EQ(image.Height, 24);
    int opaque = 0;
    for (int y = 0; y < image.Height; ++y)
        for (int x = 0; x < image.Width; ++x)
        {
            const std::uint8_t* texel = image.At(x, y);
            // Premultiplied: no channel brighter than the coverage; transparent means black.
            for (int c = 0; c < 3; ++c)
                ASSERT_LE(texel[c], texel[3]) << x << ", " << y;
            opaque += texel[3] == 255;
        }
    for (const auto& [x, y] : {std::pair{0, 0}, {47, 0}, {0, 23}, {47, 23}})
        EXPECT_EQ(image.At(x, y)[3], 0) << "corner " << x << ", " << y;
    // A pictogram, not a speck and not a filled box.
    EXPECT_GT(opaque, 48 * 24 / 4);
    EXPECT_LT(opaque, 48 * 24 * 3 / 4);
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
