#pragma once

#include <filesystem>

namespace Tools
{

// Each writes its models and textures under the assets folder.
void WriteTitleScene(const std::filesystem::path& assets);    // Intro/
void WriteFishingGround(const std::filesystem::path& assets); // m_map.fbx, Ground.png
void WriteFish(const std::filesystem::path& assets);          // m_tarv.fbx, t_tarv_*.png, UI/t_r_tarv_*.png

} // namespace Tools
