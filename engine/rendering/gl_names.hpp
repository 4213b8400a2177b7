#pragma once

#include <cstdint>
#include <string>

namespace Core::Rendering
{

// Names of OpenGL enumerants for log messages, in Pascal case without the prefix
// (GL_INVALID_ENUM is "InvalidEnum"); a value without a name is written as its number.
std::string ErrorName(std::uint32_t error);
std::string ShaderTypeName(std::int32_t type);
std::string AttachmentName(std::uint32_t attachment);

} // namespace Core::Rendering
