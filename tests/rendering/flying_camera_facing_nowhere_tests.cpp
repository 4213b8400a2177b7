/*
 * Runs the shared camera-facing-nowhere typed test suite against the flying camera.
 */
#include "camera_facing_nowhere_tests.hpp"
#include "engine/rendering/flying_camera.hpp"

namespace TestSupport
{
INSTANTIATE_TYPED_TEST_SUITE_P(FlyingCamera, CameraFacingNowhere, Core::Rendering::FlyingCamera);
}
