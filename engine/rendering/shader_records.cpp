/*
 * Formats shader stage and program records as readable text for logs.
 */
#include "gl_names.hpp"
#include "shader_data.hpp"
#include "shader_stage_data.hpp"

namespace Core::Rendering
{

namespace
{
const char* TrueOrFalse(bool value)
{
    return value ? "True" : "False";
}
} // namespace

std::string ShaderStageData::ToString() const
{
    return "ShaderStageData { Type = " + ShaderTypeName(Type) + ", Id = " + std::to_string(Id) +
           ", IsValid = " + TrueOrFalse(IsValid()) + " }";
}

std::string ShaderData::ToString() const
{
    std::string stages = "[";
    // A null stage list prints as [], the same as an empty one.
    if (ShaderStages != nullptr)
    {
        for (const auto& stage : *ShaderStages)
        {
            // The text holds only "[" until the first entry is added, so separators fall between
            // entries, as in [a, b, c].
            if (stages.size() > 1)
                stages += ", ";
            // A null entry prints as null.
            stages += stage ? stage->ResourceId().ToString() : "null";
        }
    }
    stages += "]";
    return "ShaderData { Id = " + std::to_string(Id) + ", ShaderStages = " + stages +
           ", IsValid = " + TrueOrFalse(IsValid()) + " }";
}

} // namespace Core::Rendering
