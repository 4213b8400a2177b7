#pragma once

#include "game/random_source.hpp"

#include <glm/glm.hpp>

#include <cstdint>

// The arithmetic of the fishing game, apart from the engine objects it moves.
namespace Game::Vendrask::FishPlayRules
{

inline constexpr int FishCount = 32;
inline constexpr int StartScore = 3;
inline constexpr int CommonCatchChange = -1;
inline constexpr int RareCatchChange = 2;
// One placed fish in this many is rare.
inline constexpr int RareOneIn = 11;
inline constexpr std::uint8_t CommonMode = 0;
inline constexpr std::uint8_t RareMode = 1;
// A fish this close (squared, in single precision) to the camera is caught; farther, released.
inline constexpr float CatchDistanceSquared = 0.2f;
// Gain of every fish's source while a game runs.
inline constexpr float FishSourceGain = 0.1f;

// Where fish are placed: x and y in (-25, 25] kept at least 3 from 0, z in (-1, 1].
inline constexpr double PlacementHalfWidth = 25.0;
inline constexpr double PlacementHalfDepth = 1.0;
inline constexpr float PushOutDistance = 3.0f;
// Fish head for (m, m, m) with m in (-1, 1].
inline constexpr double HeadingHalfRange = 1.0;

inline constexpr glm::vec3 BoxMin{-8.0f, -8.0f, -5.0f};
inline constexpr glm::vec3 BoxMax{8.0f, 8.0f, 5.0f};
inline constexpr glm::vec3 SideVector{4.0f, 4.0f, 2.5f};

// |fish - camera|^2 in single precision.
float SquaredDistance(const glm::vec3& fish, const glm::vec3& camera);
// Both compare with the single-precision constant: a distance of exactly 0.2f does neither.
inline bool IsCatch(float squaredDistance)
{
    return squaredDistance < CatchDistanceSquared;
}
inline bool IsRelease(float squaredDistance)
{
    return squaredDistance > CatchDistanceSquared;
}

// The score change of catching a fish of the kind; 0 for a kind that is neither.
int CatchChange(std::uint8_t mode);

// t * a + (1 - t) * b for a fresh t in [0, 1): a value in (a, b] when a < b.
double LerpRandom(IRandomSource& random, double a, double b);

// Keeps a drawn coordinate out of the band around 0: 0 and below go to at most -3, the rest to at
// least 3.
float PushOut(float drawn);

struct Placement
{
    glm::vec3 Position;
    // Unit heading towards (m, m, m).
    glm::vec3 Direction;
    std::uint8_t Mode;
};

// A new place, heading and kind, drawn in the order x, y, z, m, r.
Placement DrawPlacement(IRandomSource& random);

// Strictly inside the box on all three axes.
bool IsInsideBox(const glm::vec3& position, const glm::vec3& boxMin, const glm::vec3& boxMax);

// A fish leaves the scene when it is outside the box and its offset from the point of its heading
// vector points to the far side of the side vector. An undefined offset (position equal to the
// heading) never leaves.
bool HasLeft(const glm::vec3& position, const glm::vec3& heading, const glm::vec3& sideVector,
             const glm::vec3& boxMin, const glm::vec3& boxMax);

} // namespace Game::Vendrask::FishPlayRules
