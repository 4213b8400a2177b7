#include "tests/tools/asset_readers.hpp"

#include <algorithm>
#include <cstring>
#include <fstream>
#include <sstream>
#include <stdexcept>

#include <assimp/cimport.h>
#include <assimp/scene.h>
#include <stb_image.h>

namespace Tests::Assets
{

std::string ReadFile(const std::filesystem::path& path)
{
    std::ifstream file(path, std::ios::binary);
    if (!file)
        throw std::runtime_error("cannot open " + path.string());
    std::ostringstream bytes;
    bytes << file.rdbuf();
    return bytes.str();
}

std::vector<ImportedMesh> ImportModel(const std::filesystem::path& path)
{
    // CalcTangentSpace | Triangulate | GenNormals | FlipUVs, no format hint: as the engine loads.
    constexpr unsigned Flags = 0x800029;
    const std::string bytes = ReadFile(path);
    const aiScene* scene =
        aiImportFileFromMemory(bytes.data(), static_cast<unsigned>(bytes.size()), Flags, nullptr);
    if (scene == nullptr || (scene->mFlags & AI_SCENE_FLAGS_INCOMPLETE) != 0)
    {
        const std::string error = aiGetErrorString();
        aiReleaseImport(scene);
        throw std::runtime_error("import of " + path.string() + " failed: " + error);
    }
    std::vector<ImportedMesh> meshes;
    for (unsigned m = 0; m < scene->mNumMeshes; ++m)
    {
        const aiMesh* source = scene->mMeshes[m];
        ImportedMesh mesh;
        for (unsigned v = 0; v < source->mNumVertices; ++v)
        {
            const aiVector3D& p = source->mVertices[v];
            mesh.Positions.emplace_back(p.x, p.y, p.z);
            if (source->HasNormals())
                mesh.Normals.emplace_back(source->mNormals[v].x, source->mNormals[v].y,
                                          source->mNormals[v].z);
            if (source->HasTextureCoords(0))
                mesh.TexCoords.emplace_back(source->mTextureCoords[0][v].x, source->mTextureCoords[0][v].y);
        }
        for (unsigned f = 0; f < source->mNumFaces; ++f)
        {
            const aiFace& face = source->mFaces[f];
            mesh.OnlyTriangles = mesh.OnlyTriangles && face.mNumIndices == 3;
            mesh.Indices.insert(mesh.Indices.end(), face.mIndices, face.mIndices + face.mNumIndices);
        }
        meshes.push_back(std::move(mesh));
    }
    aiReleaseImport(scene);
    return meshes;
}

const std::uint8_t* DecodedImage::Sample(glm::vec2 uv) const
{
    const int x = std::clamp(static_cast<int>(uv.x * static_cast<float>(Width)), 0, Width - 1);
    const int y = std::clamp(static_cast<int>(uv.y * static_cast<float>(Height)), 0, Height - 1);
    return At(x, y);
}

DecodedImage DecodeImage(const std::filesystem::path& path)
{
    const std::string bytes = ReadFile(path);
    DecodedImage image;
    int channels = 0;
    stbi_uc* pixels =
        stbi_load_from_memory(reinterpret_cast<const stbi_uc*>(bytes.data()), static_cast<int>(bytes.size()),
                              &image.Width, &image.Height, &channels, 4);
    if (pixels == nullptr)
        throw std::runtime_error("cannot decode " + path.string() + ": " + stbi_failure_reason());
    image.Rgba.assign(pixels, pixels + static_cast<std::size_t>(image.Width) * image.Height * 4);
    stbi_image_free(pixels);
    return image;
}

namespace
{
std::uint32_t Le32(const std::string& bytes, std::size_t at)
{
    std::uint32_t value = 0;
    for (int i = 3; i >= 0; --i)
        value = (value << 8) | static_cast<std::uint8_t>(bytes.at(at + static_cast<std::size_t>(i)));
    return value;
}
std::uint16_t Le16(const std::string& bytes, std::size_t at)
{
    return static_cast<std::uint16_t>(static_cast<std::uint8_t>(bytes.at(at)) |
                                      static_cast<std::uint8_t>(bytes.at(at + 1)) << 8);
}
} // namespace

WavFile ReadWav(const std::filesystem::path& path)
{
    const std::string bytes = ReadFile(path);
    if (bytes.size() < 12 || bytes.compare(0, 4, "RIFF") != 0 || bytes.compare(8, 4, "WAVE") != 0)
        throw std::runtime_error(path.string() + " is not RIFF/WAVE");
    WavFile wav;
    bool haveFormat = false, haveData = false;
    for (std::size_t at = 12; at + 8 <= bytes.size();)
    {
        const std::string id = bytes.substr(at, 4);
        const std::uint32_t size = Le32(bytes, at + 4);
        const std::size_t body = at + 8;
        if (body + size > bytes.size())
            throw std::runtime_error(path.string() + ": chunk " + id + " runs past the end");
        if (id == "fmt ")
        {
            wav.FmtSize = size;
            wav.Format = Le16(bytes, body);
            wav.Channels = Le16(bytes, body + 2);
            wav.SampleRate = Le32(bytes, body + 4);
            wav.BlockAlign = Le16(bytes, body + 12);
            wav.BitsPerSample = Le16(bytes, body + 14);
            haveFormat = true;
        }
        else if (id == "data")
        {
            wav.DataBytes = size;
            wav.Samples.resize(size / 2);
            std::memcpy(wav.Samples.data(), bytes.data() + body, wav.Samples.size() * 2);
            haveData = true;
        }
        at = body + size + (size & 1);
    }
    if (!haveFormat || !haveData)
        throw std::runtime_error(path.string() + " lacks a fmt or a data chunk");
    return wav;
}

} // namespace Tests::Assets
