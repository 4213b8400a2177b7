/*
 * Implements the fishing game's plain arithmetic: distances, score changes, random placements and
 * leave tests. Every random draw goes through the given source, so a test can fix the draws.
 */
#include "fish_play_rules.hpp"

#include <algorithm>

namespace Game::Vendrask::FishPlayRules
{

float SquaredDistance(const glm::vec3& fish, const glm::vec3& camera)
{
    const glm::vec3 offset = fish - camera;
    return glm::dot(offset, offset);
}

int CatchChange(std::uint8_t mode)
{
    if (mode == CommonMode)
        return CommonCatchChange;
    if (mode == RareMode)
        return RareCatchChange;
    return 0;
}

double LerpRandom(IRandomSource& random, double a, double b)
{
    const double t = random.NextDouble();
    // Example: t = 0.25 with a = -25 and b = 25 gives -6.25 + 18.75 = 12.5; t = 0 gives b, and
    // since t never reaches 1, a itself never comes out.
    return t * a + (1.0 - t) * b;
}

float PushOut(float drawn)
{
    // Example: 1.2 becomes 3, -0.5 becomes -3, 0 becomes -3, and 10 stays 10.
    return drawn <= 0.0f ? std::min(drawn, -PushOutDistance) : std::max(drawn, PushOutDistance);
}

Placement DrawPlacement(IRandomSource& random)
{
    const auto x = static_cast<float>(LerpRandom(random, -PlacementHalfWidth, PlacementHalfWidth));
    const auto y = static_cast<float>(LerpRandom(random, -PlacementHalfWidth, PlacementHalfWidth));
    const auto z = static_cast<float>(LerpRandom(random, -PlacementHalfDepth, PlacementHalfDepth));
    const auto m = static_cast<float>(LerpRandom(random, -HeadingHalfRange, HeadingHalfRange));
    // r is uniform over 0 to 10, and only r = 0 makes a rare fish: one in 11.
    const int r = random.Next(RareOneIn);

    const glm::vec3 position{PushOut(x), PushOut(y), z};
    // x and y end up at least 3 from 0 while m stays within 1, so the position never equals (m, m,
    // m) and normalize has a non-zero vector to work on.
    return Placement{position, glm::normalize(glm::vec3(m) - position), r > 0 ? CommonMode : RareMode};
}

bool IsInsideBox(const glm::vec3& position, const glm::vec3& boxMin, const glm::vec3& boxMax)
{
    return glm::all(glm::lessThan(boxMin, position)) && glm::all(glm::lessThan(position, boxMax));
}

bool HasLeft(const glm::vec3& position, const glm::vec3& heading, const glm::vec3& sideVector,
             const glm::vec3& boxMin, const glm::vec3& boxMax)
{
    // NaN when position equals heading: the comparison below is then false.
    const glm::vec3 offset = glm::normalize(position - heading);
    return glm::dot(sideVector, offset) < 0.0f && !IsInsideBox(position, boxMin, boxMax);
}

} // namespace Game::Vendrask::FishPlayRules
