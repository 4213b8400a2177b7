#pragma once

#include <vector>

#include <glm/vec3.hpp>

// Where things are in the title scene. The title camera stands at (0, -30, 1) looking along +Y,
// tilted slightly up, so the scene is laid out by forward distance d = y + 30 from it.
namespace Tools::TitleLayout
{

inline constexpr glm::vec3 Camera{0.0f, -30.0f, 1.0f};
// The far plane is 100 after a resize: everything stays inside this distance from the camera.
inline constexpr float SkyRadius = 92.0f;
inline constexpr float GroundRadius = 88.5f;
// Rows of the ground and river meshes, near to far.
inline constexpr int Rows = 48;

float RowDistance(float row);  // forward distance d of a (fractional) row
float RiverCentre(float d);    // x of the river's middle
float RiverHalfWidth(float d); // the water's half width
float WaterLevel(float d);     // z of the water surface
float ShoreOffset(float d);    // lateral distance from the middle to the shoreline

// Lateral offsets (x minus the river's middle) of the ground mesh's columns at distance d.
std::vector<float> GroundColumns(float d);

struct GroundPoint
{
    float Height;
    // Signed distance beyond the shoreline (negative under water), and distance from the camera.
    float Shore;
    float Range;
};
GroundPoint Ground(float x, float y);

struct Spruce
{
    glm::vec3 Base;
    float Height;
    int Variant;
    float Turn;
};
std::vector<Spruce> Spruces();

} // namespace Tools::TitleLayout
