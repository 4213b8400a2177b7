/*
 * GPU tests of Batch: pushing its meshes to a renderer builds one vertex buffer and one index
 * buffer, shifting each mesh's indices by the vertices before it and applying each mesh's
 * placement to the uploaded positions only. The tests also pin down the fullscreen quad, the
 * warnings of a pushed batch until Dispose, and what Draw uploads and leaves bound. BatchTest
 * builds on GpuTest, whose Subject renderer the batches are pushed to.
 */
#include "batch_vertex_shader.hpp"
#include "engine/core/default_plane.hpp"
#include "engine/core/matrices.hpp"
#include "engine/rendering/batch.hpp"
#include "gpu_fixture.hpp"

#include <glm/gtc/matrix_transform.hpp>

#include <stdexcept>
#include <string>

using Core::Rendering::Batch;
using Core::Rendering::Mesh;
using Core::Rendering::Renderer;
using Core::Rendering::Vertex;
using testing::internal::CaptureStdout;
using testing::internal::GetCapturedStdout;
using TestSupport::BatchVertexShader;

namespace
{

// Writes the interpolated texture coordinate as red and green, so each pixel reveals where the
// quad's coordinates fall.
constexpr const char* TexCoordColour = R"(#version 450 core
in vec2 vTexCoord;
out vec4 colour;
void main() { colour = vec4(vTexCoord, 0.0, 1.0); }
)";

constexpr const char* White = R"(#version 450 core
out vec4 colour;
void main() { colour = vec4(1.0); }
)";

// Vertices whose positions and texture coordinates say which mesh and which vertex they are.
struct Geometry
{
    std::vector<Vertex> Vertices;
    std::vector<std::uint32_t> Indices;

    // Placed by identity: a mesh's default placement is a mirror image.
    std::shared_ptr<Mesh> MakeMesh()
    {
        auto mesh = std::make_shared<Mesh>(Vertices, Indices);
        // Pushing applies this matrix to the uploaded positions, so identity keeps them as given.
        mesh->Transform().Matrix = glm::mat4(1.0f);
        return mesh;
    }
};

Geometry Numbered(int mesh, int vertexCount, std::vector<std::uint32_t> indices)
{
    Geometry geometry;
    // Vertex 3 of mesh 1 sits at (1, 3, 0.5) with texture coordinate (1, 3), so buffer contents
    // show which mesh and vertex they came from.
    for (int i = 0; i < vertexCount; ++i)
        geometry.Vertices.push_back({{static_cast<float>(mesh), static_cast<float>(i), 0.5f},
                                     {0.0f, 0.0f, 1.0f},
                                     {float(mesh), float(i)}});
    geometry.Indices = std::move(indices);
    return geometry;
}

// A square of the given corners in the z = 0 plane, counter-clockwise.
Geometry Square(glm::vec2 from, glm::vec2 to)
{
    Geometry geometry;
    geometry.Vertices = {{{from.x, from.y, 0}, {0, 0, 1}, {0, 0}},
                         {{to.x, from.y, 0}, {0, 0, 1}, {1, 0}},
                         {{to.x, to.y, 0}, {0, 0, 1}, {1, 1}},
                         {{from.x, to.y, 0}, {0, 0, 1}, {0, 1}}};
    geometry.Indices = {0, 1, 2, 0, 2, 3};
    return geometry;
}

template <typename T> std::vector<T> BufferContents(const GladGLContext& gl, GLuint buffer, std::size_t count)
{
    std::vector<T> contents(count);
    // Reads back the first count elements of the buffer by name, without binding it.
    gl.GetNamedBufferSubData(buffer, 0, static_cast<GLsizeiptr>(count * sizeof(T)), contents.data());
    return contents;
}

class BatchTest : public TestSupport::GpuTest
{
  protected:
    // Meshes are added in order before the single push, and that order sets each mesh's offset in
    // the buffers.
    std::shared_ptr<Batch> Pushed(std::vector<std::shared_ptr<Mesh>> meshes)
    {
        auto batch = std::make_shared<Batch>();
        for (auto& mesh : meshes)
            batch->WithMesh(std::move(mesh));
        batch->PushToRenderer(Subject);
        return batch;
    }

    void DrawInto(Core::Rendering::Framebuffer& target, Batch& batch,
                  const std::shared_ptr<Core::Rendering::IShader>& shader, const glm::mat4& model,
                  const glm::mat4& view = glm::mat4(1.0f))
    {
        Clear(target);
        Subject.Shader(shader);
        Gl().BindVertexArray(batch.Vao);
        // Projection is identity; only model and view vary in these tests.
        batch.Draw(Subject, model, view, glm::mat4(1.0f));
    }
};

} // namespace

TEST(FullscreenBatch, ViewsTheSharedQuadThroughAnIdentityPlacement)
{
    // Two fresh fullscreen batches are expected to share the DefaultPlane vertex and index storage
    // but each hold its own Mesh, unpushed, with no arrays and no owner.
    auto first = Batch::CreateFullscreenMesh();
    auto second = Batch::CreateFullscreenMesh();
    for (const auto& batch : {first, second})
    {
        ASSERT_EQ(batch->Meshes.size(), 1u);
        const Mesh& mesh = *batch->Meshes[0];
        EXPECT_EQ(mesh.Vertices.data(), Core::DefaultPlane::Vertices.data());
        EXPECT_EQ(mesh.Vertices.size(), 4u);
        EXPECT_EQ(mesh.Indices.data(), Core::DefaultPlane::Indices.data());
        EXPECT_EQ(mesh.Indices.size(), 6u);
        EXPECT_TRUE(mesh.Disposables.empty());
        EXPECT_EQ(batch->Meshes[0]->Transform().Matrix, glm::mat4(1.0f));
        EXPECT_EQ(batch->Vao, 0u);
        EXPECT_EQ(batch->Owner, nullptr);
    }
    EXPECT_NE(first->Meshes[0], second->Meshes[0]);
}

TEST_F(BatchTest, FullscreenQuadCoversTheViewportWithTexCoordOriginAtTheBottomLeft)
{
    auto target = ColourTarget(64, 48, true);
    auto shader = ShaderFromTexts(BatchVertexShader, TexCoordColour);
    auto batch = Batch::CreateFullscreenMesh();
    batch->PushToRenderer(Subject);
    Gl().Enable(GL_DEPTH_TEST);
    Gl().DepthFunc(GL_LESS);

    DrawInto(*target, *batch, shader, glm::mat4(1.0f));

    const auto pixels = ReadColour(*target);
    for (int y = 0; y < 48; ++y)
    {
        for (int x = 0; x < 64; ++x)
        {
            const auto& pixel = pixels[static_cast<std::size_t>(y * 64 + x)];
            ASSERT_EQ(pixel[3], 255) << x << ", " << y;
            // A pixel's centre is expected: x = 0 gives 0.5 / 64 * 255 = 2.0 red and x = 63 gives
            // 253.0, within 1.
            ASSERT_NEAR(pixel[0], (x + 0.5) / 64 * 255, 1.0) << x << ", " << y;
            ASSERT_NEAR(pixel[1], (y + 0.5) / 48 * 255, 1.0) << x << ", " << y;
        }
    }
    // Depth -0.99 under the default depth range.
    float depth = 0;
    target->BindRead(Subject);
    Gl().ReadPixels(10, 10, 1, 1, GL_DEPTH_COMPONENT, GL_FLOAT, &depth);
    // Window depth is 0.5 * z + 0.5 here, so -0.99 becomes 0.005.
    EXPECT_NEAR(depth, 0.5f * -0.99f + 0.5f, 1e-5f);
    // The depth test is switched off again so it does not affect later draws on this context.
    Gl().Disable(GL_DEPTH_TEST);
}

TEST_F(BatchTest, MatricesPlaceTheBatchModelFirst)
{
    auto target = ColourTarget(64, 64);
    auto shader = ShaderFromTexts(BatchVertexShader, White);
    Geometry square = Square({0.0f, 0.0f}, {0.5f, 0.5f});
    auto batch = Pushed({square.MakeMesh()});
    // Only the red channel is checked; the cleared target reads 0 there.
    const auto lit = [&](int x, int y) { return PixelAt(*target, x, y)[0] == 255; };

    // Moved to [0.25, 0.75] in x and y: pixels 40 to 55.
    DrawInto(*target, *batch, shader, Core::Matrices::Translation({0.25f, 0.25f, 0.0f}));
    // (0.25 + 1) / 2 * 64 = 40 is the first lit pixel and (0.75 + 1) / 2 * 64 = 56 the first dark
    // one past the square.
    EXPECT_TRUE(lit(40, 40));
    EXPECT_TRUE(lit(55, 55));
    EXPECT_FALSE(lit(39, 48));
    EXPECT_FALSE(lit(56, 48));
    EXPECT_FALSE(lit(20, 20));

    // Then the view scales x by 2 about the origin: [0.5, 1.5] in x, pixels 48 to 63.
    DrawInto(*target, *batch, shader, Core::Matrices::Translation({0.25f, 0.25f, 0.0f}),
             Core::Matrices::Scaling({2.0f, 1.0f, 1.0f}));
    // 47 stays dark because NDC 0.5 maps exactly to the left edge of pixel 48: (0.5 + 1) / 2 * 64
    // = 48.
    EXPECT_FALSE(lit(47, 48));
    EXPECT_TRUE(lit(48, 48));
    EXPECT_TRUE(lit(63, 48));
}

TEST_F(BatchTest, IndicesAreShiftedByTheVerticesBeforeTheirMesh)
{
    Geometry first = Numbered(0, 4, {0, 1, 2, 2, 3, 0});
    Geometry second = Numbered(1, 5, {0, 4, 2});
    Geometry third = Numbered(2, 6, {5, 0, 1});
    auto batch = Pushed({first.MakeMesh(), second.MakeMesh(), third.MakeMesh()});

    EXPECT_EQ(batch->Owner, &Subject);
    EXPECT_NE(batch->Vao, 0u);
    // Vertex counts add up to 4 + 5 + 6 = 15 and index counts to 6 + 3 + 3 = 12; the second mesh
    // is shifted by 4, so {0, 4, 2} becomes {4, 8, 6}, and the third by 9, so {5, 0, 1} becomes
    // {14, 9, 10}.
    EXPECT_EQ(batch->VertexCount, 15u);
    EXPECT_EQ(batch->IndexCount, 12u);
    EXPECT_EQ(BufferContents<std::uint32_t>(Gl(), batch->Ebo, 12),
              (std::vector<std::uint32_t>{0, 1, 2, 2, 3, 0, 4, 8, 6, 14, 9, 10}));
    const auto vertices = BufferContents<Vertex>(Gl(), batch->Vbo, 15);
    // Vertex 4 is the first of mesh 1 and vertex 14 the last of mesh 2, confirming the upload
    // order.
    EXPECT_EQ(vertices[4].Position, glm::vec3(1, 0, 0.5f));
    EXPECT_EQ(vertices[14].Position, glm::vec3(2, 5, 0.5f));
    ASSERT_EQ(batch->MeshHandlers.size(), 3u);
    EXPECT_EQ(batch->MeshHandlers[2].VertexCount, 6);
    EXPECT_EQ(batch->MeshHandlers[2].IndexCount, 3);
    // The arrays stay bound.
    GLint boundArray = 0;
    Gl().GetIntegerv(GL_VERTEX_ARRAY_BINDING, &boundArray);
    EXPECT_EQ(static_cast<GLuint>(boundArray), batch->Vao);
}

TEST_F(BatchTest, MeshWithoutIndicesTakesRoomButUploadsNothing)
{
    Geometry first = Numbered(0, 4, {0, 1, 2});
    Geometry unindexed = Numbered(1, 5, {});
    Geometry third = Numbered(2, 3, {2, 1, 0});
    auto batch = Pushed({first.MakeMesh(), unindexed.MakeMesh(), third.MakeMesh()});

    // The unindexed mesh still counts its 5 vertices, 4 + 5 + 3 = 12, but adds no indices and
    // uploads no vertices: the third mesh's {2, 1, 0} is shifted by 4, not 9, giving {6, 5, 4}.
    EXPECT_EQ(batch->VertexCount, 12u);
    EXPECT_EQ(batch->IndexCount, 6u);
    EXPECT_EQ(BufferContents<std::uint32_t>(Gl(), batch->Ebo, 6),
              (std::vector<std::uint32_t>{0, 1, 2, 6, 5, 4}));
    // Only 7 vertices hold data, the first mesh's 4 and the third's 3.
    const auto vertices = BufferContents<Vertex>(Gl(), batch->Vbo, 7);
    EXPECT_EQ(vertices[3].Position, glm::vec3(0, 3, 0.5f));
    EXPECT_EQ(vertices[4].Position, glm::vec3(2, 0, 0.5f)) << "the third mesh follows the first directly";
    ASSERT_EQ(batch->MeshHandlers.size(), 3u);
    EXPECT_EQ(batch->MeshHandlers[1].VertexCount, 5);
    EXPECT_EQ(batch->MeshHandlers[1].IndexCount, 0);
}

TEST_F(BatchTest, MeshPlacementMovesUploadedPositionsOnly)
{
    Geometry geometry = Numbered(3, 3, {0, 1, 2});
    const std::vector<Vertex> original = geometry.Vertices;
    auto mesh = geometry.MakeMesh();
    mesh->Transform().Matrix = Core::Matrices::Translation({1.0f, 2.0f, 3.0f});

    // The same mesh pushed into two batches gets the (1, 2, 3) translation once in each, and its
    // own vertices stay as they were, so pushes do not compound.
    auto first = Pushed({mesh});
    auto second = Pushed({mesh});

    for (const auto& batch : {first, second})
    {
        const auto uploaded = BufferContents<Vertex>(Gl(), batch->Vbo, 3);
        for (std::size_t i = 0; i < 3; ++i)
        {
            EXPECT_EQ(uploaded[i].Position, original[i].Position + glm::vec3(1, 2, 3));
            EXPECT_EQ(uploaded[i].Normal, original[i].Normal);
            EXPECT_EQ(uploaded[i].TexCoord, original[i].TexCoord);
        }
    }
    for (std::size_t i = 0; i < 3; ++i)
        EXPECT_EQ(mesh->Vertices[i].Position, original[i].Position);
}

TEST_F(BatchTest, PushedBatchRefusesMeshesAndPushesUntilDisposed)
{
    Geometry geometry = Numbered(0, 4, {0, 1, 2});
    Geometry more = Numbered(1, 3, {0, 1, 2});
    auto batch = Pushed({geometry.MakeMesh()});
    const GLuint vao = batch->Vao, vbo = batch->Vbo, ebo = batch->Ebo;
    Renderer other;
    // Each warning line starts with the level and the batch's Id.
    const std::string prefix = "[WARN] " + batch->Id.ToString() + " ";

    // A second push to the same renderer, a push to another renderer and a new mesh each print one
    // warning and change nothing.
    CaptureStdout();
    batch->PushToRenderer(Subject);
    batch->PushToRenderer(other);
    batch->WithMesh(more.MakeMesh());
    EXPECT_EQ(
        GetCapturedStdout(),
        prefix + "Batch probably pushed to renderer - Dispose first and push it again\n" + prefix +
            "Batch probably pushed to renderer - Dispose first and push it again\n" + prefix +
            "Batch probably pushed to renderer - to change its contests, Dispose first and push it again\n");
    EXPECT_EQ(batch->Meshes.size(), 1u);
    EXPECT_EQ(batch->Vao, vao);
    EXPECT_EQ(batch->Owner, &Subject);

    // Dispose deletes the vertex array and both buffers and resets the owner, the array name and
    // the counts.
    batch->Dispose();
    EXPECT_FALSE(Gl().IsVertexArray(vao));
    EXPECT_FALSE(Gl().IsBuffer(vbo));
    EXPECT_FALSE(Gl().IsBuffer(ebo));
    EXPECT_EQ(batch->Owner, nullptr);
    EXPECT_EQ(batch->Vao, 0u);
    EXPECT_EQ(batch->VertexCount, 0u);
    EXPECT_EQ(batch->IndexCount, 0u);

    // Dispose keeps the meshes: the new one joins the old, giving 4 + 3 = 7 vertices, 3 + 3 = 6
    // indices and two handlers.
    batch->WithMesh(more.MakeMesh());
    batch->PushToRenderer(Subject);
    EXPECT_NE(batch->Vao, 0u);
    EXPECT_TRUE(Gl().IsVertexArray(batch->Vao));
    EXPECT_EQ(batch->VertexCount, 7u);
    EXPECT_EQ(batch->IndexCount, 6u);
    EXPECT_EQ(batch->MeshHandlers.size(), 2u);
}

TEST_F(BatchTest, NullMeshIsRefusedWhereItIsGiven)
{
    Geometry geometry = Numbered(0, 4, {0, 1, 2});
    Batch batch;
    batch.WithMesh(geometry.MakeMesh());
    try
    {
        // WithMesh is expected to throw invalid_argument naming the mesh, and the batch must keep
        // only the mesh given before.
        batch.WithMesh(nullptr);
        ADD_FAILURE() << "a null mesh was taken";
    }
    catch (const std::invalid_argument& refusal)
    {
        EXPECT_NE(std::string(refusal.what()).find("mesh"), std::string::npos) << refusal.what();
    }
    ASSERT_EQ(batch.Meshes.size(), 1u);

    batch.PushToRenderer(Subject);
    EXPECT_EQ(batch.VertexCount, 4u);
    EXPECT_EQ(batch.IndexCount, 3u);
}

TEST_F(BatchTest, DrawForAnotherRendererDoesNothing)
{
    auto target = ColourTarget(16, 16);
    auto shader = ShaderFromTexts(BatchVertexShader, White);
    auto batch = Batch::CreateFullscreenMesh();
    batch->PushToRenderer(Subject);
    Renderer other;

    Clear(*target);
    Subject.Shader(shader);
    Gl().BindVertexArray(batch->Vao);
    const glm::mat4 moved = Core::Matrices::Translation({5, 6, 7});
    // The batch belongs to Subject, so a draw for another renderer must neither draw nor upload
    // the moved matrices.
    batch->Draw(other, moved, moved, moved);

    EXPECT_EQ(PixelAt(*target, 8, 8), (TestSupport::Rgba{0, 0, 0, 0}));
    GLfloat model[16];
    const GLuint program = shader->ProgramFor(Subject)->Id;
    Gl().GetUniformfv(program, Gl().GetUniformLocation(program, "model"), model);
    // In column-major order element 12 is the x translation, which would read 5 had the model been
    // uploaded.
    EXPECT_EQ(model[12], 0.0f) << "no uniform was uploaded";
}

TEST_F(BatchTest, DrawUploadsTheMatricesAndUnbindsTheArray)
{
    auto target = ColourTarget(16, 16);
    auto shader = ShaderFromTexts(BatchVertexShader, White);
    auto batch = Batch::CreateFullscreenMesh();
    batch->PushToRenderer(Subject);

    DrawInto(*target, *batch, shader, glm::mat4(1.0f));
    EXPECT_EQ(PixelAt(*target, 8, 8), (TestSupport::Rgba{255, 255, 255, 255}));
    GLint boundArray = -1;
    Gl().GetIntegerv(GL_VERTEX_ARRAY_BINDING, &boundArray);
    // Draw leaves no vertex array bound.
    EXPECT_EQ(boundArray, 0);

    // A batch that was never pushed still uploads its matrices and draws nothing, without error.
    Batch unpushed;
    Clear(*target);
    Subject.Shader(shader);
    const glm::mat4 moved = Core::Matrices::Translation({5, 6, 7});
    CaptureStdout();
    // Nothing is bound at this point, since the earlier Draw left array 0, and the captured output
    // shows no warning is printed either.
    unpushed.Draw(Subject, moved, glm::mat4(1.0f), glm::mat4(1.0f));
    EXPECT_EQ(GetCapturedStdout(), "");
    EXPECT_EQ(PixelAt(*target, 8, 8), (TestSupport::Rgba{0, 0, 0, 0}));
    GLfloat model[16];
    const GLuint program = shader->ProgramFor(Subject)->Id;
    Gl().GetUniformfv(program, Gl().GetUniformLocation(program, "model"), model);
    EXPECT_EQ(glm::vec3(model[12], model[13], model[14]), glm::vec3(5, 6, 7));
}
