#pragma once

// What the flying camera and the game camera do alike: they move at their own speed, turn, tilt and
// look the same way, follow the frame and the window's size, and publish whole poses. Each camera's
// test file instantiates these for its type and keeps what is its own.

#include "camera_on_window.hpp"
#include "engine/core/matrices.hpp"
#include "engine/core/shared_transform.hpp"
#include "tests/support/glm_near.hpp"
#include "tests/support/held_input.hpp"

#define GLFW_INCLUDE_NONE
#include <GLFW/glfw3.h>
#include <gtest/gtest.h>

#include <array>
#include <atomic>
#include <chrono>
#include <cmath>
#include <set>
#include <thread>
#include <vector>

namespace TestSupport
{

TYPED_TEST_SUITE_P(CameraOnWindow);

TYPED_TEST_P(CameraOnWindow, StartsAtTheOriginWithTheWindowsProjection)
{
    auto& camera = *this->Camera;
    EXPECT_EQ(camera.Window, this->Subject.Window);
    EXPECT_TRUE(Near(camera.Projection(), SeventyFiveDegrees(800.0f / 600.0f)));
    this->ExpectAspect(800.0f / 600.0f);
    EXPECT_FLOAT_EQ(camera.PitchLimit, 0.9961947f);
    EXPECT_EQ(camera.Transform().Position, glm::vec3(0, 0, 0));
    EXPECT_EQ(camera.Transform().Direction, glm::vec3(0, 1, 0));
}

TYPED_TEST_P(CameraOnWindow, HeldKeysMoveAtTheCamerasSpeedAlongTheView)
{
    struct Case
    {
        std::vector<int> Keys;
        glm::vec3 Direction;
        float Seconds;
        // The way moved, before the camera's units per second along each world axis scale it.
        glm::vec3 Travel;
    };
    const glm::vec3 north{0, 1, 0};
    const glm::vec3 east{1, 0, 0};
    const std::vector<Case> cases{
        {{GLFW_KEY_W}, north, 1.0f, {0, 1, 0}},
        {{GLFW_KEY_S}, north, 1.0f, {0, -1, 0}},
        {{GLFW_KEY_A}, north, 0.5f, {-0.5f, 0, 0}},
        {{GLFW_KEY_D}, north, 0.5f, {0.5f, 0, 0}},
        {{GLFW_KEY_SPACE}, north, 0.5f, {0, 0, 0.5f}},
        {{GLFW_KEY_LEFT_CONTROL}, north, 0.25f, {0, 0, -0.25f}},
        // Facing +X, forward is +X and right is -Y.
        {{GLFW_KEY_W}, east, 1.0f, {1, 0, 0}},
        {{GLFW_KEY_D}, east, 1.0f, {0, -1, 0}},
        // Looking up, W climbs along the view while Space climbs straight up.
        {{GLFW_KEY_W}, glm::vec3(0, Root2, Root2), 1.0f, {0, Root2, Root2}},
        {{GLFW_KEY_W, GLFW_KEY_S}, north, 1.0f, {0, 0, 0}},
        {{GLFW_KEY_A, GLFW_KEY_D}, north, 1.0f, {0, 0, 0}},
        {{GLFW_KEY_SPACE, GLFW_KEY_LEFT_CONTROL}, north, 1.0f, {0, 0, 0}},
    };
    for (const Case& c : cases)
    {
        TypeParam camera(this->Subject);
        Core::SharedTransform::Place(camera.Transform(), {0, 0, 0}, c.Direction);
        HeldKeys keys(c.Keys);
        camera.Update(c.Seconds);
        EXPECT_TRUE(Near(camera.Transform().Position, UnitsPerSecond<TypeParam>::Value() * c.Travel))
            << "case " << &c - cases.data();
        EXPECT_TRUE(Near(camera.Transform().Direction, c.Direction)) << "moving never turns";
    }
}

TYPED_TEST_P(CameraOnWindow, FollowsTheRenderersFrameWithItsFrameTime)
{
    // Other tests' windows on the shared display may move the pointer between frames: a handler
    // ahead of the camera's stills the frame's mouse sample, so that only keys and time count.
    this->Camera.reset();
    this->Subject.BeforeRender.Add([](double)
                                   { Core::Input::InputMouseController::Deltas.Push(glm::vec2(0.0f)); });
    this->Camera = std::make_unique<TypeParam>(this->Subject);
    double seconds = 0.0;
    this->Subject.BeforeRender.Add([&](double frame) { seconds += frame; });
    HeldKeys forward{GLFW_KEY_W};
    this->Subject.Start();
    for (int frame = 0; frame < 5; ++frame)
    {
        std::this_thread::sleep_for(std::chrono::milliseconds(2));
        this->Frame();
    }
    ASSERT_GT(seconds, 0.0);
    const float travelled = UnitsPerSecond<TypeParam>::Value().y * static_cast<float>(seconds);
    EXPECT_TRUE(Near(this->Camera->Transform().Position, glm::vec3(0, travelled, 0), 1e-4f));
}

TYPED_TEST_P(CameraOnWindow, ArrowKeysTurnFortyFiveDegreesPerSecond)
{
    struct Case
    {
        std::vector<int> Keys;
        glm::vec3 Expected;
    };
    const std::vector<Case> cases{
        {{GLFW_KEY_LEFT}, {-Root2, Root2, 0}},        {{GLFW_KEY_RIGHT}, {Root2, Root2, 0}},
        {{GLFW_KEY_UP}, {0, Root2, Root2}},           {{GLFW_KEY_DOWN}, {0, Root2, -Root2}},
        {{GLFW_KEY_LEFT, GLFW_KEY_RIGHT}, {0, 1, 0}}, {{GLFW_KEY_UP, GLFW_KEY_DOWN}, {0, 1, 0}},
    };
    for (const Case& c : cases)
    {
        TypeParam camera(this->Subject);
        HeldKeys keys(c.Keys);
        camera.Update(1.0);
        EXPECT_TRUE(Near(camera.Transform().Direction, c.Expected, 2e-6f)) << "case " << &c - cases.data();
        EXPECT_EQ(camera.Transform().Position, glm::vec3(0, 0, 0));
    }
}

TYPED_TEST_P(CameraOnWindow, PitchingStopsAboutEightyFiveDegreesFromTheHorizon)
{
    auto& camera = *this->Camera;
    constexpr float step = 1.0f / 60.0f;
    const float stepDegrees = 45.0f * step;
    {
        HeldKeys up{GLFW_KEY_UP};
        this->Hold(4.0f, 240);
    }
    const float top = Elevation(camera.Transform().Direction);
    EXPECT_GE(camera.Transform().Direction.z, camera.PitchLimit);
    EXPECT_LE(top, 85.0f + stepDegrees + 1e-3f) << "at most one step past the limit";
    {
        HeldKeys down{GLFW_KEY_DOWN};
        this->Hold(0.5f, 30);
    }
    EXPECT_NEAR(Elevation(camera.Transform().Direction), top - 22.5f, 1e-2f) << "lowering is never held";
    {
        HeldKeys down{GLFW_KEY_DOWN};
        this->Hold(4.0f, 240);
    }
    EXPECT_LE(camera.Transform().Direction.z, -camera.PitchLimit);
    EXPECT_GE(Elevation(camera.Transform().Direction), -85.0f - stepDegrees - 1e-3f);
}

TYPED_TEST_P(CameraOnWindow, MouseMovementTurnsByItsExtentInRadians)
{
    struct Case
    {
        glm::vec2 Delta;
        glm::vec3 Expected;
    };
    const float c25 = std::cos(0.25f), s25 = std::sin(0.25f), c1 = std::cos(0.1f), s1 = std::sin(0.1f);
    const std::vector<Case> cases{
        // Moving the mouse left (positive x) turns left, towards -X.
        {{0.25f, 0}, {-s25, c25, 0}},
        {{-0.25f, 0}, {s25, c25, 0}},
        // Moving it up (positive y) tilts the view up.
        {{0, 0.1f}, {0, c1, s1}},
        {{0, -0.1f}, {0, c1, -s1}},
        // First the turn about world Z, then the tilt about the right axis of the frame's start.
        {{0.25f, 0.1f}, {-s25, c25 * c1, c25 * s1}},
        {{0, 0}, {0, 1, 0}},
        // Too short to count as a movement.
        {{1e-30f, 0}, {0, 1, 0}},
    };
    for (const Case& c : cases)
    {
        TypeParam camera(this->Subject);
        MouseMovement movement(c.Delta);
        camera.Update(0.5);
        EXPECT_TRUE(Near(camera.Transform().Direction, c.Expected, 2e-6f)) << "case " << &c - cases.data();
    }
}

TYPED_TEST_P(CameraOnWindow, MouseTiltStopsAtThePitchLimitButStillTurns)
{
    auto& camera = *this->Camera;
    const glm::vec3 nearlyUp = glm::normalize(glm::vec3(0, 0.05f, 1));
    const glm::vec3 nearlyDown = glm::normalize(glm::vec3(0, 0.05f, -1));
    {
        this->Place({0, 0, 0}, nearlyUp);
        MouseMovement further(glm::vec2(0, 0.1f));
        camera.Update(0.0);
        EXPECT_TRUE(Near(camera.Transform().Direction, nearlyUp));
    }
    {
        this->Place({0, 0, 0}, nearlyUp);
        MouseMovement back(glm::vec2(0, -0.1f));
        camera.Update(0.0);
        EXPECT_LT(camera.Transform().Direction.z, nearlyUp.z);
    }
    {
        this->Place({0, 0, 0}, nearlyDown);
        MouseMovement further(glm::vec2(0.5f, -0.1f));
        camera.Update(0.0);
        const glm::vec3 direction = camera.Transform().Direction;
        EXPECT_FLOAT_EQ(direction.z, nearlyDown.z) << "no tilt";
        EXPECT_LT(direction.x, -0.01f) << "but the turn";
    }
}

TYPED_TEST_P(CameraOnWindow, LookingStraightDownOrUpKeepsAFixedRightAxis)
{
    using Core::Matrices::Entry;
    struct Case
    {
        glm::vec3 Direction;
        glm::vec3 Right;
    };
    const std::vector<Case> cases{
        {{0, 0.02f, -1}, {1, 0, 0}},
        {{0, 0.02f, 1}, {-1, 0, 0}},
        {{0, 0, -1}, {1, 0, 0}},
    };
    for (const Case& c : cases)
    {
        this->Place({0, 0, 0}, c.Direction);
        this->Camera->Update(0.0);
        const glm::mat4& view = this->Camera->Transform().Matrix;
        const glm::vec3 right{Entry(view, 1, 1), Entry(view, 2, 1), Entry(view, 3, 1)};
        EXPECT_EQ(right, c.Right) << "case " << &c - cases.data();
        for (int row = 1; row <= 4; ++row)
            for (int column = 1; column <= 4; ++column)
                EXPECT_TRUE(std::isfinite(Entry(view, row, column)));
    }
}

TYPED_TEST_P(CameraOnWindow, ResizeGivesTheSeventyFiveDegreeProjectionAndZeroSizeIsIgnored)
{
    auto& camera = *this->Camera;
    auto& window = *this->Window;
    // A projection the game wrote itself: the next size report replaces it.
    const glm::mat4 written = SeventyFiveDegrees(1.0f);
    camera.Projection() = written;
    glfwSetWindowSize(window.PlatformWindow().Handle(), 1024, 768);
    ASSERT_TRUE(PollUntil([&] { return camera.Projection() != written; }));
    EXPECT_TRUE(Near(camera.Projection(), SeventyFiveDegrees(1024.0f / 768.0f)));
    this->ExpectAspect(1024.0f / 768.0f);

    window.OnResize(1000, 500);
    const glm::mat4 wide = camera.Projection();
    EXPECT_TRUE(Near(wide, SeventyFiveDegrees(2.0f)));
    this->ExpectAspect(2.0f);

    // A minimised window reports no size.
    for (const glm::ivec2 size : {glm::ivec2(0, 0), glm::ivec2(0, 600), glm::ivec2(800, 0)})
    {
        window.OnResize(size.x, size.y);
        EXPECT_EQ(camera.Projection(), wide);
        this->ExpectAspect(2.0f);
    }
}

TYPED_TEST_P(CameraOnWindow, DisposeStopsFollowingTheWindowSizeButNotTheFrame)
{
    auto& camera = *this->Camera;
    const glm::mat4 before = camera.Projection();
    camera.Dispose();
    this->Window->OnResize(1000, 500);
    EXPECT_EQ(camera.Projection(), before);
    this->ExpectAspect(800.0f / 600.0f);

    HeldKeys forward{GLFW_KEY_W};
    this->Subject.Start();
    std::this_thread::sleep_for(std::chrono::milliseconds(2));
    this->Frame();
    EXPECT_GT(camera.Transform().Position.y, 0.0f);
}

// While the camera is the listener the sound thread reads its pose: every read must be a pose that
// one update wrote whole.
TYPED_TEST_P(CameraOnWindow, AReaderOnAnotherThreadSeesOnlyWholePoses)
{
    auto& camera = *this->Camera;
    using Pose = std::array<float, 6>;
    const auto poseOf = [](const glm::vec3& position, const glm::vec3& direction)
    { return Pose{position.x, position.y, position.z, direction.x, direction.y, direction.z}; };

    std::set<Pose> written{poseOf(camera.Transform().Position, camera.Transform().Direction)};
    std::vector<Pose> read;
    std::atomic<int> reads{0};
    std::atomic<bool> done{false};
    std::thread listener(
        [&]
        {
            while (!done.load())
            {
                const auto pose = Core::SharedTransform::Read(camera.Transform());
                read.push_back(poseOf(pose.Position, pose.Direction));
                ++reads;
            }
        });
    {
        // Circling, so that position and direction change in every frame on a small circle.
        HeldKeys keys{GLFW_KEY_W, GLFW_KEY_LEFT};
        // Until the reader has seen plenty of frames, whatever the speed of either thread.
        for (int frame = 0; frame < 2000 || (reads.load() < 20000 && frame < 2000000); ++frame)
        {
            camera.Update(0.01);
            written.insert(poseOf(camera.Transform().Position, camera.Transform().Direction));
        }
    }
    done = true;
    listener.join();
    ASSERT_GE(read.size(), 20000u);
    for (const Pose& pose : read)
        ASSERT_TRUE(written.contains(pose)) << "a read mixed two writes";
}

REGISTER_TYPED_TEST_SUITE_P(
    CameraOnWindow, StartsAtTheOriginWithTheWindowsProjection, HeldKeysMoveAtTheCamerasSpeedAlongTheView,
    FollowsTheRenderersFrameWithItsFrameTime, ArrowKeysTurnFortyFiveDegreesPerSecond,
    PitchingStopsAboutEightyFiveDegreesFromTheHorizon, MouseMovementTurnsByItsExtentInRadians,
    MouseTiltStopsAtThePitchLimitButStillTurns, LookingStraightDownOrUpKeepsAFixedRightAxis,
    ResizeGivesTheSeventyFiveDegreeProjectionAndZeroSizeIsIgnored,
    DisposeStopsFollowingTheWindowSizeButNotTheFrame, AReaderOnAnotherThreadSeesOnlyWholePoses);

} // namespace TestSupport
