#pragma once

// Reads generated assets back the way the game does: models through Assimp from memory with the
// engine's flags, images through stb_image as RGBA8 with the first row on top.
#include <cstdint>
#include <filesystem>
#include <string>
#include <vector>

#include <glm/vec2.hpp>
#include <glm/vec3.hpp>

namespace Tests::Assets
{

std::string ReadFile(const std::filesystem::path& path);

struct ImportedMesh
{
    std::vector<glm::vec3> Positions;
    std::vector<glm::vec3> Normals;   // empty when the mesh has none
    std::vector<glm::vec2> TexCoords; // empty when the mesh has none; v flipped by the import
    std::vector<std::uint32_t> Indices;
    bool OnlyTriangles = true;
};

// Throws when the importer rejects the file or marks the scene incomplete.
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

// Throws when stb_image cannot decode the file.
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
