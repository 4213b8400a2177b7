/*
 * Runs the shared typed suite for a camera that faces nowhere against the game camera.
 */
#include "game/game_camera.hpp"
#include "tests/rendering/camera_facing_nowhere_tests.hpp"

namespace TestSupport
{
INSTANTIATE_TYPED_TEST_SUITE_P(GameCamera, CameraFacingNowhere, Game::Vendrask::GameCamera);
}
