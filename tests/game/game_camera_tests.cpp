#include "game/game_camera.hpp"

#include "engine/core/input/input_mouse_controller.hpp"
#include "engine/core/matrices.hpp"
#include "engine/core/shared_transform.hpp"
#include "engine/rendering/flying_camera.hpp"
#include "tests/rendering/renderer_fixture.hpp"
#include "tests/support/glm_near.hpp"
#include "tests/support/held_input.hpp"

#define GLFW_INCLUDE_NONE
#include <GLFW/glfw3.h>
#include <gtest/gtest.h>

#include <array>
#include <atomic>
#include <cmath>
#include <memory>
#include <set>
#include <thread>
#include <vector>

using namespace std::chrono_literals;
using Core::Matrices::Entry;
using Core::Rendering::FlyingCamera;
using Game::Vendrask::GameCamera;
using TestSupport::HeldKeys;
using TestSupport::MouseMovement;
using TestSupport::Near;

namespace
{

// The 75-degree, near 0.1, far 100 projection at the given aspect.
glm::mat4 SeventyFiveDegrees(float aspect)
{
    const float s = 1.0f / std::tan(37.5f * 0.017453292f);
    return Core::Matrices::FromRows({s / aspect, 0, 0, 0}, {0, s, 0, 0}, {0, 0, -1.001001f, -1},
                                    {0, 0, -0.1001001f, 0});
}

bool InsideTheCube(const glm::vec3& position)
{
    return glm::all(glm::lessThanEqual(glm::abs(position), glm::vec3(1.0f)));
}

class GameCameraOnWindow : public TestSupport::RendererWithWindow
{
  protected:
    void SetUp() override
    {
        RendererWithWindow::SetUp();
        // Input's first sample is the jump from nowhere to the cursor, which a frame's sample
        // replaces; these tests update the camera without frames.
        Core::Input::InputMouseController::Deltas.Push(glm::vec2(0.0f));
        Camera = std::make_unique<GameCamera>(Subject);
    }

    std::unique_ptr<GameCamera> Camera;
};

} // namespace

TEST_F(GameCameraOnWindow, MovesHalfAUnitPerSecondAcrossAndAQuarterUpAndDown)
{
    struct Case
    {
        int Key;
        glm::vec3 Expected;
    };
    const std::vector<Case> cases{
        {GLFW_KEY_W, {0, 0.5f, 0}}, {GLFW_KEY_S, {0, -0.5f, 0}},     {GLFW_KEY_A, {-0.5f, 0, 0}},
        {GLFW_KEY_D, {0.5f, 0, 0}}, {GLFW_KEY_SPACE, {0, 0, 0.25f}}, {GLFW_KEY_LEFT_CONTROL, {0, 0, -0.25f}},
    };
    for (const Case& c : cases)
    {
        GameCamera camera(Subject);
        HeldKeys key{c.Key};
        camera.Update(1.0);
        EXPECT_TRUE(Near(camera.Transform().Position, c.Expected)) << "key " << c.Key;
    }
}

TEST_F(GameCameraOnWindow, NeverLeavesTheCubeAndStillTurnsAgainstItsFaces)
{
    {
        HeldKeys keys{GLFW_KEY_W, GLFW_KEY_D, GLFW_KEY_SPACE};
        for (int frame = 0; frame < 600; ++frame)
        {
            Camera->Update(1.0 / 30.0);
            ASSERT_TRUE(InsideTheCube(Camera->Transform().Position)) << "frame " << frame;
        }
    }
    EXPECT_EQ(Camera->Transform().Position, glm::vec3(1, 1, 1));
    {
        HeldKeys keys{GLFW_KEY_W, GLFW_KEY_LEFT};
        Camera->Update(1.0);
    }
    EXPECT_EQ(Camera->Transform().Position.y, 1.0f);
    EXPECT_TRUE(Near(Camera->Transform().Direction, glm::vec3(-std::sqrt(0.5f), std::sqrt(0.5f), 0)));

    Core::SharedTransform::Place(Camera->Transform(), Camera->Transform().Position, {0, 1, 0});
    {
        HeldKeys keys{GLFW_KEY_S, GLFW_KEY_A, GLFW_KEY_LEFT_CONTROL};
        for (int frame = 0; frame < 600; ++frame)
        {
            Camera->Update(1.0 / 30.0);
            ASSERT_TRUE(InsideTheCube(Camera->Transform().Position)) << "frame " << frame;
        }
    }
    EXPECT_TRUE(Near(Camera->Transform().Position, glm::vec3(-1, -1, -1)));

    // A pose the game writes outside the cube is brought back at the next frame.
    Core::SharedTransform::Place(Camera->Transform(), {5, -0.5f, -3}, {0, 1, 0});
    Camera->Update(0.0);
    EXPECT_EQ(Camera->Transform().Position, glm::vec3(1, -0.5f, -1));
    EXPECT_EQ(Core::Matrices::Row(Camera->Transform().Matrix, 4), glm::vec4(-1, -0.5f, 1, 1))
        << "the view is of the clamped position";
}

// Apart from its speed and its cube, the game camera turns and looks exactly as the engine's
// flying camera does.
TEST_F(GameCameraOnWindow, TurnsAndLooksLikeTheFlyingCamera)
{
    FlyingCamera flying(Subject);
    EXPECT_EQ(Camera->PitchLimit, flying.PitchLimit);
    const auto both = [&](double seconds)
    {
        flying.Update(seconds);
        Camera->Update(seconds);
        EXPECT_EQ(Camera->Transform().Direction, flying.Transform().Direction);
        EXPECT_EQ(Camera->Transform().Matrix, flying.Transform().Matrix);
    };
    {
        HeldKeys keys{GLFW_KEY_UP, GLFW_KEY_LEFT};
        for (int frame = 0; frame < 200; ++frame)
            both(1.0 / 60.0);
    }
    EXPECT_GE(Camera->Transform().Direction.z, Camera->PitchLimit) << "pitched to the limit";
    {
        MouseMovement movement(glm::vec2(0.3f, 0.2f));
        both(0.1);
    }
    {
        MouseMovement movement(glm::vec2(-0.1f, -0.4f));
        both(0.1);
    }
}

TEST_F(GameCameraOnWindow, ProjectionFollowsTheWindowSizeOnly)
{
    EXPECT_EQ(Camera->Window, Subject.Window);
    EXPECT_TRUE(Near(Camera->Projection(), SeventyFiveDegrees(800.0f / 600.0f)));

    // The fishing state writes its own projection; the next size report replaces it.
    const float s = 1.0f / std::tan(37.5f * 0.017453292f);
    Camera->Projection() =
        Core::Matrices::FromRows({s, 0, 0, 0}, {0, s, 0, 0}, {0, 0, -1.0001f, -1}, {0, 0, -0.10001f, 0});
    glfwSetWindowSize(Window->PlatformWindow().Handle(), 1024, 768);
    ASSERT_TRUE(TestSupport::PollUntil([&] { return Entry(Camera->Projection(), 1, 1) != s; }));
    EXPECT_TRUE(Near(Camera->Projection(), SeventyFiveDegrees(1024.0f / 768.0f)));
    EXPECT_FLOAT_EQ(Entry(Camera->Projection(), 1, 1), s / (4.0f / 3.0f));

    const glm::mat4 before = Camera->Projection();
    Window->OnResize(0, 0);
    Window->OnResize(0, 768);
    EXPECT_EQ(Camera->Projection(), before);

    Camera->Dispose();
    Window->OnResize(1000, 500);
    EXPECT_EQ(Camera->Projection(), before) << "a disposed camera no longer follows the window";
}

// The application's handler, the title camera, the game camera and the active state's update run
// in the order they were added to the renderer's frame.
TEST_F(GameCameraOnWindow, FrameHandlersRunInConstructionOrder)
{
    Camera.reset();
    std::vector<glm::vec2> seen;
    Subject.BeforeRender.Add([&](double) { seen.push_back({-1, -1}); });
    FlyingCamera title(Subject);
    GameCamera game(Subject);
    Subject.BeforeRender.Add(
        [&](double) {
            seen.push_back({title.Transform().Position.y, game.Transform().Position.y});
        });
    Subject.BeforeRender.Add([&](double) { seen.push_back({-2, -2}); });

    HeldKeys forward{GLFW_KEY_W};
    Subject.Start();
    std::this_thread::sleep_for(2ms);
    Frame();
    ASSERT_EQ(seen.size(), 3u);
    EXPECT_EQ(seen[0], glm::vec2(-1, -1));
    EXPECT_GT(seen[1].x, 0.0f);
    EXPECT_GT(seen[1].y, 0.0f);
    EXPECT_FLOAT_EQ(seen[1].x, 4.0f * seen[1].y) << "both moved in this frame, at their own speeds";
    EXPECT_EQ(seen[2], glm::vec2(-2, -2));
}

// While the camera is the listener the sound thread reads its pose: every read must be a pose that
// one update wrote whole.
TEST_F(GameCameraOnWindow, AReaderOnAnotherThreadSeesOnlyWholePoses)
{
    using Pose = std::array<float, 6>;
    const auto poseOf = [](const glm::vec3& position, const glm::vec3& direction)
    { return Pose{position.x, position.y, position.z, direction.x, direction.y, direction.z}; };

    std::set<Pose> written{poseOf(Camera->Transform().Position, Camera->Transform().Direction)};
    std::vector<Pose> read;
    std::atomic<int> reads{0};
    std::atomic<bool> done{false};
    std::thread listener(
        [&]
        {
            while (!done.load())
            {
                const auto pose = Core::SharedTransform::Read(Camera->Transform());
                read.push_back(poseOf(pose.Position, pose.Direction));
                ++reads;
            }
        });
    {
        // Circling inside the cube, so that position and direction change in every frame.
        HeldKeys keys{GLFW_KEY_W, GLFW_KEY_LEFT};
        for (int frame = 0; frame < 2000 || (reads.load() < 20000 && frame < 2000000); ++frame)
        {
            Camera->Update(0.01);
            written.insert(poseOf(Camera->Transform().Position, Camera->Transform().Direction));
        }
    }
    done = true;
    listener.join();
    ASSERT_GE(read.size(), 20000u);
    for (const Pose& pose : read)
        ASSERT_TRUE(written.contains(pose)) << "a read mixed two writes";
}
