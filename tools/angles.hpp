#pragma once

#include <numbers>

namespace Tools
{

inline constexpr float Pi = std::numbers::pi_v<float>;
inline constexpr float TwoPi = 2.0f * Pi;
// One degree in radians.
inline constexpr float Degree = Pi / 180.0f;

} // namespace Tools
