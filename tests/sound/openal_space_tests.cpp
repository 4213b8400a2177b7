#include "engine/sound/openal_space.hpp"

#include <gtest/gtest.h>

#include <glm/glm.hpp>

#include <ostream>
#include <vector>

using Core::Sound::OpenAlSpace::FromEngine;
using Core::Sound::OpenAlSpace::ListenerOrientation;

namespace
{

void ExpectNear(const glm::vec3& actual, const glm::vec3& expected, const char* what)
{
    EXPECT_NEAR(actual.x, expected.x, 1e-6f) << what;
    EXPECT_NEAR(actual.y, expected.y, 1e-6f) << what;
    EXPECT_NEAR(actual.z, expected.z, 1e-6f) << what;
}

struct OrientationCase
{
    glm::vec3 Direction;
    glm::vec3 At;
    glm::vec3 Up;
};

std::ostream& operator<<(std::ostream& out, const OrientationCase& c)
{
    return out << "direction (" << c.Direction.x << ", " << c.Direction.y << ", " << c.Direction.z << ")";
}

// The side the picture shows on the right for a camera looking along the direction: the flying
// camera's basis (back = -direction, with its fallbacks when looking straight up or down).
glm::vec3 PictureRight(const glm::vec3& direction)
{
    const glm::vec3 back = glm::normalize(-direction);
    if (back.z > 0.999f)
        return {1, 0, 0};
    if (back.z < -0.999f)
        return {-1, 0, 0};
    return glm::normalize(glm::cross(glm::vec3(0, 0, 1), back));
}

} // namespace

TEST(OpenAlSpace, EngineUpBecomesOpenAlUpAndForwardBecomesOpenAlsDefaultFacing)
{
    ExpectNear(FromEngine({0, 0, 1}), {0, 1, 0}, "up");
    ExpectNear(FromEngine({0, 1, 0}), {0, 0, -1}, "forward");
    ExpectNear(FromEngine({1, 0, 0}), {1, 0, 0}, "side");
    ExpectNear(FromEngine({1, 2, 3}), {1, 3, -2}, "a point");
    EXPECT_FLOAT_EQ(glm::length(FromEngine({3, -4, 12})), 13.0f) << "distances are kept";
}

class ListenerOrientationExamples : public testing::TestWithParam<OrientationCase>
{
};

TEST_P(ListenerOrientationExamples, GiveAtUnnormalisedAndUpByTheTransformsRule)
{
    const OrientationCase& c = GetParam();
    const auto orientation = ListenerOrientation(c.Direction);
    ExpectNear(orientation.At, c.At, "at");
    ExpectNear(orientation.Up, c.Up, "up");
}

INSTANTIATE_TEST_SUITE_P(Directions, ListenerOrientationExamples,
                         testing::Values(
                             // Level, looking along the world's +Y: OpenAL's default facing.
                             OrientationCase{{0, 1, 0}, {0, 0, -1}, {0, 1, 0}},
                             OrientationCase{{1, 0, 0}, {1, 0, 0}, {0, 1, 0}},
                             OrientationCase{{-1, 0, 0}, {-1, 0, 0}, {0, 1, 0}},
                             // Straight up and straight down take the fixed side axes.
                             OrientationCase{{0, 0, 1}, {0, 1, 0}, {0, 0, -1}},
                             OrientationCase{{0, 0, -1}, {0, -1, 0}, {0, 0, -1}},
                             // At is sent as it is, not normalised; up is of unit length.
                             OrientationCase{{0, 5, 0}, {0, 0, -5}, {0, 1, 0}}));

// OpenAL takes right as at × up. Whatever the direction, that must be the side the picture shows
// on the right, or a sound on the right of the screen is heard on the left.
TEST(OpenAlSpace, ListenersRightIsThePicturesRight)
{
    const std::vector<glm::vec3> directions = {{0, 1, 0},    {1, 0, 0},      {0, -1, 0},   {-1, 0, 0},
                                               {1, 1, 0},    {0.3f, -2, 1},  {0, 0, 1},    {0, 0, -1},
                                               {0, 1, 0.9f}, {-0.5f, 0, -3}, {0.01f, 0, 1}};
    for (const glm::vec3& direction : directions)
    {
        const auto orientation = ListenerOrientation(direction);
        const glm::vec3 right = glm::normalize(glm::cross(orientation.At, orientation.Up));
        const glm::vec3 expected = FromEngine(PictureRight(direction));
        EXPECT_NEAR(glm::dot(right, expected), 1.0f, 1e-3f)
            << "direction (" << direction.x << ", " << direction.y << ", " << direction.z << ")";
    }
}
