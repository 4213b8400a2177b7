#pragma once

#include <cstdint>
#include <string>

namespace Core::Rendering
{

// One stage compiled for one renderer: its OpenGL stage type and shader object (0: none).
struct ShaderStageData
{
    std::int32_t Type = 0;
    std::uint32_t Id = 0;

    bool IsValid() const { return Type > 0 && Id != 0; }
    bool operator==(const ShaderStageData&) const = default;
    std::string ToString() const;
};

} // namespace Core::Rendering
