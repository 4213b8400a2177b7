#include "renderer_fixture.hpp"

#include "engine/core/matrices.hpp"
#include "engine/core/shared_transform.hpp"
#include "engine/rendering/flying_camera.hpp"
#include "tests/support/glm_near.hpp"
#include "tests/support/held_input.hpp"

#define GLFW_INCLUDE_NONE
#include <GLFW/glfw3.h>
#include <gtest/gtest.h>

#include <array>
#include <atomic>
#include <cmath>
#include <limits>
#include <memory>
#include <set>
#include <string>
#include <thread>
#include <vector>

using namespace std::chrono_literals;
using Core::Matrices::Entry;
using Core::Matrices::TransformPoint;
using Core::Rendering::FlyingCamera;
using Core::Rendering::Renderer;
using TestSupport::HeldKeys;
using TestSupport::MouseMovement;
using TestSupport::Near;

namespace
{

const float Root2 = std::sqrt(0.5f);

// The 75-degree, near 0.1, far 100 projection at the given aspect.
glm::mat4 SeventyFiveDegrees(float aspect)
{
    const float s = 1.0f / std::tan(37.5f * 0.017453292f);
    return Core::Matrices::FromRows({s / aspect, 0, 0, 0}, {0, s, 0, 0}, {0, 0, -1.001001f, -1},
                                    {0, 0, -0.1001001f, 0});
}

float Elevation(const glm::vec3& direction)
{
    return std::asin(glm::normalize(direction).z) / 0.017453292f;
}

class FlyingCameraOnWindow : public TestSupport::RendererWithWindow
{
  protected:
    void SetUp() override
    {
        RendererWithWindow::SetUp();
        // Input's first sample is the jump from nowhere to the cursor, which a frame's sample
        // replaces; these tests update the camera without frames.
        Core::Input::InputMouseController::Deltas.Push(glm::vec2(0.0f));
        Camera = std::make_unique<FlyingCamera>(Subject);
    }

    void Place(const glm::vec3& position, const glm::vec3& direction)
    {
        Core::SharedTransform::Place(Camera->Transform(), position, direction);
    }

    // Updates in equal steps adding up to the given time, as frames would.
    void Hold(float seconds, int steps = 1)
    {
        for (int step = 0; step < steps; ++step)
            Camera->Update(seconds / static_cast<float>(steps));
    }

    std::unique_ptr<FlyingCamera> Camera;
};

} // namespace

TEST_F(FlyingCameraOnWindow, StartsAtTheOriginWithTheWindowsProjection)
{
    EXPECT_EQ(Camera->Window, Subject.Window);
    EXPECT_FLOAT_EQ(Camera->Aspect, 800.0f / 600.0f);
    EXPECT_TRUE(Near(Camera->Projection(), SeventyFiveDegrees(800.0f / 600.0f)));
    EXPECT_FLOAT_EQ(Camera->PitchLimit, 0.9961947f);
    EXPECT_EQ(Camera->Speed, glm::vec3(2, 2, 2));
    EXPECT_FALSE(Camera->InputLocked);
    EXPECT_EQ(Camera->Transform().Position, glm::vec3(0, 0, 0));
    EXPECT_EQ(Camera->Transform().Direction, glm::vec3(0, 1, 0));
}

TEST_F(FlyingCameraOnWindow, HeldKeysMoveTwoUnitsPerSecondAlongTheView)
{
    struct Case
    {
        std::vector<int> Keys;
        glm::vec3 Direction;
        float Seconds;
        glm::vec3 Expected;
    };
    const glm::vec3 north{0, 1, 0};
    const glm::vec3 east{1, 0, 0};
    const std::vector<Case> cases{
        {{GLFW_KEY_W}, north, 1.0f, {0, 2, 0}},
        {{GLFW_KEY_S}, north, 1.0f, {0, -2, 0}},
        {{GLFW_KEY_A}, north, 0.5f, {-1, 0, 0}},
        {{GLFW_KEY_D}, north, 0.5f, {1, 0, 0}},
        {{GLFW_KEY_SPACE}, north, 0.5f, {0, 0, 1}},
        {{GLFW_KEY_LEFT_CONTROL}, north, 0.25f, {0, 0, -0.5f}},
        // Facing +X, forward is +X and right is -Y.
        {{GLFW_KEY_W}, east, 1.0f, {2, 0, 0}},
        {{GLFW_KEY_D}, east, 1.0f, {0, -2, 0}},
        // Looking up, W climbs along the view while Space climbs straight up.
        {{GLFW_KEY_W}, glm::vec3(0, Root2, Root2), 1.0f, {0, 2 * Root2, 2 * Root2}},
        {{GLFW_KEY_W, GLFW_KEY_S}, north, 1.0f, {0, 0, 0}},
        {{GLFW_KEY_A, GLFW_KEY_D}, north, 1.0f, {0, 0, 0}},
        {{GLFW_KEY_SPACE, GLFW_KEY_LEFT_CONTROL}, north, 1.0f, {0, 0, 0}},
    };
    for (const Case& c : cases)
    {
        FlyingCamera camera(Subject);
        Core::SharedTransform::Place(camera.Transform(), {0, 0, 0}, c.Direction);
        HeldKeys keys(c.Keys);
        camera.Update(c.Seconds);
        EXPECT_TRUE(Near(camera.Transform().Position, c.Expected)) << "case " << &c - cases.data();
        EXPECT_TRUE(Near(camera.Transform().Direction, c.Direction)) << "moving never turns";
    }
}

TEST_F(FlyingCameraOnWindow, FollowsTheRenderersFrameWithItsFrameTime)
{
    double seconds = 0.0;
    Subject.BeforeRender.Add([&](double frame) { seconds += frame; });
    HeldKeys forward{GLFW_KEY_W};
    Subject.Start();
    for (int frame = 0; frame < 5; ++frame)
    {
        std::this_thread::sleep_for(2ms);
        Frame();
    }
    ASSERT_GT(seconds, 0.0);
    EXPECT_TRUE(Near(Camera->Transform().Position, glm::vec3(0, 2 * seconds, 0), 1e-4f));
}

TEST_F(FlyingCameraOnWindow, ArrowKeysTurnFortyFiveDegreesPerSecond)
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
        FlyingCamera camera(Subject);
        HeldKeys keys(c.Keys);
        camera.Update(1.0);
        EXPECT_TRUE(Near(camera.Transform().Direction, c.Expected, 2e-6f)) << "case " << &c - cases.data();
        EXPECT_EQ(camera.Transform().Position, glm::vec3(0, 0, 0));
    }
}

TEST_F(FlyingCameraOnWindow, PitchingStopsAboutEightyFiveDegreesFromTheHorizon)
{
    constexpr float step = 1.0f / 60.0f;
    const float stepDegrees = 45.0f * step;
    {
        HeldKeys up{GLFW_KEY_UP};
        Hold(4.0f, 240);
    }
    const float top = Elevation(Camera->Transform().Direction);
    EXPECT_GE(Camera->Transform().Direction.z, Camera->PitchLimit);
    EXPECT_LE(top, 85.0f + stepDegrees + 1e-3f) << "at most one step past the limit";
    {
        HeldKeys down{GLFW_KEY_DOWN};
        Hold(0.5f, 30);
    }
    EXPECT_NEAR(Elevation(Camera->Transform().Direction), top - 22.5f, 1e-2f) << "lowering is never held";
    {
        HeldKeys down{GLFW_KEY_DOWN};
        Hold(4.0f, 240);
    }
    EXPECT_LE(Camera->Transform().Direction.z, -Camera->PitchLimit);
    EXPECT_GE(Elevation(Camera->Transform().Direction), -85.0f - stepDegrees - 1e-3f);
}

TEST_F(FlyingCameraOnWindow, MouseMovementTurnsByItsExtentInRadians)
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
        FlyingCamera camera(Subject);
        MouseMovement movement(c.Delta);
        camera.Update(0.5);
        EXPECT_TRUE(Near(camera.Transform().Direction, c.Expected, 2e-6f)) << "case " << &c - cases.data();
    }
}

TEST_F(FlyingCameraOnWindow, MouseTiltStopsAtThePitchLimitButStillTurns)
{
    const glm::vec3 nearlyUp = glm::normalize(glm::vec3(0, 0.05f, 1));
    const glm::vec3 nearlyDown = glm::normalize(glm::vec3(0, 0.05f, -1));
    {
        Place({0, 0, 0}, nearlyUp);
        MouseMovement further(glm::vec2(0, 0.1f));
        Camera->Update(0.0);
        EXPECT_TRUE(Near(Camera->Transform().Direction, nearlyUp));
    }
    {
        Place({0, 0, 0}, nearlyUp);
        MouseMovement back(glm::vec2(0, -0.1f));
        Camera->Update(0.0);
        EXPECT_LT(Camera->Transform().Direction.z, nearlyUp.z);
    }
    {
        Place({0, 0, 0}, nearlyDown);
        MouseMovement further(glm::vec2(0.5f, -0.1f));
        Camera->Update(0.0);
        const glm::vec3 direction = Camera->Transform().Direction;
        EXPECT_FLOAT_EQ(direction.z, nearlyDown.z) << "no tilt";
        EXPECT_LT(direction.x, -0.01f) << "but the turn";
    }
}

TEST_F(FlyingCameraOnWindow, LockedInputIgnoresKeysAndMouseAndShowsThePlacedPose)
{
    Camera->InputLocked = true;
    HeldKeys keys{GLFW_KEY_W, GLFW_KEY_D, GLFW_KEY_LEFT, GLFW_KEY_UP};
    MouseMovement movement(glm::vec2(0.3f, 0.2f));
    const glm::vec3 position{1, 2, 3};
    Place(position, {1, 1, 0});
    Camera->Update(1.0);

    EXPECT_EQ(Camera->Transform().Position, position);
    EXPECT_TRUE(Near(Camera->Transform().Direction, glm::vec3(Root2, Root2, 0)));
    // Facing north-east: right is south-east, up is world Z. View space is x right, y back, z up.
    const glm::mat4& view = Camera->Transform().Matrix;
    EXPECT_TRUE(Near(TransformPoint(view, position), glm::vec4(0, 0, 0, 1)));
    EXPECT_TRUE(Near(TransformPoint(view, position + glm::vec3(Root2, -Root2, 0)), glm::vec4(1, 0, 0, 1)));
    EXPECT_TRUE(Near(TransformPoint(view, position + glm::vec3(Root2, Root2, 0)), glm::vec4(0, -1, 0, 1)));
    EXPECT_TRUE(Near(TransformPoint(view, position + glm::vec3(0, 0, 2)), glm::vec4(0, 0, 2, 1)));
}

TEST_F(FlyingCameraOnWindow, LookingStraightDownOrUpKeepsAFixedRightAxis)
{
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
        Place({0, 0, 0}, c.Direction);
        Camera->Update(0.0);
        const glm::mat4& view = Camera->Transform().Matrix;
        const glm::vec3 right{Entry(view, 1, 1), Entry(view, 2, 1), Entry(view, 3, 1)};
        EXPECT_EQ(right, c.Right) << "case " << &c - cases.data();
        for (int row = 1; row <= 4; ++row)
            for (int column = 1; column <= 4; ++column)
                EXPECT_TRUE(std::isfinite(Entry(view, row, column)));
    }
}

TEST_F(FlyingCameraOnWindow, WithPerspectiveGivesTheTitlesProjection)
{
    FlyingCamera& chained = Camera->WithPerspective(45, 0.1f, 200);
    EXPECT_EQ(&chained, Camera.get());
    const float s = 1.0f / std::tan(22.5f * 0.017453292f);
    EXPECT_TRUE(Near(Camera->Projection(),
                     Core::Matrices::FromRows({s / (4.0f / 3.0f), 0, 0, 0}, {0, s, 0, 0},
                                              {0, 0, -1.0005003f, -1}, {0, 0, -0.10005003f, 0})));
    EXPECT_NEAR(s, 2.4142135f, 1e-6f);

    Camera->WithPerspective(60, 0.5f, std::numeric_limits<float>::infinity());
    EXPECT_EQ(Entry(Camera->Projection(), 3, 3), -1.0f);
    EXPECT_EQ(Entry(Camera->Projection(), 4, 3), -0.5f);
    EXPECT_EQ(Entry(Camera->Projection(), 3, 4), -1.0f);
}

TEST_F(FlyingCameraOnWindow, WithPerspectiveRefusesArgumentsOutOfRangeAndKeepsTheProjection)
{
    struct Case
    {
        float FieldOfView;
        float Near;
        float Far;
        std::string Named;
    };
    const float nan = std::numeric_limits<float>::quiet_NaN();
    const std::vector<Case> cases{
        {0, 0.1f, 100, "fieldOfView"},       {-10, 0.1f, 100, "fieldOfView"},
        {180, 0.1f, 100, "fieldOfView"},     {nan, 0.1f, 100, "fieldOfView"},
        {75, 0, 100, "nearPlaneDistance"},   {75, -1, 100, "nearPlaneDistance"},
        {75, nan, 100, "nearPlaneDistance"}, {75, 0.1f, 0, "farPlaneDistance"},
        {75, 0.1f, -5, "farPlaneDistance"},  {75, 0.1f, nan, "farPlaneDistance"},
        {75, 10, 1, "nearPlaneDistance"},    {75, 1, 1, "nearPlaneDistance"},
    };
    Camera->WithPerspective(45, 0.1f, 200);
    const glm::mat4 before = Camera->Projection();
    for (const Case& c : cases)
    {
        try
        {
            Camera->WithPerspective(c.FieldOfView, c.Near, c.Far);
            ADD_FAILURE() << "accepted case " << &c - cases.data();
        }
        catch (const std::out_of_range& error)
        {
            EXPECT_NE(std::string(error.what()).find(c.Named), std::string::npos)
                << error.what() << " for case " << &c - cases.data();
        }
        EXPECT_EQ(Camera->Projection(), before);
    }
}

TEST_F(FlyingCameraOnWindow, ResizeGivesTheSeventyFiveDegreeProjectionAndZeroSizeIsIgnored)
{
    Camera->WithPerspective(45, 0.1f, 200);
    glfwSetWindowSize(Window->PlatformWindow().Handle(), 1024, 768);
    ASSERT_TRUE(TestSupport::PollUntil([&] { return Entry(Camera->Projection(), 3, 3) < -1.0008f; }));
    EXPECT_FLOAT_EQ(Camera->Aspect, 1024.0f / 768.0f);
    EXPECT_TRUE(Near(Camera->Projection(), SeventyFiveDegrees(1024.0f / 768.0f)));

    Window->OnResize(1000, 500);
    EXPECT_FLOAT_EQ(Camera->Aspect, 2.0f);
    const glm::mat4 wide = Camera->Projection();
    EXPECT_TRUE(Near(wide, SeventyFiveDegrees(2.0f)));

    // A minimised window reports no size.
    for (const glm::ivec2 size : {glm::ivec2(0, 0), glm::ivec2(0, 600), glm::ivec2(800, 0)})
    {
        Window->OnResize(size.x, size.y);
        EXPECT_FLOAT_EQ(Camera->Aspect, 2.0f);
        EXPECT_EQ(Camera->Projection(), wide);
    }
}

TEST_F(FlyingCameraOnWindow, DisposeStopsFollowingTheWindowSizeButNotTheFrame)
{
    Camera->Dispose();
    Window->OnResize(1000, 500);
    EXPECT_FLOAT_EQ(Camera->Aspect, 800.0f / 600.0f);

    HeldKeys forward{GLFW_KEY_W};
    Subject.Start();
    std::this_thread::sleep_for(2ms);
    Frame();
    EXPECT_GT(Camera->Transform().Position.y, 0.0f);
}

TEST(FlyingCameraBeforeTheWindow, HasNoProjectionUntilTheWindowOrAPerspectiveAtFourThirds)
{
    Renderer renderer;
    FlyingCamera camera(renderer);
    // A camera gone before the window comes must not be configured by it.
    std::make_unique<FlyingCamera>(renderer).reset();
    EXPECT_EQ(camera.Aspect, 0.0f);
    EXPECT_EQ(camera.Projection(), glm::mat4(0.0f));
    EXPECT_EQ(camera.Window, nullptr);

    camera.WithPerspective(75, 0.1f, 100);
    EXPECT_FLOAT_EQ(camera.Aspect, 4.0f / 3.0f);
    EXPECT_TRUE(Near(camera.Projection(), SeventyFiveDegrees(4.0f / 3.0f)));

    const auto window = renderer.CreateWindow();
    EXPECT_EQ(camera.Window, window);
    window->OnResize(1000, 500);
    EXPECT_FLOAT_EQ(camera.Aspect, 2.0f);
}

// While the camera is the listener the sound thread reads its pose: every read must be a pose that
// one update wrote whole.
TEST_F(FlyingCameraOnWindow, AReaderOnAnotherThreadSeesOnlyWholePoses)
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
        HeldKeys keys{GLFW_KEY_W, GLFW_KEY_SPACE, GLFW_KEY_LEFT};
        // Until the reader has seen plenty of frames, whatever the speed of either thread.
        for (int frame = 0; frame < 2000 || (reads.load() < 20000 && frame < 2000000); ++frame)
        {
            Camera->Update(0.001);
            written.insert(poseOf(Camera->Transform().Position, Camera->Transform().Direction));
        }
    }
    done = true;
    listener.join();
    ASSERT_GE(read.size(), 20000u);
    for (const Pose& pose : read)
        ASSERT_TRUE(written.contains(pose)) << "a read mixed two writes";
}
