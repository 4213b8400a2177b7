/*
 * Links one OpenGL program per renderer from the stages already compiled for that renderer, and
 * records it so ProgramFor can find it by the renderer's identity. Link asks each stage for its
 * data, attaches it, links, and only after a successful link checks for an earlier entry, records
 * the program and completes Linked. Every failure is logged and returns false.
 */
#include "opengl_shader.hpp"

#include "engine/core/logging/logger.hpp"
#include "engine/rendering/renderer.hpp"

#include <glad/gl.h>

#include <stdexcept>

namespace Core::Rendering::OpenGL
{

using Core::Logging::Logger;

OpenGlShader::OpenGlShader()
{
    Programs.reserve(1);
    Stages.reserve(2);
}

bool OpenGlShader::Link(const Renderer& renderer)
{
    const GladGLContext& gl = *renderer.GlApi;
    const GLuint program = gl.CreateProgram();
    if (program == 0)
    {
        Logger::Log<Logging::Error>(*this, "Can't generate shader program, abort.");
        return false;
    }

    for (const auto& stage : Stages)
    {
        const ShaderStageData data = stage->GetData(renderer);
        // Each stage must be compiled for this renderer; the first stage that is not stops the
        // link before LinkProgram runs.
        if (!data.IsValid())
        {
            Logger::Log<Logging::Error>(
                *this, stage->ResourceId().ToString() + " are not valid shader for target context " +
                           renderer.Id.ToString() + ", shader linking aborted. Compile shader first!");
            return false;
        }
        gl.AttachShader(program, data.Id);
    }

    gl.LinkProgram(program);
    GLint status = 0;
    gl.GetProgramiv(program, GL_LINK_STATUS, &status);
    if (status == GL_TRUE)
    {
        // The duplicate check comes only after a successful link: a second success for the same
        // renderer throws instead of recording a second program.
        if (ProgramFor(renderer) != nullptr)
            throw std::invalid_argument("An item with the same key has already been added: the shader is "
                                        "already linked for renderer " +
                                        renderer.Id.ToString());
        // The entry points at this shader's own Stages list, not at a copy.
        Programs.push_back({renderer.Id, {program, &Stages}});
        Linked.SetResult(true);
        return true;
    }

    GLint logLength = 0;
    gl.GetProgramiv(program, GL_INFO_LOG_LENGTH, &logLength);
    // At least one element, so data() is usable even when the driver reports no log; for a log
    // length of 0 the buffer holds 1 and the message ends empty.
    std::vector<GLchar> log(static_cast<std::size_t>(std::max(logLength, 1)));
    GLsizei written = 0;
    gl.GetProgramInfoLog(program, static_cast<GLsizei>(log.size()), &written, log.data());
    Logger::Log<Logging::Error>(*this, "Error during shader programm linking, status:\r\n" +
                                           std::string(log.data(), static_cast<std::size_t>(written)));
    return false;
}

const ShaderData* OpenGlShader::ProgramFor(const Renderer& renderer) const
{
    // Linear search by renderer identity; null when this renderer has no program yet.
    for (const ProgramEntry& entry : Programs)
    {
        if (entry.Target == renderer.Id)
            return &entry.Data;
    }
    return nullptr;
}

} // namespace Core::Rendering::OpenGL
