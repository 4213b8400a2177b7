/*
 * Tests the game camera on a real window, driving it with held keys and mouse movement while each
 * Update receives the elapsed seconds. The tests cover its speed per axis and confinement to the
 * cube from -1 to 1 on every axis, including a pose written from outside. They check that it turns
 * and builds its view exactly as the engine's flying camera does. They also check that its
 * per-frame handler runs in the order handlers were added to the window's BeforeRender list.
 */
#include "game/game_camera.hpp"

#include "engine/core/matrices.hpp"
#include "engine/core/shared_transform.hpp"
#include "engine/rendering/flying_camera.hpp"
#include "tests/rendering/camera_on_window.hpp"
#include "tests/rendering/shared_camera_tests.hpp"
#include "tests/support/glm_near.hpp"
#include "tests/support/held_input.hpp"

#define GLFW_INCLUDE_NONE
#include <GLFW/glfw3.h>
#include <gtest/gtest.h>

#include <chrono>
#include <thread>
#include <vector>

using namespace std::chrono_literals;
using Core::Rendering::FlyingCamera;
using Game::Vendrask::GameCamera;
using TestSupport::HeldKeys;
using TestSupport::MouseMovement;
using TestSupport::Near;

using GameCameraOnWindow = TestSupport::CameraOnWindow<GameCamera>;

namespace TestSupport
{
// Half a unit across and a quarter up and down.
template <> struct UnitsPerSecond<GameCamera>
{
    // The shared on-window tests read the expected speed from here: 0.5 on x and y, 0.25 on z.
    static glm::vec3 Value() { return {0.5f, 0.5f, 0.25f}; }
};
INSTANTIATE_TYPED_TEST_SUITE_P(GameCamera, CameraOnWindow, GameCamera);
} // namespace TestSupport

namespace
{

// Bounds are inclusive, so a camera resting on a face or corner such as (1, 1, 1) counts as
// inside; (1.0001, 0, 0) does not.
bool InsideTheCube(const glm::vec3& position)
{
    return glm::all(glm::lessThanEqual(glm::abs(position), glm::vec3(1.0f)));
}

} // namespace

TEST_F(GameCameraOnWindow, MovesHalfAUnitPerSecondAcrossAndAQuarterUpAndDown)
{
    EXPECT_EQ(Camera->Speed, glm::vec3(0.5f, 0.5f, 0.25f));
}

TEST_F(GameCameraOnWindow, NeverLeavesTheCubeAndStillTurnsAgainstItsFaces)
{
    {
        HeldKeys keys{GLFW_KEY_W, GLFW_KEY_D, GLFW_KEY_SPACE};
        // 600 frames of 1/30 s is 20 s, or 10 units at half a unit per second, far past the cube;
        // the check each frame catches any overshoot before the clamp.
        for (int frame = 0; frame < 600; ++frame)
        {
            Camera->Update(1.0 / 30.0);
            ASSERT_TRUE(InsideTheCube(Camera->Transform().Position)) << "frame " << frame;
        }
    }
    // Exact equality: the clamp leaves the camera on the corner itself, not merely near it.
    EXPECT_EQ(Camera->Transform().Position, glm::vec3(1, 1, 1));
    {
        HeldKeys keys{GLFW_KEY_W, GLFW_KEY_LEFT};
        // A full second of turning while pushed into the face: y stays pinned at 1 even though the
        // view still turns.
        Camera->Update(1.0);
    }
    EXPECT_EQ(Camera->Transform().Position.y, 1.0f);
    EXPECT_TRUE(Near(Camera->Transform().Direction, glm::vec3(-TestSupport::Root2, TestSupport::Root2, 0)));

    // Resets the view to face +y so that S and A below move away from the corner reached above.
    Core::SharedTransform::Place(Camera->Transform(), Camera->Transform().Position, {0, 1, 0});
    {
        HeldKeys keys{GLFW_KEY_S, GLFW_KEY_A, GLFW_KEY_LEFT_CONTROL};
        for (int frame = 0; frame < 600; ++frame)
        {
            Camera->Update(1.0 / 30.0);
            ASSERT_TRUE(InsideTheCube(Camera->Transform().Position)) << "frame " << frame;
        }
    }
    // Near rather than equal, as this run started from a turned pose.
    EXPECT_TRUE(Near(Camera->Transform().Position, glm::vec3(-1, -1, -1)));

    // A pose the game writes outside the cube is brought back at the next frame.
    Core::SharedTransform::Place(Camera->Transform(), {5, -0.5f, -3}, {0, 1, 0});
    // Zero elapsed time means no movement, so only the clamp acts: (5, -0.5, -3) becomes (1, -0.5,
    // -1).
    Camera->Update(0.0);
    EXPECT_EQ(Camera->Transform().Position, glm::vec3(1, -0.5f, -1));
    // The view matrix is checked too, so the clamp must happen before the view is rebuilt for this
    // frame.
    EXPECT_EQ(Core::Matrices::Row(Camera->Transform().Matrix, 4), glm::vec4(-1, -0.5f, 1, 1))
        << "the view is of the clamped position";
}

// Apart from its speed and its cube, the game camera turns and looks exactly as the engine's
// flying camera does.
TEST_F(GameCameraOnWindow, TurnsAndLooksLikeTheFlyingCamera)
{
    // A flying camera on the same window receives the same held keys and mouse movement.
    FlyingCamera flying(Subject);
    EXPECT_EQ(Camera->PitchLimit, flying.PitchLimit);
    // Both cameras step by the same time, and their direction and matrix must match bit for bit.
    const auto both = [&](double seconds)
    {
        flying.Update(seconds);
        Camera->Update(seconds);
        EXPECT_EQ(Camera->Transform().Direction, flying.Transform().Direction);
        EXPECT_EQ(Camera->Transform().Matrix, flying.Transform().Matrix);
    };
    {
        // 200 frames of 1/60 s holding Up, enough to pitch into the limit so that the clamped
        // pitch is compared as well.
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

// The application's handler, the title camera, the game camera and the active state's update run
// in the order they were added to the renderer's frame.
TEST_F(GameCameraOnWindow, FrameHandlersRunInConstructionOrder)
{
    // Drops the fixture's camera so that only the cameras made below move.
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
    // A short sleep gives the first frame a nonzero elapsed time, so both cameras actually move.
    std::this_thread::sleep_for(2ms);
    Frame();
    ASSERT_EQ(seen.size(), 3u);
    EXPECT_EQ(seen[0], glm::vec2(-1, -1));
    EXPECT_GT(seen[1].x, 0.0f);
    EXPECT_GT(seen[1].y, 0.0f);
    // The ratio is independent of the frame time: both moved for the same seconds, with the flying
    // camera's speed four times the game camera's.
    EXPECT_FLOAT_EQ(seen[1].x, 4.0f * seen[1].y) << "both moved in this frame, at their own speeds";
    EXPECT_EQ(seen[2], glm::vec2(-2, -2));
}
