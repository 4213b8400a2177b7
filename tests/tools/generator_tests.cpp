// The generator as a program: reproducible output, and the conventions its pieces rely on.
#include <spawn.h>
#include <sys/wait.h>

#include <cstdlib>
#include <map>

#include <glm/geometric.hpp>
#include <gtest/gtest.h>

#include "tests/support/temporary_directory.hpp"
#include "tests/tools/asset_readers.hpp"
#include "tools/fbx_writer.hpp"
#include "tools/image.hpp"

// The process's environment, passed on so that each spawned generator runs with the test's
// variables.
extern char** environ;

namespace
{

using namespace Tests::Assets;

// Runs the generator with the output folder as its only argument and waits for it; -1 stands for a
// failed spawn or a child that did not exit normally, such as one killed by a signal.
int RunGenerator(const std::filesystem::path& output)
{
    std::string program = VD_ASSET_GENERATOR, argument = output.string();
    char* argv[] = {program.data(), argument.data(), nullptr};
    pid_t child = 0;
    if (posix_spawn(&child, program.c_str(), nullptr, nullptr, argv, environ) != 0)
        return -1;
    int status = 0;
    waitpid(child, &status, 0);
    return WIFEXITED(status) ? WEXITSTATUS(status) : -1;
}

// Keyed by the path relative to the root, so that files from two output folders with the same
// layout match by name; only regular files are read.
std::map<std::string, std::string> FilesUnder(const std::filesystem::path& root)
{
    std::map<std::string, std::string> files;
    for (const auto& entry : std::filesystem::recursive_directory_iterator(root))
        if (entry.is_regular_file())
            files[std::filesystem::relative(entry.path(), root).string()] = ReadFile(entry.path());
    return files;
}

TEST(AssetGenerator, WritesTheSameBytesOnEveryRun)
{
    TestSupport::TemporaryDirectory first, second;
    ASSERT_EQ(RunGenerator(first.Path()), 0);
    ASSERT_EQ(RunGenerator(second.Path()), 0);
    // The first run must give 18 files and the second the same count; then every file is matched
    // by name and compared byte for byte.
    const auto a = FilesUnder(first.Path()), b = FilesUnder(second.Path());
    EXPECT_EQ(a.size(), 18u);
    ASSERT_EQ(a.size(), b.size());
    for (const auto& [name, bytes] : a)
    {
        ASSERT_TRUE(b.contains(name)) << name;
        EXPECT_TRUE(bytes == b.at(name)) << name << " differs between runs";
    }
}

TEST(AssetGenerator, FailsWithoutAnOutputFolderArgument)
{
    std::string program = VD_ASSET_GENERATOR;
    // Only the program name is passed in argv, so the generator gets no output folder and must
    // exit normally with a nonzero status.
    char* argv[] = {program.data(), nullptr};
    pid_t child = 0;
    ASSERT_EQ(posix_spawn(&child, program.c_str(), nullptr, nullptr, argv, environ), 0);
    int status = 0;
    waitpid(child, &status, 0);
    ASSERT_TRUE(WIFEXITED(status));
    EXPECT_NE(WEXITSTATUS(status), 0);
}

// An asymmetric picture on an upright quad in the XZ plane: each corner's texture coordinate must
// fetch that corner of the picture after the round trip through the file formats and the
// importer's flip, and a marked inner texel must be fetched where its coordinate says.
TEST(AssetConventions, MarkedTexelsLandWhereTheTextureCoordinatesSay)
{
    TestSupport::TemporaryDirectory folder;
    Tools::Image image(8, 4);
    const Tools::Region region = image.Whole();
    image.Fill(region, [](float, float) { return glm::vec4(0.5f, 0.5f, 0.5f, 1.0f); });
    // Image rows count from the top: row 0 is the top and row 3 the bottom of the 8 by 4 picture.
    image.At(0, 0) = {1, 0, 0, 1}; // top left: red
    image.At(7, 0) = {0, 1, 0, 1}; // top right: green
    image.At(0, 3) = {0, 0, 1, 1}; // bottom left: blue
    image.At(7, 3) = {1, 1, 1, 1}; // bottom right: white
    image.At(5, 2) = {1, 1, 0, 1}; // marked: yellow
    image.WritePng(folder.Path() / "marks.png", false);

    Tools::MeshData quad{.Name = "Quad"};
    const glm::vec3 facing(0.0f, -1.0f, 0.0f);
    auto corner = [&](glm::vec2 st)
    { return quad.AddVertex(glm::vec3(st.x, 0.0f, st.y), facing, region.Uv(st.x, st.y)); };
    const glm::vec2 marked = region.St(5, 2);
    // The centre vertex carries the marked texel's coordinate, so the fan of four triangles around
    // it reaches that inner texel.
    const auto centre = corner(marked);
    const auto a = corner({0, 0}), b = corner({1, 0}), c = corner({1, 1}), d = corner({0, 1});
    quad.AddTriangle(centre, a, b);
    quad.AddTriangle(centre, b, c);
    quad.AddTriangle(centre, c, d);
    quad.AddTriangle(centre, d, a);
    Tools::WriteFbx(folder.Path() / "quad.fbx", {quad});

    const DecodedImage decoded = DecodeImage(folder.Path() / "marks.png");
    const auto meshes = ImportModel(folder.Path() / "quad.fbx");
    ASSERT_EQ(meshes.size(), 1u);
    const ImportedMesh& mesh = meshes.front();
    int checked = 0;
    // The four triangles have twelve corners, and the count expected below means each corner
    // arrives as its own vertex.
    for (std::size_t v = 0; v < mesh.Positions.size(); ++v)
    {
        const glm::vec3 p = mesh.Positions[v];
        const std::uint8_t* texel = decoded.Sample(mesh.TexCoords[v]);
        const glm::ivec3 colour(texel[0], texel[1], texel[2]);
        if (glm::distance(glm::vec2(p.x, p.z), marked) < 1e-4f)
            EXPECT_EQ(colour, glm::ivec3(255, 255, 0));
        else if (p.z > 0.5f)
            EXPECT_EQ(colour, p.x < 0.5f ? glm::ivec3(255, 0, 0) : glm::ivec3(0, 255, 0));
        else
            EXPECT_EQ(colour, p.x < 0.5f ? glm::ivec3(0, 0, 255) : glm::ivec3(255, 255, 255));
        ++checked;
    }
    EXPECT_EQ(checked, 12);
}

TEST(RuntimeFolder, HoldsTheInterfaceFontWithItsLicence)
{
    const std::filesystem::path fonts = RuntimeAssets / "Fonts";
    const std::string font = ReadFile(fonts / "GrapeSoda.ttf");
    ASSERT_GE(font.size(), 4u);
    // A TrueType font starts with the sfnt version 0x00010000.
    EXPECT_EQ(font.substr(0, 4), std::string("\x00\x01\x00\x00", 4)) << "not a TrueType font";
    EXPECT_NE(ReadFile(fonts / "GrapeSoda-copyright.txt").find("Open Font License"), std::string::npos);
}

} // namespace
