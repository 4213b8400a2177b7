#pragma once

#include "engine/core/input/input_mouse_controller.hpp"
#include "engine/core/matrices.hpp"
#include "engine/core/shared_transform.hpp"
#include "renderer_fixture.hpp"

#include <glm/glm.hpp>
#include <gtest/gtest.h>

#include <cmath>
#include <memory>

namespace TestSupport
{

inline const float Root2 = std::sqrt(0.5f);

// The 75-degree, near 0.1, far 100 projection both cameras take from the window, at the given aspect.
inline glm::mat4 SeventyFiveDegrees(float aspect)
{
    const float s = 1.0f / std::tan(37.5f * 0.017453292f);
    return Core::Matrices::FromRows({s / aspect, 0, 0, 0}, {0, s, 0, 0}, {0, 0, -1.001001f, -1},
                                    {0, 0, -0.1001001f, 0});
}

// Degrees above the horizon.
inline float Elevation(const glm::vec3& direction)
{
    return std::asin(glm::normalize(direction).z) / 0.017453292f;
}

// The units a camera moves in one second along each world axis; each camera's tests state its own.
template <typename CameraType> struct UnitsPerSecond;

// A camera of the given type on a renderer with its window, updated by the test or by frames.
template <typename CameraType> class CameraOnWindow : public RendererWithWindow
{
  protected:
    void SetUp() override
    {
        RendererWithWindow::SetUp();
        // Input's first sample is the jump from nowhere to the cursor, which a frame's sample
        // replaces; these tests update the camera without frames.
        Core::Input::InputMouseController::Deltas.Push(glm::vec2(0.0f));
        Camera = std::make_unique<CameraType>(Subject);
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

    // Only the flying camera keeps the aspect it last computed.
    void ExpectAspect(float expected) const
    {
        if constexpr (requires(const CameraType& camera) { camera.Aspect; })
        {
            EXPECT_FLOAT_EQ(Camera->Aspect, expected);
        }
    }

    std::unique_ptr<CameraType> Camera;
};

} // namespace TestSupport
