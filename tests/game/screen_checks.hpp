#pragma once

#include "x_connection.hpp"

#include <array>
#include <filesystem>
#include <string>

namespace TestSupport
{

struct Box
{
    int Left;
    int Top;
    int Right;
    int Bottom;

    bool Contains(int x, int y) const { return x >= Left && x < Right && y >= Top && y < Bottom; }
};

// Pixels of the interface's pure red (0xFFFF0000) inside the box and in the rest of the picture.
struct RedCount
{
    int Inside = 0;
    int Outside = 0;
};
RedCount CountRed(const Screenshot& shot, const Box& box);

// The title's "TARV" and the game's "SCORE 3" are drawn from the start of their baselines.
inline constexpr Box TitleWord{279, 20, 760, 122};
inline constexpr Box ScoreWords{279, 10, 640, 62};
inline constexpr int TitleRedAtLeast = 1500;
inline constexpr int ScoreRedAtLeast = 600;

// The scene below the title's texts and above its bottom line.
inline constexpr Box TitleScene{0, 250, 800, 440};
// Sky above the title's hills, left of its texts.
inline constexpr Box TitleSky{0, 0, 270, 200};
// The game's scene between the legend, the score and the controls.
inline constexpr Box GameScene{0, 330, 800, 530};
// The legend's icons have their top-left corners at (0.05, 0.05) and (0.05, 0.15) of the canvas.
inline constexpr int IconLeft = 39;
inline constexpr int CommonIconTop = 29;
inline constexpr int RareIconTop = 89;

// The title: red "TARV" above and to the right of (279, 119), and no other red.
bool ShowsTitle(const Screenshot& shot);
// The game's interface: red "SCORE ..." above and to the right of (279, 59), and no other red.
bool ShowsScore(const Screenshot& shot);

// How much of the picture below the texts shows a scene: the share of pixels in its most common
// colour is small when something is drawn there, and 1 for an empty screen.
double LargestColourShare(const Screenshot& shot, const Box& box);

// The mean red, green and blue of the pixels in the box.
std::array<double, 3> MeanColour(const Screenshot& shot, const Box& box);

// The share of the icon's opaque pixels that the picture shows within a small tolerance, with the
// icon's top-left corner at (left, top). Throws when the image cannot be read.
double IconMatch(const Screenshot& shot, const std::filesystem::path& icon, int left, int top);

// The share of pixels in the box that differ clearly between the two pictures.
double ChangedShare(const Screenshot& before, const Screenshot& after, const Box& box);

// Writes the picture as a binary PPM file, to look at when a test fails.
void SavePpm(const Screenshot& shot, const std::filesystem::path& path);
// Saves the picture as "<name>.ppm" in the working folder and says where, for a failure message.
std::string Saved(const Screenshot& shot, const std::string& name);

} // namespace TestSupport
