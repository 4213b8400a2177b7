#pragma once

#include <array>
#include <cstdint>
#include <string>

// Where the two states put their interface texts and pictures. Each text starts at the canvas
// point of its anchor fractions, on its baseline, in the family the application registers.
namespace Game::Vendrask::GameStates::InterfaceLayout
{

inline const std::string Font = "GrapeSoda";

struct TextLook
{
    float AnchorX;
    float AnchorY;
    int Size;
    std::uint32_t Colour;
};

struct Text
{
    std::string Words;
    TextLook Look;
};

struct Image
{
    std::string Path;
    float AnchorX;
    float AnchorY;
};

// The title's lines, in drawing order.
inline const std::array<Text, 5> TitleTexts{{
    {"TARV", {0.35f, 0.2f, 128, 0xFFFF0000u}},
    {"DO VEZ", {0.35f, 0.3f, 84, 0xFFFFA500u}},
    {"ZEZAr", {0.35f, 0.4f, 100, 0xFF0000FFu}},
    {"catch them all!", {0.17f, 0.85f, 52, 0xFF808080u}},
    {"[SPACE]", {0.65f, 0.95f, 52, 0xFF808080u}},
}};

// The game's score line.
inline const TextLook ScoreLook{0.35f, 0.1f, 56, 0xFFFF0000u};
inline std::string ScoreWords(std::int32_t score)
{
    return "SCORE " + std::to_string(score);
}

// The game's fixed texts, in drawing order: the legend's title, the legend's two score changes
// (each drawn after its fish's icon) and the three lines of controls.
inline const std::array<Text, 6> GameTexts{{
    {"IMPACT ON SCORE", {0.04f, 0.04f, 18, 0xFFFFFFFFu}},
    {"-1", {0.15f, 0.1f, 36, 0xFFFFFFFFu}},
    {"+2", {0.15f, 0.2f, 36, 0xFFFFFFFFu}},
    {"CONTROLS", {0.9f, 0.92f, 18, 0xFF808080u}},
    {"MOUSE ARROWS", {0.85f, 0.95f, 18, 0xFF808080u}},
    {"W A S D CLTR SPACE", {0.805f, 0.98f, 18, 0xFF808080u}},
}};

// The legend's icons of the common and the rare fish, drawn at their own size from their
// top-left corner.
inline const Image CommonIcon{"Assets/UI/t_r_tarv_1.png", 0.05f, 0.05f};
inline const Image RareIcon{"Assets/UI/t_r_tarv_2.png", 0.05f, 0.15f};

} // namespace Game::Vendrask::GameStates::InterfaceLayout
