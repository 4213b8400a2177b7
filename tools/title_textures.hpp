#pragma once

#include "tools/image.hpp"

// Painters of the title scene's textures. Each paints its regions as the camera sees them: the
// texture coordinates of the meshes follow the same layout (see title_scene.cpp).
namespace Tools::TitleTextures
{

// t_enviroment.png: the sky above, the ground below.
inline constexpr int EnvironmentSize = 1024;
inline constexpr int SkyRows = 384;
Region SkyRegion(const Image& image);
Region GroundRegion(const Image& image);
// The sky dome's extent, in degrees.
inline constexpr float SkyAzimuth = 88.0f;
inline constexpr float SkyLowest = -12.0f;
inline constexpr float SkyHighest = 78.0f;
Image PaintEnvironment();

// t_spruce.png: four kinds of needles side by side, bark and the shade under the branches.
inline constexpr int SpruceVariants = 4;
Region NeedleRegion(const Image& image, int variant);
Region BarkRegion(const Image& image);
Region UndersideRegion(const Image& image);
Image PaintSpruce();

// t_river.png: the water from bank to bank (s) and from the camera to the hills (t).
Image PaintRiver();

} // namespace Tools::TitleTextures
