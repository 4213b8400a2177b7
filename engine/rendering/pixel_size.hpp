#pragma once

#include <cmath>
#include <cstdint>

namespace Core::Rendering
{

// A float size component as whole pixels: truncated toward zero, negative values and NaN giving 0
// and values of 2^32 or more 4294967295. Converting such floats directly would be undefined.
inline std::uint32_t ToPixelCount(float value)
{
    if (!(value > 0.0f))
        return 0;
    if (value >= 4294967296.0f)
        return 4294967295u;
    return static_cast<std::uint32_t>(value);
}

} // namespace Core::Rendering
