/*
 * Tests the flying camera on a window. They cover its default speed and unlocked input, and check
 * that locked input keeps the placed pose and its view matrix. They check the chainable
 * WithPerspective projection, its argument checks and that it leaves the projection untouched when
 * it refuses. They also check how the camera behaves when it is made before any window exists. The
 * shared camera-on-window suite also runs here, with the camera's expected speed supplied through
 * the UnitsPerSecond trait.
 */
#include "camera_on_window.hpp"
#include "engine/core/matrices.hpp"
#include "engine/rendering/flying_camera.hpp"
#include "shared_camera_tests.hpp"
#include "tests/support/glm_near.hpp"
#include "tests/support/held_input.hpp"

#define GLFW_INCLUDE_NONE
#include <GLFW/glfw3.h>
#include <gtest/gtest.h>

#include <limits>
#include <memory>
#include <stdexcept>
#include <string>
#include <vector>

using Core::Matrices::Entry;
using Core::Matrices::TransformPoint;
using Core::Rendering::FlyingCamera;
using Core::Rendering::Renderer;
using TestSupport::HeldKeys;
using TestSupport::MouseMovement;
using TestSupport::Near;
using TestSupport::Root2;
using TestSupport::SeventyFiveDegrees;

using FlyingCameraOnWindow = TestSupport::CameraOnWindow<FlyingCamera>;

namespace TestSupport
{
// Gives the shared window tests the speed the flying camera is expected to move at, which matches
// the default checked in the first test below.
template <> struct UnitsPerSecond<FlyingCamera>
{
    static glm::vec3 Value() { return {2, 2, 2}; }
};
INSTANTIATE_TYPED_TEST_SUITE_P(FlyingCamera, CameraOnWindow, FlyingCamera);
} // namespace TestSupport

TEST_F(FlyingCameraOnWindow, FliesTwoUnitsPerSecondWithItsInputFree)
{
    EXPECT_EQ(Camera->Speed, glm::vec3(2, 2, 2));
    EXPECT_FALSE(Camera->InputLocked);
}

TEST_F(FlyingCameraOnWindow, LockedInputIgnoresKeysAndMouseAndShowsThePlacedPose)
{
    // Locking before Update means the held keys and mouse movement set up below are not applied,
    // so the transform stays exactly where Place put it.
    Camera->InputLocked = true;
    HeldKeys keys{GLFW_KEY_W, GLFW_KEY_D, GLFW_KEY_LEFT, GLFW_KEY_UP};
    MouseMovement movement(glm::vec2(0.3f, 0.2f));
    const glm::vec3 position{1, 2, 3};
    Place(position, {1, 1, 0});
    Camera->Update(1.0);

    EXPECT_EQ(Camera->Transform().Position, position);
    // The placed direction {1,1,0} comes back scaled to unit length.
    EXPECT_TRUE(Near(Camera->Transform().Direction, glm::vec3(Root2, Root2, 0)));
    // Facing north-east: right is south-east, up is world Z. View space is x right, y back, z up.
    const glm::mat4& view = Camera->Transform().Matrix;
    // The camera's own position maps to the view-space origin, and each following point is one
    // step along a camera axis: south-east maps to x = 1, forward maps to y = -1, and two units of
    // world Z map to z = 2.
    EXPECT_TRUE(Near(TransformPoint(view, position), glm::vec4(0, 0, 0, 1)));
    EXPECT_TRUE(Near(TransformPoint(view, position + glm::vec3(Root2, -Root2, 0)), glm::vec4(1, 0, 0, 1)));
    EXPECT_TRUE(Near(TransformPoint(view, position + glm::vec3(Root2, Root2, 0)), glm::vec4(0, -1, 0, 1)));
    EXPECT_TRUE(Near(TransformPoint(view, position + glm::vec3(0, 0, 2)), glm::vec4(0, 0, 2, 1)));
}

TEST_F(FlyingCameraOnWindow, WithPerspectiveGivesTheTitlesProjection)
{
    // WithPerspective returns the camera itself so calls can be chained.
    FlyingCamera& chained = Camera->WithPerspective(45, 0.1f, 200);
    EXPECT_EQ(&chained, Camera.get());
    // s is the cotangent of half the field of view in radians: 45 degrees halves to 22.5, whose
    // cotangent is about 2.4142.
    const float s = 1.0f / std::tan(22.5f * 0.017453292f);
    // With aspect 4/3, near 0.1 and far 200, the depth entries are -far/(far-near) = -200/199.9 ≈
    // -1.0005003 and -far*near/(far-near) = -20/199.9 ≈ -0.10005003.
    EXPECT_TRUE(Near(Camera->Projection(),
                     Core::Matrices::FromRows({s / (4.0f / 3.0f), 0, 0, 0}, {0, s, 0, 0},
                                              {0, 0, -1.0005003f, -1}, {0, 0, -0.10005003f, 0})));
    EXPECT_NEAR(s, 2.4142135f, 1e-6f);

    // With an infinite far plane, far/(far-near) tends to 1 and far*near/(far-near) tends to near,
    // so the entries become -1 and -0.5 for near 0.5.
    Camera->WithPerspective(60, 0.5f, std::numeric_limits<float>::infinity());
    EXPECT_EQ(Entry(Camera->Projection(), 3, 3), -1.0f);
    EXPECT_EQ(Entry(Camera->Projection(), 4, 3), -0.5f);
    EXPECT_EQ(Entry(Camera->Projection(), 3, 4), -1.0f);

    // A size report from the window replaces the custom perspective with the window's 75-degree
    // projection at the new aspect, 1024/768.
    Window->OnResize(1024, 768);
    EXPECT_TRUE(Near(Camera->Projection(), SeventyFiveDegrees(1024.0f / 768.0f)))
        << "the next size report brings back the window's projection";
}

TEST_F(FlyingCameraOnWindow, WithPerspectiveRefusesArgumentsOutOfRangeAndKeepsTheProjection)
{
    // Each case gives the arguments and the parameter name that the exception message must
    // contain.
    struct Case
    {
        float FieldOfView;
        float Near;
        float Far;
        std::string Named;
    };
    const float nan = std::numeric_limits<float>::quiet_NaN();
    // The cases cover a field of view outside the open range 0 to 180, near or far at or below
    // zero, NaN in each argument, and near not below far, which is blamed on the near plane.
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
            // The pointer difference gives the case's index for the failure message.
            ADD_FAILURE() << "accepted case " << &c - cases.data();
        }
        catch (const std::out_of_range& error)
        {
            EXPECT_NE(std::string(error.what()).find(c.Named), std::string::npos)
                << error.what() << " for case " << &c - cases.data();
        }
        // The projection must be unchanged after every refused call, so the arguments are checked
        // before any state changes.
        EXPECT_EQ(Camera->Projection(), before);
    }
}

TEST(FlyingCameraBeforeTheWindow, HasNoProjectionUntilTheWindowOrAPerspectiveAtFourThirds)
{
    Renderer renderer;
    FlyingCamera camera(renderer);
    // A camera gone before the window comes must not be configured by it.
    std::make_unique<FlyingCamera>(renderer).reset();
    // Before any window exists, the camera has no aspect and an all-zero projection.
    EXPECT_EQ(camera.Aspect, 0.0f);
    EXPECT_EQ(camera.Projection(), glm::mat4(0.0f));
    EXPECT_EQ(camera.Window, nullptr);

    // With no window to supply an aspect, WithPerspective falls back to 4/3.
    camera.WithPerspective(75, 0.1f, 100);
    EXPECT_FLOAT_EQ(camera.Aspect, 4.0f / 3.0f);
    EXPECT_TRUE(Near(camera.Projection(), SeventyFiveDegrees(4.0f / 3.0f)));

    // The window created now is attached to the camera that was registered earlier, and its later
    // resize to 1000 by 500 sets the aspect to 2.
    const auto window = renderer.CreateWindow();
    EXPECT_EQ(camera.Window, window);
    window->OnResize(1000, 500);
    EXPECT_FLOAT_EQ(camera.Aspect, 2.0f);
}
