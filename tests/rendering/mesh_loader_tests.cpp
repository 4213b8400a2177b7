// Model files imported for real, from small fixtures written here. OBJ and STL are recognised from
// their content and, unlike FBX, glTF and Collada, do not flag a scene without meshes incomplete.
#include "engine/core/async/sync_wait.hpp"
#include "engine/core/unmanaged_memory.hpp"
#include "engine/rendering/mesh_loader.hpp"
#include "tests/support/occurrences.hpp"
#include "tests/support/pool_stall.hpp"
#include "tests/support/temporary_directory.hpp"

#include <assimp/Importer.hpp>
#include <gtest/gtest.h>

#include <cstdint>
#include <cstdlib>
#include <memory>
#include <string>
#include <vector>

using Core::Rendering::Batch;
using Core::Rendering::Mesh;
using Core::Rendering::MeshLoader;
using Core::Rendering::Vertex;
using testing::internal::CaptureStdout;
using testing::internal::GetCapturedStdout;
using TestSupport::Occurrences;

namespace
{

// A unit square in the z = 0 plane as one quad face, with OBJ texture coordinates (v up).
const char* const TexturedQuad = "v 0 0 0\nv 1 0 0\nv 1 1 0\nv 0 1 0\n"
                                 "vt 0.1 0.2\nvt 0.9 0.2\nvt 0.9 0.7\nvt 0.1 0.7\n"
                                 "f 1/1 2/2 3/3 4/4\n";
const char* const PlainTriangle = "v 0 0 5\nv 2 0 5\nv 0 3 5\nf 1 2 3\n";

std::shared_ptr<Batch> LoadFile(const std::string& path)
{
    MeshLoader loader;
    loader.Path = path;
    return Core::Async::SyncWait(loader.Load());
}

// The index block behind a mesh's view: its slots are three per imported face.
const Core::UnmanagedMemory<std::uint32_t>& IndexBlock(const Mesh& mesh)
{
    return dynamic_cast<const Core::UnmanagedMemory<std::uint32_t>&>(*mesh.Disposables.at(1));
}

std::string ImporterErrorFor(const std::string& bytes)
{
    Assimp::Importer importer;
    importer.ReadFileFromMemory(bytes.data(), bytes.size(), 0x800029, "");
    return importer.GetErrorString();
}

} // namespace

TEST(MeshLoader, QuadArrivesAsTwoTrianglesWithFlippedTextureCoordinatesInAnUnpushedBatch)
{
    TestSupport::TemporaryDirectory files;
    const auto batch = LoadFile(files.Write("quad.obj", TexturedQuad));

    ASSERT_NE(batch, nullptr);
    EXPECT_EQ(batch->Vao, 0u);
    EXPECT_EQ(batch->Owner, nullptr);
    EXPECT_EQ(batch->Shader, nullptr);
    EXPECT_EQ(batch->Texture, nullptr);
    ASSERT_EQ(batch->Meshes.size(), 1u);
    Mesh& mesh = *batch->Meshes[0];
    EXPECT_EQ(mesh.Transform().Matrix, Core::Transform().Matrix);

    // The mesh owns its two blocks, vertices first, and views them.
    ASSERT_EQ(mesh.Disposables.size(), 2u);
    const auto& vertexBlock = dynamic_cast<const Core::UnmanagedMemory<Vertex>&>(*mesh.Disposables[0]);
    EXPECT_EQ(mesh.Vertices.data(), vertexBlock.Pointer());
    EXPECT_EQ(mesh.Indices.data(), IndexBlock(mesh).Pointer());
    EXPECT_EQ(IndexBlock(mesh).Count(), 6u);

    ASSERT_EQ(mesh.Vertices.size(), 4u);
    ASSERT_EQ(mesh.Indices.size(), 6u);
    // Each corner keeps (u, 1 - v) of its file coordinate and faces +z.
    for (const Vertex& vertex : mesh.Vertices)
    {
        const glm::vec2 corner(vertex.Position);
        const glm::vec2 fileCoordinate(corner.x == 0.0f ? 0.1f : 0.9f, corner.y == 0.0f ? 0.2f : 0.7f);
        EXPECT_FLOAT_EQ(vertex.TexCoord.x, fileCoordinate.x);
        EXPECT_FLOAT_EQ(vertex.TexCoord.y, 1.0f - fileCoordinate.y);
        EXPECT_EQ(vertex.Normal, glm::vec3(0.0f, 0.0f, 1.0f));
        EXPECT_EQ(vertex.Position.z, 0.0f);
    }
    // Two triangles of half the square each, wound like the quad (counter-clockwise seen from +z).
    float area = 0.0f;
    for (std::size_t i = 0; i < 6; i += 3)
    {
        ASSERT_LT(mesh.Indices[i + 2], 4u);
        const glm::vec3 a = mesh.Vertices[mesh.Indices[i]].Position;
        const glm::vec3 b = mesh.Vertices[mesh.Indices[i + 1]].Position;
        const glm::vec3 c = mesh.Vertices[mesh.Indices[i + 2]].Position;
        const float signedArea = glm::cross(b - a, c - a).z / 2.0f;
        EXPECT_FLOAT_EQ(signedArea, 0.5f);
        area += signedArea;
    }
    EXPECT_FLOAT_EQ(area, 1.0f);

    // Not pushed: it still takes meshes.
    batch->WithMesh(batch->Meshes[0]);
    EXPECT_EQ(batch->Meshes.size(), 2u);
}

TEST(MeshLoader, MeshWithoutTextureCoordinatesGetsZeroAtEveryVertex)
{
    TestSupport::TemporaryDirectory files;
    const auto batch = LoadFile(files.Write("triangle.obj", PlainTriangle));

    ASSERT_NE(batch, nullptr);
    ASSERT_EQ(batch->Meshes.size(), 1u);
    const Mesh& mesh = *batch->Meshes[0];
    ASSERT_EQ(mesh.Vertices.size(), 3u);
    EXPECT_EQ(mesh.Indices.size(), 3u);
    for (const Vertex& vertex : mesh.Vertices)
    {
        EXPECT_EQ(vertex.TexCoord, glm::vec2(0.0f));
        EXPECT_EQ(vertex.Normal, glm::vec3(0.0f, 0.0f, 1.0f));
        EXPECT_EQ(vertex.Position.z, 5.0f);
    }
}

// A scene without meshes, one whose only mesh has no vertex and one whose only mesh has vertices
// but no face are all an empty batch, not null.
TEST(MeshLoader, SceneWithNothingToDrawGivesAnEmptyBatchWithoutAMessage)
{
    TestSupport::TemporaryDirectory files;
    for (const auto& [name, content] : {std::pair{"nothing.obj", "o nothing\n# an object without geometry\n"},
                                        std::pair{"empty.stl", "solid empty\nendsolid empty\n"},
                                        std::pair{"vertices_only.obj", "v 0 0 0\nv 1 0 0\nv 1 1 0\n"}})
    {
        const std::string path = files.Write(name, content);
        CaptureStdout();
        const auto batch = LoadFile(path);
        EXPECT_EQ(GetCapturedStdout(), "") << name;
        ASSERT_NE(batch, nullptr) << name;
        EXPECT_TRUE(batch->Meshes.empty()) << name;
    }
}

// Points and lines get no normals from the importer and make no triangle: such meshes keep zero
// normals and view no index.
TEST(MeshLoader, MeshesOfPointsOrLinesKeepZeroNormalsAndNoIndices)
{
    TestSupport::TemporaryDirectory files;
    const struct
    {
        const char* Name;
        const char* Content;
        std::size_t Vertices;
    } cases[] = {
        {"points.obj", "v 0 0 0\nv 1 0 0\nv 1 1 0\np 1 2 3\n", 3},
        {"line.obj", "v 0 0 0\nv 1 0 0\nl 1 2\n", 2},
    };
    for (const auto& c : cases)
    {
        const std::string path = files.Write(c.Name, c.Content);
        CaptureStdout();
        const auto batch = LoadFile(path);
        const std::string output = GetCapturedStdout();
        EXPECT_EQ(output, "") << c.Name;
        ASSERT_NE(batch, nullptr) << c.Name;
        ASSERT_EQ(batch->Meshes.size(), 1u) << c.Name;
        const Mesh& mesh = *batch->Meshes[0];
        EXPECT_EQ(mesh.Vertices.size(), c.Vertices) << c.Name;
        EXPECT_TRUE(mesh.Indices.empty()) << c.Name;
        for (const Vertex& vertex : mesh.Vertices)
            EXPECT_EQ(vertex.Normal, glm::vec3(0.0f)) << c.Name;
    }
}

// A line before the triangles of the same mesh is left out instead of shifting them.
TEST(MeshLoader, LineAmongTrianglesIsLeftOutAndTheTrianglesStayWhole)
{
    TestSupport::TemporaryDirectory files;
    const auto batch = LoadFile(files.Write("mixed.obj", "v 0 0 0\nv 1 0 0\nv 1 1 0\nv 0 1 0\n"
                                                         "l 1 2\nf 1 2 3\nf 1 3 4\n"));

    ASSERT_NE(batch, nullptr);
    ASSERT_EQ(batch->Meshes.size(), 1u);
    const Mesh& mesh = *batch->Meshes[0];
    EXPECT_EQ(IndexBlock(mesh).Count(), 9u);
    ASSERT_EQ(mesh.Indices.size(), 6u);
    const glm::vec3 expected[] = {{0, 0, 0}, {1, 0, 0}, {1, 1, 0}, {0, 0, 0}, {1, 1, 0}, {0, 1, 0}};
    for (std::size_t i = 0; i < 6; ++i)
    {
        ASSERT_LT(mesh.Indices[i], mesh.Vertices.size());
        EXPECT_EQ(mesh.Vertices[mesh.Indices[i]].Position, expected[i]) << "index " << i;
        EXPECT_EQ(mesh.Vertices[mesh.Indices[i]].Normal, glm::vec3(0.0f, 0.0f, 1.0f)) << "index " << i;
    }
}

namespace
{

// Three vertices and one face in ASCII PLY. The importer takes such a file as it is, whatever the
// face holds (its OBJ reader, by contrast, refuses indices past the end itself). With normals in the
// file its flat-normal step leaves the mesh alone, so without a check an index past the end would
// reach the copy; without them that step follows the index first.
std::string PlyWithOneFace(const std::string& faceLine, bool withNormals)
{
    const std::string normalProperties =
        withNormals ? "property float nx\nproperty float ny\nproperty float nz\n" : "";
    const std::string normal = withNormals ? " 0 0 1" : "";
    return "ply\nformat ascii 1.0\nelement vertex 3\n"
           "property float x\nproperty float y\nproperty float z\n" +
           normalProperties +
           "element face 1\nproperty list uchar int vertex_indices\nend_header\n"
           "0 0 0" +
           normal + "\n1 0 0" + normal + "\n0 1 0" + normal + "\n" + faceLine + "\n";
}

std::string PlyTriangleTo(std::uint32_t corner, bool withNormals)
{
    return PlyWithOneFace("3 0 1 " + std::to_string(corner), withNormals);
}

} // namespace

TEST(MeshLoaderDeathTest, DamagedFaceFaultsTheLoadWithAnErrorNamingTheFile)
{
    TestSupport::TemporaryDirectory files;
    const std::string pastTheEnd = ", but the mesh has 3 vertices";
    const std::string withoutIndices = "face 0 of mesh 0 has no vertex indices";
    const struct
    {
        const char* Name;
        std::string Content;
        std::string Refusal;
    } cases[] = {
        {"just_past.ply", PlyTriangleTo(3, true), "face 0 of mesh 0 refers to vertex 3" + pastTheEnd},
        {"just_past_no_normals.ply", PlyTriangleTo(3, false), "face 0 of mesh 0 refers to vertex 3" + pastTheEnd},
        {"far_past_no_normals.ply", PlyTriangleTo(70000, false),
         "face 0 of mesh 0 refers to vertex 70000" + pastTheEnd},
        {"face_of_no_vertex.ply", PlyWithOneFace("0", false), withoutIndices},
        // The fourth vertex is read from the face line, and the face is left without indices.
        {"vertex_line_missing.off", "OFF\n4 1 0\n0 0 0\n1 0 0\n0 1 0\n3 0 1 2\n", withoutIndices},
    };
    std::vector<std::string> paths;
    for (const auto& c : cases)
        paths.push_back(files.Write(c.Name, c.Content));

    // The importer's own steps end the whole process on some damaged faces: each load is tried in
    // a child process first.
    GTEST_FLAG_SET(death_test_style, "threadsafe");
    for (const std::string& path : paths)
        EXPECT_EXIT(
            {
                CaptureStdout();
                try
                {
                    LoadFile(path);
                }
                catch (...)
                {
                }
                std::_Exit(0);
            },
            testing::ExitedWithCode(0), "")
            << path;
    if (HasFailure())
        return;

    for (std::size_t i = 0; i < paths.size(); ++i)
    {
        CaptureStdout();
        EXPECT_THROW(LoadFile(paths[i]), Core::Rendering::MalformedModelError) << paths[i];
        const std::string output = GetCapturedStdout();
        EXPECT_EQ(output.rfind("#[ERROR] Model " + paths[i] + ": " + cases[i].Refusal + "#", 0), 0u) << output;
        EXPECT_EQ(Occurrences(output, "#[ERROR]"), 1u) << output;
        EXPECT_EQ(Occurrences(output, "[WARN]"), 0u) << output;
    }

    // The last vertex itself is fine, with the normals of the file or made flat.
    for (const bool withNormals : {true, false})
    {
        const auto batch = LoadFile(files.Write("last_corner.ply", PlyTriangleTo(2, withNormals)));
        ASSERT_NE(batch, nullptr) << withNormals;
        ASSERT_EQ(batch->Meshes.size(), 1u) << withNormals;
        const Mesh& mesh = *batch->Meshes[0];
        ASSERT_EQ(mesh.Indices.size(), 3u) << withNormals;
        EXPECT_EQ(mesh.Vertices.size(), 3u) << withNormals;
        EXPECT_EQ(mesh.Vertices[mesh.Indices[2]].Normal, glm::vec3(0.0f, 0.0f, 1.0f)) << withNormals;
    }
}

TEST(MeshLoader, FileThatIsNoModelGivesNullAndOneWarningWithTheImportersText)
{
    TestSupport::TemporaryDirectory files;
    const std::string bytes = "Hello, this is a letter and not a model.\n";
    const std::string path = files.Write("letter.txt", bytes);
    const std::string importerText = ImporterErrorFor(bytes);
    ASSERT_FALSE(importerText.empty());

    CaptureStdout();
    const auto batch = LoadFile(path);
    const std::string output = GetCapturedStdout();

    EXPECT_EQ(batch, nullptr);
    EXPECT_EQ(output, "[WARN] " + importerText + "\n");
}

TEST(MeshLoader, MissingFileGivesNullAndOnlyTheFileLoadersError)
{
    TestSupport::TemporaryDirectory files;
    const std::string path = files.PathOf("missing.obj");

    CaptureStdout();
    const auto batch = LoadFile(path);
    const std::string output = GetCapturedStdout();

    EXPECT_EQ(batch, nullptr);
    EXPECT_EQ(output.rfind("#[ERROR] No file at path " + path + "#\n", 0), 0u) << output;
    EXPECT_EQ(Occurrences(output, "#[ERROR]"), 1u) << output;
    EXPECT_EQ(Occurrences(output, "[WARN]"), 0u) << output;
}

// Loads that overlap on the pool, failing and succeeding, each get their own result and their own
// importer's message.
TEST(MeshLoader, LoadsAtTheSameTimeGiveIndependentResults)
{
    TestSupport::TemporaryDirectory files;
    const std::string quad = files.Write("quad.obj", TexturedQuad);
    const std::string triangle = files.Write("triangle.obj", PlainTriangle);
    const std::string letterBytes = "Not a model either, only words.\n";
    const std::string letter = files.Write("letter.txt", letterBytes);
    const std::vector<std::string> paths{quad, letter, triangle, letter, quad, triangle, letter, quad};

    CaptureStdout();
    std::vector<Core::Async::Task<std::shared_ptr<Batch>>> loads;
    {
        // Every read waits until all loads have started, then they run side by side.
        TestSupport::PoolStall stall;
        for (const std::string& path : paths)
        {
            MeshLoader loader;
            loader.Path = path;
            loads.push_back(loader.Load());
        }
    }
    std::vector<std::shared_ptr<Batch>> batches;
    for (auto& load : loads)
        batches.push_back(Core::Async::SyncWait(std::move(load)));
    const std::string output = GetCapturedStdout();

    EXPECT_EQ(Occurrences(output, "[WARN] " + ImporterErrorFor(letterBytes) + "\n"), 3u) << output;
    for (std::size_t i = 0; i < paths.size(); ++i)
    {
        if (paths[i] == letter)
        {
            EXPECT_EQ(batches[i], nullptr) << i;
            continue;
        }
        ASSERT_NE(batches[i], nullptr) << i;
        ASSERT_EQ(batches[i]->Meshes.size(), 1u) << i;
        const Mesh& mesh = *batches[i]->Meshes[0];
        EXPECT_EQ(mesh.Vertices.size(), paths[i] == quad ? 4u : 3u) << i;
        EXPECT_EQ(mesh.Indices.size(), paths[i] == quad ? 6u : 3u) << i;
        EXPECT_EQ(mesh.Vertices[0].Position.z, paths[i] == quad ? 0.0f : 5.0f) << i;
        for (std::size_t j = 0; j < i; ++j)
            if (batches[j] != nullptr)
            {
                EXPECT_NE(batches[j], batches[i]);
                EXPECT_NE(batches[j]->Meshes[0]->Vertices.data(), mesh.Vertices.data());
            }
    }
}
