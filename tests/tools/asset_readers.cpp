/*
 * Reads assets back through the engine. ImportModel runs MeshLoader to completion and splits each
 * mesh's vertices into one array per attribute. DecodeImage loads a texture with a renderer made
 * once for the run and reads level 0 back as 8-bit RGBA. ReadWav walks a RIFF file's chunks with
 * two little-endian helpers, on bytes from ReadFile. Every reader throws std::runtime_error when
 * the file cannot be opened or the engine gives nothing back.
 */
#include "tests/tools/asset_readers.hpp"

#include "engine/core/async/sync_wait.hpp"
#include "engine/core/unmanaged_memory.hpp"
#include "engine/rendering/mesh_loader.hpp"
#include "engine/rendering/renderer.hpp"
#include "engine/rendering/texture_loader.hpp"
#include "tests/rendering/render_heartbeats.hpp"

#include <algorithm>
#include <chrono>
#include <cmath>
#include <cstring>
#include <fstream>
#include <memory>
#include <sstream>
#include <stdexcept>

#include <glad/gl.h>

namespace Tests::Assets
{

std::string ReadFile(const std::filesystem::path& path)
{
    // Binary mode keeps the bytes as they are; streaming rdbuf copies the whole file, and an empty
    // file gives an empty string.
    std::ifstream file(path, std::ios::binary);
    if (!file)
        throw std::runtime_error("cannot open " + path.string());
    std::ostringstream bytes;
    bytes << file.rdbuf();
    return bytes.str();
}

std::vector<ImportedMesh> ImportModel(const std::filesystem::path& path)
{
    Core::Rendering::MeshLoader loader;
    loader.Path = path.string();
    // SyncWait blocks this thread until the load task finishes; a null batch is taken as a failed
    // import.
    const std::shared_ptr<Core::Rendering::Batch> batch = Core::Async::SyncWait(loader.Load());
    if (batch == nullptr)
        throw std::runtime_error("import of " + path.string() + " failed (the log tells why)");
    std::vector<ImportedMesh> meshes;
    for (const auto& source : batch->Meshes)
    {
        ImportedMesh mesh;
        for (const Core::Rendering::Vertex& vertex : source->Vertices)
        {
            mesh.Positions.push_back(vertex.Position);
            mesh.Normals.push_back(vertex.Normal);
            mesh.TexCoords.push_back(vertex.TexCoord);
        }
        mesh.Indices.assign(source->Indices.begin(), source->Indices.end());
        // The index block has three slots per face of the file; faces that are no triangle are left
        // out of the view.
        const auto& indexBlock =
            dynamic_cast<const Core::UnmanagedMemory<std::uint32_t>&>(*source->Disposables.at(1));
        // With one quad among four faces the block has 12 slots but only 9 indices are kept, so
        // the flag is false. at(1) throws when there is no second disposable, and the reference
        // cast throws std::bad_cast when it is of another type.
        mesh.OnlyTriangles = mesh.Indices.size() == indexBlock.Count();
        meshes.push_back(std::move(mesh));
    }
    return meshes;
}

const std::uint8_t* DecodedImage::Sample(glm::vec2 uv) const
{
    // Truncating and then clamping picks the texel whose span holds the coordinate: u = 0.55 on a
    // 256-wide image gives 140.8, so column 140; u = 1 gives 256, clamped to 255.
    const int x = std::clamp(static_cast<int>(uv.x * static_cast<float>(Width)), 0, Width - 1);
    const int y = std::clamp(static_cast<int>(uv.y * static_cast<float>(Height)), 0, Height - 1);
    return At(x, y);
}

namespace
{

// The textures' renderer, on the test's thread: one window and context for the whole run. Never
// destroyed: the statics it deregisters from on destruction would be gone before it at exit.
Core::Rendering::Renderer& TextureRenderer()
{
    static Core::Rendering::Renderer* const renderer = []
    {
        auto* made = new Core::Rendering::Renderer();
        made->CreateWindow();
        return made;
    }();
    return *renderer;
}

} // namespace

DecodedImage DecodeImage(const std::filesystem::path& path)
{
    Core::Rendering::Renderer& renderer = TextureRenderer();
    // The texture is made in the renderer's heartbeat.
    const std::shared_ptr<Core::Rendering::OpenGlTexture> texture = TestSupport::FinishWithHeartbeats(
        renderer, Core::Rendering::TextureLoader(path.string()).Load(renderer), "loading " + path.string(),
        std::chrono::seconds(60));
    if (texture == nullptr)
        throw std::runtime_error("cannot decode " + path.string() + " (the log tells why)");

    const GladGLContext& gl = *renderer.GlApi;
    DecodedImage image;
    gl.BindTexture(GL_TEXTURE_2D, texture->TextureId);
    gl.GetTexLevelParameteriv(GL_TEXTURE_2D, 0, GL_TEXTURE_WIDTH, &image.Width);
    gl.GetTexLevelParameteriv(GL_TEXTURE_2D, 0, GL_TEXTURE_HEIGHT, &image.Height);
    // Width times height times four floats, multiplied in size_t so that a large image does not
    // overflow int.
    std::vector<float> texels(static_cast<std::size_t>(image.Width) * image.Height * 4);
    // Channels come back as floats in 0 to 1 and are rounded to bytes below: 0.5 gives 127.5,
    // rounded to 128.
    gl.GetTexImage(GL_TEXTURE_2D, 0, GL_RGBA, GL_FLOAT, texels.data());
    // The texels are already copied out, so the texture is disposed before the conversion.
    texture->Dispose();
    image.Rgba.reserve(texels.size());
    for (const float value : texels)
        image.Rgba.push_back(static_cast<std::uint8_t>(std::lround(value * 255.0f)));
    return image;
}

namespace
{
// Builds the value from the highest-addressed byte down: bytes 01 02 03 04 give 0x04030201.
// bytes.at throws std::out_of_range when the read runs past the end.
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
    // The RIFF header is 12 bytes: the tag, a size field that this reader skips, and the form
    // type.
    if (bytes.size() < 12 || bytes.compare(0, 4, "RIFF") != 0 || bytes.compare(8, 4, "WAVE") != 0)
        throw std::runtime_error(path.string() + " is not RIFF/WAVE");
    WavFile wav;
    bool haveFormat = false, haveData = false;
    // Each chunk has an 8-byte header, a four-character id and a little-endian body size; chunks
    // other than fmt and data are stepped over.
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
            // Offsets follow the fmt layout: format tag, channels, sample rate, the byte rate at 8
            // (skipped), block align at 12 and bits per sample at 14.
            wav.BlockAlign = Le16(bytes, body + 12);
            wav.BitsPerSample = Le16(bytes, body + 14);
            haveFormat = true;
        }
        else if (id == "data")
        {
            wav.DataBytes = size;
            // Samples are read as 16-bit values whatever the format says; with an odd byte count
            // the last byte is left out.
            wav.Samples.resize(size / 2);
            std::memcpy(wav.Samples.data(), bytes.data() + body, wav.Samples.size() * 2);
            haveData = true;
        }
        // RIFF pads an odd-sized chunk body with one byte, so a 5-byte chunk at 12 puts the next
        // one at 12 + 8 + 5 + 1 = 26.
        at = body + size + (size & 1);
    }
    if (!haveFormat || !haveData)
        throw std::runtime_error(path.string() + " lacks a fmt or a data chunk");
    return wav;
}

} // namespace Tests::Assets
