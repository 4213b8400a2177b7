/*
 * Builds an Assimp scene with one mesh, one material and one child node for each MeshData, exports
 * it as ASCII FBX into memory, and writes the text to disk. ToAssimp converts a single mesh,
 * WriteFbx assembles the scene and runs the export, and WithFixedTimestamp rewrites the exported
 * text before it reaches the file. An empty or non-triangle mesh, a failed export, a missing stamp
 * or a failed write each throws std::runtime_error.
 */
#include "tools/fbx_writer.hpp"

#include <fstream>
#include <memory>
#include <stdexcept>
#include <string>

#include <assimp/Exporter.hpp>
#include <assimp/material.h>
#include <assimp/scene.h>

namespace Tools
{

namespace
{

// Returns a heap-allocated aiMesh for the caller to store in a scene. Normals and TexCoords are
// read at every position index, so they must be at least as long as Positions.
aiMesh* ToAssimp(const MeshData& data, unsigned materialIndex)
{
    // An index count that is not a multiple of 3, such as 7, would leave a partial triangle, so it
    // is rejected here.
    if (data.Positions.empty() || data.Indices.empty() || data.Indices.size() % 3 != 0)
        throw std::runtime_error("mesh '" + data.Name + "' has no triangles");
    // The unique_ptr deletes the mesh, along with the arrays it already holds, if a later
    // allocation throws before release.
    auto mesh = std::make_unique<aiMesh>();
    mesh->mName = data.Name;
    mesh->mPrimitiveTypes = aiPrimitiveType_TRIANGLE;
    mesh->mMaterialIndex = materialIndex;
    const auto count = static_cast<unsigned>(data.Positions.size());
    mesh->mNumVertices = count;
    mesh->mVertices = new aiVector3D[count];
    mesh->mNormals = new aiVector3D[count];
    mesh->mTextureCoords[0] = new aiVector3D[count];
    // Only u and v are used, so the third texture coordinate is written as 0.
    mesh->mNumUVComponents[0] = 2;
    for (unsigned i = 0; i < count; ++i)
    {
        const auto& p = data.Positions[i];
        const auto& n = data.Normals[i];
        const auto& t = data.TexCoords[i];
        mesh->mVertices[i] = aiVector3D(p.x, p.y, p.z);
        mesh->mNormals[i] = aiVector3D(n.x, n.y, n.z);
        mesh->mTextureCoords[0][i] = aiVector3D(t.x, t.y, 0.0f);
    }
    const auto faces = static_cast<unsigned>(data.Indices.size() / 3);
    mesh->mNumFaces = faces;
    mesh->mFaces = new aiFace[faces];
    for (unsigned f = 0; f < faces; ++f)
    {
        mesh->mFaces[f].mNumIndices = 3;
        mesh->mFaces[f].mIndices = new unsigned[3];
        for (unsigned k = 0; k < 3; ++k)
            mesh->mFaces[f].mIndices[k] = data.Indices[f * 3 + k];
    }
    return mesh.release();
}

// The exporter stamps the file with the clock; a fixed stamp keeps the output reproducible.
std::string WithFixedTimestamp(std::string text)
{
    const std::size_t begin = text.find("CreationTimeStamp:");
    // With no key, end is set to npos as well, so one check covers both a missing key and a
    // missing closing brace.
    const std::size_t end = begin == std::string::npos ? begin : text.find('}', begin);
    if (end == std::string::npos)
        throw std::runtime_error("the FBX exporter wrote no creation time stamp");
    // Replaces everything from the key through the first closing brace after it; end + 1 makes the
    // brace part of the replaced span.
    return text.replace(begin, end + 1 - begin,
                        "CreationTimeStamp:  {\n\t\tVersion: 1000\n\t\tYear: 2024\n\t\tMonth: 1\n\t\tDay: 1\n"
                        "\t\tHour: 0\n\t\tMinute: 0\n\t\tSecond: 0\n\t\tMillisecond: 0\n\t}");
}

} // namespace

void WriteFbx(const std::filesystem::path& path, const std::vector<MeshData>& meshes)
{
    // The scene's destructor deletes the root node, meshes and materials assigned to it below.
    aiScene scene;
    scene.mRootNode = new aiNode("Root");
    const auto count = static_cast<unsigned>(meshes.size());
    scene.mNumMeshes = count;
    // The () value-initialises every slot to null, so the slots stay null until they are filled in
    // the loop.
    scene.mMeshes = new aiMesh*[count]();
    // One material per mesh, at the same index that ToAssimp records as the mesh's materialIndex.
    scene.mNumMaterials = count;
    scene.mMaterials = new aiMaterial*[count]();
    std::vector<aiNode*> children;
    for (unsigned i = 0; i < count; ++i)
    {
        scene.mMeshes[i] = ToAssimp(meshes[i], i);
        scene.mMaterials[i] = new aiMaterial();
        const aiString materialName(meshes[i].Name + "_material");
        scene.mMaterials[i]->AddProperty(&materialName, AI_MATKEY_NAME);
        const aiColor3D white(1.0f, 1.0f, 1.0f);
        scene.mMaterials[i]->AddProperty(&white, 1, AI_MATKEY_COLOR_DIFFUSE);
        auto* node = new aiNode(meshes[i].Name);
        node->mNumMeshes = 1;
        // Node i refers to mesh i and to nothing else.
        node->mMeshes = new unsigned[1]{i};
        children.push_back(node);
    }
    // Attaches all the nodes to the root at once, after the loop has created them.
    scene.mRootNode->addChildren(count, children.data());

    Assimp::Exporter exporter;
    // "fbxa" selects Assimp's ASCII FBX exporter; the text output is what lets WithFixedTimestamp
    // search it as a string. The blob belongs to the exporter.
    const aiExportDataBlob* blob = exporter.ExportToBlob(&scene, "fbxa");
    if (blob == nullptr)
        throw std::runtime_error("FBX export of " + path.string() + " failed: " + exporter.GetErrorString());
    const std::string text =
        WithFixedTimestamp(std::string(static_cast<const char*>(blob->data), blob->size));
    // Binary mode writes the bytes unchanged, with no newline translation; trunc replaces any
    // older file.
    std::ofstream file(path, std::ios::binary | std::ios::trunc);
    file.write(text.data(), static_cast<std::streamsize>(text.size()));
    // Catches a failed open as well as a failed write, since a stream that failed to open also
    // fails the write.
    if (!file)
        throw std::runtime_error("cannot write " + path.string());
}

} // namespace Tools
