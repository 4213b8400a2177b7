#pragma once

#include "engine/core/math_ex.hpp"
#include "engine/core/matrices.hpp"
#include "engine/core/shared_transform.hpp"
#include "engine/rendering/batch.hpp"
#include "engine/rendering/directional_light.hpp"
#include "engine/rendering/flying_camera.hpp"
#include "engine/rendering/mesh.hpp"
#include "engine/rendering/opengl_texture.hpp"
#include "engine/rendering/shadow_pass.hpp"
#include "gpu_fixture.hpp"

#include <glm/glm.hpp>

#include <array>
#include <list>
#include <memory>
#include <span>
#include <vector>

namespace TestSupport
{

// One flat face: a parallelogram around its centre spanned by two half-edges, counter-clockwise
// seen from the side its cross product points to. Texture coordinates run 0 to 1 along each.
struct Face
{
    glm::vec3 Centre;
    glm::vec3 HalfU;
    glm::vec3 HalfV;
};

// A square facing straight up (+Z).
inline Face Ground(glm::vec3 centre, float half)
{
    return {centre, {half, 0, 0}, {0, half, 0}};
}

// The six faces of a box, each counter-clockwise seen from outside: a closed solid, as the shadow
// pass, which culls the faces turned to the light, needs.
inline std::vector<Face> Box(glm::vec3 low, glm::vec3 high)
{
    const glm::vec3 c = (low + high) * 0.5f;
    const glm::vec3 h = (high - low) * 0.5f;
    const glm::vec3 x{h.x, 0, 0}, y{0, h.y, 0}, z{0, 0, h.z};
    return {{c + z, x, y}, {c - z, y, x}, {c + x, y, z}, {c - x, z, y}, {c + y, z, x}, {c - y, x, z}};
}

// Renderer, window, a light and the means to build what the passes draw: the working directory is
// the runtime folder, beside the engine's shader files.
class PassTest : public GpuTest
{
  protected:
    void SetUp() override
    {
        GpuTest::SetUp();
        // Straight up: the light's view is then the world itself, looking down -Z.
        Core::SharedTransform::Place(Light->Transform(), {0, 0, 0}, {0, 0, 1});
    }

    // A shadow pass whose shader set-up has finished.
    std::shared_ptr<Core::Rendering::ShadowPass> ConfiguredShadowPass()
    {
        auto pass = std::make_shared<Core::Rendering::ShadowPass>(Subject, Light);
        FinishSetUp(*pass);
        return pass;
    }

    // Runs the render thread's heartbeats until the pass's set-up has linked its shader, or tried.
    void FinishSetUp(const Core::Rendering::ShadowPass& pass)
    {
        HeartbeatsUntil(
            Subject, [&] { return !pass.Shader->Stages.empty(); }, "the shadow pass's set-up");
    }

    // The faces as one pushed batch, placed by identity (a default placement is a mirror image),
    // added to the renderer's batch set.
    std::shared_ptr<Core::Rendering::Batch>
    AddBatch(const std::vector<Face>& faces, std::shared_ptr<Core::Rendering::IShader> shader = nullptr,
             std::shared_ptr<Core::Rendering::OpenGlTexture> texture = nullptr)
    {
        auto& vertices = vertexStore_.emplace_back();
        auto& indices = indexStore_.emplace_back();
        for (const Face& face : faces)
        {
            const glm::vec3 normal = glm::normalize(glm::cross(face.HalfU, face.HalfV));
            const auto base = static_cast<std::uint32_t>(vertices.size());
            for (const glm::vec2 corner :
                 {glm::vec2(-1, -1), glm::vec2(1, -1), glm::vec2(1, 1), glm::vec2(-1, 1)})
                vertices.push_back({face.Centre + corner.x * face.HalfU + corner.y * face.HalfV, normal,
                                    (corner + 1.0f) * 0.5f});
            for (const std::uint32_t corner : {0u, 1u, 2u, 0u, 2u, 3u})
                indices.push_back(base + corner);
        }
        auto mesh = std::make_shared<Core::Rendering::Mesh>(vertices, indices);
        mesh->Transform().Matrix = glm::mat4(1.0f);
        auto batch = std::make_shared<Core::Rendering::Batch>();
        batch->WithMesh(mesh).PushToRenderer(Subject);
        batch->Transform().Matrix = glm::mat4(1.0f);
        batch->Shader = std::move(shader);
        batch->Texture = std::move(texture);
        Subject.Batches.insert(batch);
        return batch;
    }

    std::shared_ptr<Core::Rendering::IShader> LitShader()
    {
        return ShaderFromFiles("EngineShaders/default.vert", "EngineShaders/default.frag");
    }

    // Texels of 8-bit RGBA, bottom row first.
    std::shared_ptr<Core::Rendering::OpenGlTexture> Texture(int width, int height,
                                                            const std::vector<Rgba>& texels)
    {
        return std::make_shared<Core::Rendering::OpenGlTexture>(
            Subject, glm::vec2(static_cast<float>(width), static_cast<float>(height)),
            std::as_bytes(std::span(texels)), GL_RGBA, GL_RGBA8);
    }

    // A locked flying camera at the position, looking straight down: the picture's x and y are
    // then the world's.
    std::shared_ptr<Core::Rendering::FlyingCamera> CameraLookingDown(glm::vec3 position)
    {
        auto camera = std::make_shared<Core::Rendering::FlyingCamera>(Subject);
        camera->InputLocked = true;
        Core::SharedTransform::Place(camera->Transform(), position, {0, 0, -1});
        camera->Update(0.0);
        return camera;
    }

    // The pixel of an 800 by 600 picture where the camera sees the world point.
    static glm::ivec2 PixelOf(Core::Rendering::ICamera& camera, glm::vec3 point)
    {
        const glm::mat4 viewProjection = Core::Matrices::Chain(
            camera.Transform().Matrix, Core::MathEx::OrientationOutEngine(), camera.Projection());
        const glm::vec4 clip = Core::Matrices::TransformPoint(viewProjection, point);
        const glm::vec2 ndc = glm::vec2(clip) / clip.w;
        return glm::ivec2((ndc * 0.5f + 0.5f) * glm::vec2(800, 600));
    }

    static int Brightness(const Rgba& pixel) { return pixel[0] + pixel[1] + pixel[2]; }

    GLint Integer(GLenum name)
    {
        GLint value = -1;
        Gl().GetIntegerv(name, &value);
        return value;
    }

    std::shared_ptr<Core::Rendering::DirectionalLight> Light =
        std::make_shared<Core::Rendering::DirectionalLight>();

  private:
    // Meshes only view their data: it stays here for the test.
    std::list<std::vector<Core::Rendering::Vertex>> vertexStore_;
    std::list<std::vector<std::uint32_t>> indexStore_;
};

} // namespace TestSupport
