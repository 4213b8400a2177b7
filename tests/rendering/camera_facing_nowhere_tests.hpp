#pragma once

// A camera placed with no direction to face (zero, or too short to have a length) takes the
// forward direction a transform takes for it, +Y, instead of carrying NaN from frame to frame.
// Each camera's test target instantiates this for its type.

#include "camera_on_window.hpp"
#include "engine/core/shared_transform.hpp"
#include "tests/support/glm_near.hpp"
#include "tests/support/held_input.hpp"

#define GLFW_INCLUDE_NONE
#include <GLFW/glfw3.h>
#include <glm/glm.hpp>
#include <gtest/gtest.h>

namespace TestSupport
{

template <typename CameraType> class CameraFacingNowhere : public CameraOnWindow<CameraType>
{
};

TYPED_TEST_SUITE_P(CameraFacingNowhere);

TYPED_TEST_P(CameraFacingNowhere, PlacedFacingNowhereItFacesForwardAndFliesOn)
{
    const glm::vec3 position(0.5f, -0.25f, 0.125f);
    TypeParam reference(this->Subject);
    Core::SharedTransform::Place(reference.Transform(), position, {0, 1, 0});
    reference.Update(0.1);

    for (const glm::vec3 nowhere : {glm::vec3(0, 0, 0), glm::vec3(1e-30f, 0, 0)})
    {
        TypeParam camera(this->Subject);
        Core::SharedTransform::Place(camera.Transform(), position, nowhere);
        camera.Update(0.1);
        EXPECT_TRUE(Near(camera.Transform().Direction, glm::vec3(0, 1, 0))) << nowhere.x;
        EXPECT_TRUE(Near(camera.Transform().Matrix, reference.Transform().Matrix)) << nowhere.x;

        HeldKeys forward{GLFW_KEY_W};
        camera.Update(0.5);
        EXPECT_TRUE(Near(camera.Transform().Position, position + glm::vec3(0, 0.5f * camera.Speed.y, 0)))
            << nowhere.x;
        EXPECT_TRUE(Near(camera.Transform().Direction, glm::vec3(0, 1, 0))) << nowhere.x;
    }
}

REGISTER_TYPED_TEST_SUITE_P(CameraFacingNowhere, PlacedFacingNowhereItFacesForwardAndFliesOn);

} // namespace TestSupport
