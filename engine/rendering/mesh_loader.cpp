#include "mesh_loader.hpp"

#include "engine/core/file_loader.hpp"
#include "engine/core/logging/logger.hpp"
#include "engine/core/unmanaged_memory.hpp"

#include <assimp/Importer.hpp>
#include <assimp/scene.h>

#include <cstddef>
#include <cstdint>
#include <span>
#include <stdexcept>
#include <string>
#include <utility>

namespace Core::Rendering
{

namespace
{

// CalcTangentSpace | Triangulate | GenNormals | FlipUVs. Flipping v matches the texture loader,
// whose first texture row is the image's top row.
constexpr unsigned int ImportFlags = 0x800029;

struct DisposeWhenDone
{
    Core::IDisposable& Target;
    ~DisposeWhenDone() { Target.Dispose(); }
};

std::string FaceOfMesh(const std::string& path, unsigned int face, unsigned int mesh)
{
    return "Model " + path + ": face " + std::to_string(face) + " of mesh " + std::to_string(mesh);
}

// A face needs its indices, and may name any vertex of its mesh and no other: the importer's own
// steps (triangulation and flat normals among them) and the draw index straight into the mesh's
// vertices. Checked on the scene as read, before those steps run.
void RefuseFacesThatCannotBeDrawn(const aiScene& scene, const std::string& path)
{
    if (scene.mMeshes == nullptr)
        return;
    for (unsigned int m = 0; m < scene.mNumMeshes; ++m)
    {
        const aiMesh* mesh = scene.mMeshes[m];
        if (mesh == nullptr || mesh->mFaces == nullptr)
            continue;
        for (unsigned int f = 0; f < mesh->mNumFaces; ++f)
        {
            const aiFace& face = mesh->mFaces[f];
            if (face.mNumIndices == 0 || face.mIndices == nullptr)
                throw MalformedModelError(FaceOfMesh(path, f, m) + " has no vertex indices");
            for (unsigned int i = 0; i < face.mNumIndices; ++i)
                if (face.mIndices[i] >= mesh->mNumVertices)
                    throw MalformedModelError(FaceOfMesh(path, f, m) + " refers to vertex " +
                                              std::to_string(face.mIndices[i]) + ", but the mesh has " +
                                              std::to_string(mesh->mNumVertices) + " vertices");
        }
    }
}

bool Incomplete(const aiScene* scene)
{
    return scene == nullptr || (scene->mFlags & AI_SCENE_FLAGS_INCOMPLETE) != 0;
}

// Faces with fewer than three indices (points and lines) are left out: copied as they come they
// would shift every later triangle by their length. The view covers the copied indices only.
std::span<const std::uint32_t> CopyTriangles(const aiMesh& source, UnmanagedMemory<std::uint32_t>& block)
{
    const std::span<std::uint32_t> slots = block.Span();
    std::size_t used = 0;
    for (unsigned int f = 0; f < source.mNumFaces; ++f)
    {
        const aiFace& face = source.mFaces[f];
        if (face.mNumIndices < 3)
            continue;
        if (face.mNumIndices > slots.size() - used)
            throw std::length_error("A face has more indices than its mesh's index block has slots left");
        for (unsigned int i = 0; i < face.mNumIndices; ++i)
            slots[used++] = face.mIndices[i];
    }
    return slots.first(used);
}

std::shared_ptr<Mesh> CopyMesh(const aiMesh& source)
{
    auto vertices = std::make_shared<UnmanagedMemory<Vertex>>(source.mNumVertices);
    const std::span<Vertex> vertexView = vertices->Span();
    const aiVector3D* texCoords = source.mTextureCoords[0];
    for (unsigned int v = 0; v < source.mNumVertices; ++v)
    {
        Vertex& vertex = vertexView[v];
        const aiVector3D& position = source.mVertices[v];
        vertex.Position = {position.x, position.y, position.z};
        // Meshes of points and lines get no normals from the importer: theirs stay zero.
        if (source.mNormals != nullptr)
            vertex.Normal = {source.mNormals[v].x, source.mNormals[v].y, source.mNormals[v].z};
        if (texCoords != nullptr)
            vertex.TexCoord = {texCoords[v].x, texCoords[v].y};
    }

    auto indices = std::make_shared<UnmanagedMemory<std::uint32_t>>(source.mNumFaces * 3u);
    const std::span<const std::uint32_t> indexView = CopyTriangles(source, *indices);

    auto mesh = std::make_shared<Mesh>(std::span<const Vertex>(vertexView), indexView);
    mesh->Disposables.push_back(std::move(vertices));
    mesh->Disposables.push_back(std::move(indices));
    return mesh;
}

// Null when the importer rejects the bytes. One importer per load: the importer's C interface keeps
// a single process-wide error string, which a failing import on another thread would overwrite
// (or race on) while this one reads it. The scene goes with the importer.
std::shared_ptr<Batch> Import(std::span<const std::byte> bytes, const std::string& path)
{
    Assimp::Importer importer;
    try
    {
        // Read first and post-process after the faces are checked: the post-processing already
        // follows the face indices.
        const aiScene* scene = importer.ReadFileFromMemory(bytes.data(), bytes.size(), 0, "");
        if (!Incomplete(scene))
        {
            RefuseFacesThatCannotBeDrawn(*scene, path);
            scene = importer.ApplyPostProcessing(ImportFlags);
        }
        if (Incomplete(scene))
        {
            Logging::Logger::Log<Logging::Warning>(importer.GetErrorString());
            return nullptr;
        }
        auto batch = std::make_shared<Batch>();
        if (scene->mMeshes != nullptr)
            for (unsigned int m = 0; m < scene->mNumMeshes; ++m)
            {
                const aiMesh* source = scene->mMeshes[m];
                // Without faces there is nothing to draw, and no index block to make.
                if (source == nullptr || source->mNumVertices == 0 || source->mNumFaces == 0)
                    continue;
                batch->WithMesh(CopyMesh(*source));
            }
        return batch;
    }
    catch (const MalformedModelError& refused)
    {
        // The importer read the file without complaint, so its error text would say nothing.
        Logging::Logger::Log<Logging::Error>(refused.what());
        throw;
    }
    catch (...)
    {
        Logging::Logger::Log<Logging::Error>(importer.GetErrorString());
        throw;
    }
}

} // namespace

Async::Task<std::shared_ptr<Batch>> MeshLoader::Load()
{
    FileLoader file;
    file.Path = Path;
    const DisposeWhenDone releaseBytes{file};

    auto [loaded, memory] = co_await file.Load();
    if (!loaded || memory == nullptr)
        co_return nullptr;
    co_return Import(memory->Span(), file.Path);
}

} // namespace Core::Rendering
