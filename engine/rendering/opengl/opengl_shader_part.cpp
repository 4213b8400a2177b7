/*
 * Compiles a shader stage's source into one OpenGL shader object per renderer, kept in
 * CompiledData together with the renderer it belongs to. Compile checks the thread and the source,
 * drops any earlier object for the same renderer, then creates, compiles and records the new one,
 * or logs the compiler's info log. Disposing deletes each recorded object through its own
 * renderer's API.
 */
#include "opengl_shader_part.hpp"

#include "engine/core/logging/logger.hpp"
#include "engine/rendering/gl_names.hpp"
#include "engine/rendering/renderer.hpp"

#include <glad/gl.h>

#include <vector>

namespace Core::Rendering::OpenGL
{

using Core::Logging::Logger;

OpenGlShaderPart::OpenGlShaderPart(std::int32_t type) : DefaultShaderStage(type) {}

bool OpenGlShaderPart::Compile(Renderer& renderer, const std::string& source)
{
    // Shader objects belong to the renderer's context, which is used only on its render thread.
    if (!renderer.RenderTask.ValidateThread())
    {
        Logger::Log<Logging::Error>("Can't compile shader on invalid render thread, early abort");
        return false;
    }
    if (source.empty())
    {
        Logger::Log<Logging::Error>("Can't compile empty shader, early abort");
        return false;
    }

    const GladGLContext& gl = *renderer.GlApi;
    // A stage compiled again for the same renderer replaces its object; until the new one
    // compiles, the renderer has none.
    if (CompiledEntry* previous = FindCompiled(renderer))
    {
        gl.DeleteShader(previous->Data.Id);
        // The pointer's distance from data() is the index to erase: previous at data() + 2 removes
        // the third entry. previous is not used after this.
        CompiledData.erase(CompiledData.begin() + (previous - CompiledData.data()));
    }

    const GLuint shader = gl.CreateShader(static_cast<GLenum>(Type));
    // Read straight after CreateShader, so the error reported belongs to this call.
    const GLenum error = gl.GetError();
    if (error != GL_NO_ERROR || shader == 0)
    {
        Logger::Log<Logging::Error>("Can't generate " + ShaderTypeName(Type) + " shader, " +
                                    ErrorName(error));
        return false;
    }

    const GLchar* text = source.data();
    // With an explicit length the source need not end in a NUL and is never read past its size.
    const GLint length = static_cast<GLint>(source.size());
    gl.ShaderSource(shader, 1, &text, &length);
    gl.CompileShader(shader);
    GLint status = 0;
    gl.GetShaderiv(shader, GL_COMPILE_STATUS, &status);
    if (status == GL_TRUE)
    {
        // The renderer pointer is kept so Disposing can delete the object through the context that
        // made it.
        CompiledData.push_back({renderer.Id, &renderer, {Type, shader}});
        return true;
    }

    GLint logLength = 0;
    gl.GetShaderiv(shader, GL_INFO_LOG_LENGTH, &logLength);
    // At least one element, so data() is usable even when the driver reports no log.
    std::vector<GLchar> log(static_cast<std::size_t>(std::max(logLength, 1)));
    GLsizei written = 0;
    gl.GetShaderInfoLog(shader, static_cast<GLsizei>(log.size()), &written, log.data());
    Logger::Log<Logging::Error>(*this, ShaderTypeName(Type) + " shader compilaton error, status:\r\n" +
                                           std::string(log.data(), static_cast<std::size_t>(written)));
    return false;
}

void OpenGlShaderPart::Disposing()
{
    for (const CompiledEntry& entry : CompiledData)
    {
        // A zero id names no shader object and is skipped.
        if (entry.Data.Id != 0)
            entry.Owner->GlApi->DeleteShader(entry.Data.Id);
    }
}

} // namespace Core::Rendering::OpenGL
