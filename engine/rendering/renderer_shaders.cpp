/*
 * Binds shaders for this renderer and builds them from source files. LoadShaderStages reads both
 * files concurrently, then moves onto the render thread and compiles them. LoadShaders does the
 * same and also links the result. Compiling and linking wait for RenderTask because they need the
 * window's OpenGL context, which is current on that thread.
 */
#include "renderer.hpp"

#include "engine/core/async/when_all.hpp"
#include "engine/core/logging/logger.hpp"
#include "opengl/opengl_shader.hpp"
#include "opengl/opengl_shader_part.hpp"

#include <glad/gl.h>

namespace Core::Rendering
{

void Renderer::Shader(const std::shared_ptr<IShader>& shader)
{
    if (shader)
    {
        // The program is looked up for this renderer. A missing or invalid one falls through to
        // program 0.
        if (const ShaderData* program = shader->ProgramFor(*this); program != nullptr && program->IsValid())
        {
            GlApi->UseProgram(program->Id);
            shader_ = shader;
            return;
        }
    }
    GlApi->UseProgram(0);
    if (shader)
        Logging::Logger::Log<Logging::Warning>("Cant use shader " + shader->ResourceId().ToString() +
                                               " - it's not compiled or have problem during linking");
}

Async::Task<std::shared_ptr<IShader>> Renderer::LoadShaders(std::string vertexPath, std::string fragmentPath)
{
    auto loading = LoadShaderStages(std::move(vertexPath), std::move(fragmentPath));
    // The stages complete on the render thread, so the linking below already runs there, with the
    // vertex stage first in the list.
    const CompiledShaderStages stages = co_await std::move(loading);
    auto shader = std::make_shared<OpenGL::OpenGlShader>();
    shader->Stages.push_back(stages.Vertex);
    shader->Stages.push_back(stages.Fragment);
    shader->Link(*this);
    co_return shader;
}

Async::Task<CompiledShaderStages> Renderer::LoadShaderStages(std::string vertexPath, std::string fragmentPath)
{
    CompiledShaderStages stages{std::make_shared<OpenGL::OpenGlShaderPart>(GL_VERTEX_SHADER),
                                std::make_shared<OpenGL::OpenGlShaderPart>(GL_FRAGMENT_SHADER)};
    // Both reads run at the same time.
    std::vector<Async::Task<std::string>> reads;
    reads.push_back(stages.Vertex->LoadFromFile(vertexPath));
    reads.push_back(stages.Fragment->LoadFromFile(fragmentPath));
    auto bothRead = Async::WhenAll(std::move(reads));
    const std::vector<std::string> sources = co_await std::move(bothRead);

    // Resumes at the start of the renderer's next frame, on the thread where the context is
    // current.
    co_await RenderTask;
    // WhenAll keeps vector order, so sources[0] is the vertex text and sources[1] the fragment
    // text.
    stages.Vertex->Compile(*this, sources[0]);
    stages.Fragment->Compile(*this, sources[1]);
    co_return stages;
}

} // namespace Core::Rendering
