#pragma once

#include <glm/glm.hpp>

#include <concepts>
#include <cstdint>

namespace Core::Rendering
{

template <typename T>
concept UniformValue = std::same_as<T, bool> || std::same_as<T, std::int32_t> || std::same_as<T, glm::mat4>;

// Uploads uniforms to the program of the current renderer's recorded shader.
class ShaderUniformProvider
{
  public:
    // Sets the named uniform of the program in use: a bool or an int as glUniform1i, a matrix as
    // its 16 floats in memory order, untransposed. False, changing nothing, when there is no
    // current renderer or recorded shader, the name is empty or the program has no such uniform.
    // The location is looked up on every call.
    template <UniformValue T> static bool TryPass(const T& value, const char* name);
};

} // namespace Core::Rendering
