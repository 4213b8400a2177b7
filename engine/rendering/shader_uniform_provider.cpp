/*
 * Writes a value to a named uniform of the current renderer's recorded shader program, through
 * that renderer's OpenGL entry points. Locate finds the context and the location, and returns -1
 * for every way the lookup can fail. TryPass then picks the upload call by type.
 */
#include "shader_uniform_provider.hpp"

#include "renderer.hpp"

#include <glad/gl.h>
#include <glm/gtc/type_ptr.hpp>

namespace Core::Rendering
{

namespace
{

struct UniformTarget
{
    const GladGLContext* Gl = nullptr;
    GLint Location = -1;
};

UniformTarget Locate(const char* name)
{
    Renderer* renderer = Renderer::Current;
    if (renderer == nullptr || !renderer->Shader() || name == nullptr || *name == '\0')
        return {};
    const ShaderData* program = renderer->Shader()->ProgramFor(*renderer);
    // The Shader setter records only shaders with a program; nothing to address otherwise.
    if (program == nullptr)
        return {};
    const GladGLContext& gl = *renderer->GlApi;
    return {&gl, gl.GetUniformLocation(program->Id, name)};
}

} // namespace

template <UniformValue T> bool ShaderUniformProvider::TryPass(const T& value, const char* name)
{
    const UniformTarget target = Locate(name);
    // Covers both a failed Locate and a name the program lacks, for which OpenGL reports -1.
    if (target.Location < 0)
        return false;
    // glm stores matrices column by column, which is the layout OpenGL reads when the transpose
    // flag is false.
    if constexpr (std::same_as<T, glm::mat4>)
        target.Gl->UniformMatrix4fv(target.Location, 1, GL_FALSE, glm::value_ptr(value));
    else if constexpr (std::same_as<T, bool>)
        target.Gl->Uniform1i(target.Location, value ? 1 : 0);
    else
        target.Gl->Uniform1i(target.Location, value);
    return true;
}

// The template is defined only in this file, so these three types, the ones UniformValue allows,
// are the only ones callers can link against.
template bool ShaderUniformProvider::TryPass<bool>(const bool&, const char*);
template bool ShaderUniformProvider::TryPass<std::int32_t>(const std::int32_t&, const char*);
template bool ShaderUniformProvider::TryPass<glm::mat4>(const glm::mat4&, const char*);

} // namespace Core::Rendering
