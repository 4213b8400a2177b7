#pragma once

#include "i_shader_stage.hpp"

#include <cstdint>
#include <memory>
#include <string>
#include <vector>

namespace Core::Rendering
{

using ShaderStageList = std::vector<std::shared_ptr<IShaderStage>>;

// One program linked for one renderer (0: none) and the shader's own stage list it came from.
struct ShaderData
{
    std::uint32_t Id = 0;
    const ShaderStageList* ShaderStages = nullptr;

    bool IsValid() const { return Id != 0 && ShaderStages != nullptr && !ShaderStages->empty(); }
    // The stage list compares as the same list, not by its contents.
    bool operator==(const ShaderData&) const = default;
    std::string ToString() const;
};

} // namespace Core::Rendering
