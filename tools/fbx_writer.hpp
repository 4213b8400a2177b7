#pragma once

#include <filesystem>
#include <vector>

#include "tools/mesh_builder.hpp"

namespace Tools
{

// Writes the meshes as an ASCII FBX file, each mesh with a material of its own under a node
// with the identity transform (the engine's loader ignores node transforms). Throws on failure.
void WriteFbx(const std::filesystem::path& path, const std::vector<MeshData>& meshes);

} // namespace Tools
