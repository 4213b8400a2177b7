#pragma once

// Reads generated assets back the way the game does: models through the engine's MeshLoader, images
// through its TextureLoader into a texture of a real context, read back as RGBA8 with the texture's
// first row (the image's top row) first.
#include <cstdint>
#include <filesystem>
#include <string>
#include <vector>

#include <glm/vec2.hpp>
#include <glm/vec3.hpp>

namespace Tests::Assets
{

// The assets the build generated into the runtime folder.
inline const std::filesystem::path RuntimeAssets = VD_RUNTIME_ASSETS;

std::string ReadFile(const std::filesystem::path& path);

struct ImportedMesh
{
    std::vector<glm::vec3> Positions;
    std::vector<glm::vec3> Normals;   // zero where the importer gave none
    std::vector<glm::vec2> TexCoords; // (0, 0) where the mesh has none; v flipped by the import
    std::vector<std::uint32_t> Indices;
    // Every face of the file arrived as a triangle: none was left out.
    bool OnlyTriangles = true;
};

// Throws when the loader gives no batch: the importer rejected the file or marked the scene incomplete.
std::vector<ImportedMesh> ImportModel(const std::filesystem::path& path);

struct DecodedImage
{
    int Width = 0;
    int Height = 0;
    std::vector<std::uint8_t> Rgba;

    const std::uint8_t* At(int x, int y) const
    {
        return &Rgba[(static_cast<std::size_t>(y) * Width + x) * 4];
    }
    // Nearest texel at a texture coordinate as the game samples it (t = 0 is the first row).
    const std::uint8_t* Sample(glm::vec2 uv) const;
};

// Throws when the loader gives no texture: stb_image could not decode the file.
DecodedImage DecodeImage(const std::filesystem::path& path);

struct WavFile
{
    std::uint32_t FmtSize = 0;
    std::uint16_t Format = 0;
    std::uint16_t Channels = 0;
    std::uint32_t SampleRate = 0;
    std::uint16_t BitsPerSample = 0;
    std::uint16_t BlockAlign = 0;
    std::uint32_t DataBytes = 0;
    std::vector<std::int16_t> Samples; // interleaved

    double Seconds() const { return static_cast<double>(Samples.size()) / Channels / SampleRate; }
};

// Throws when the file is not RIFF/WAVE with a fmt and a data chunk.
WavFile ReadWav(const std::filesystem::path& path);

} // namespace Tests::Assets
