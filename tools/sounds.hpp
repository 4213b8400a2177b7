#pragma once

#include <filesystem>

namespace Tools
{

// "Sounds/intro.wav" and "Sounds/game_theme.wav" under the assets folder.
void WriteMusic(const std::filesystem::path& assets);
// "Sounds/s_default.wav", "Sounds/s_elite.wav" and "Sounds/Fish.wav" (mono: they play from a
// place in the scene).
void WriteEffects(const std::filesystem::path& assets);

} // namespace Tools
