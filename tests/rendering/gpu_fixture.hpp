#pragma once

#include "engine/core/async/task.hpp"
#include "engine/rendering/framebuffer.hpp"
#include "engine/rendering/i_shader.hpp"
#include "engine/rendering/renderer.hpp"
#include "render_heartbeats.hpp"
#include "renderer_fixture.hpp"
#include "tests/support/temporary_directory.hpp"

#include <glad/gl.h>
#include <gtest/gtest.h>

#include <cstdint>
#include <memory>
#include <string>
#include <vector>

namespace TestSupport
{

using Rgba = std::array<std::uint8_t, 4>;

// A started renderer with its window and context, whose render thread is the test's thread.
class GpuTest : public RendererWithWindow
{
  protected:
    void SetUp() override
    {
        RendererWithWindow::SetUp();
        Subject.Start();
        Subject.RenderTask.Heartbeat();
    }

    void TearDown() override
    {
        if (Core::Rendering::Renderer::Current == &Subject)
            Core::Rendering::Renderer::Current = nullptr;
    }

    const GladGLContext& Gl() const { return *Subject.GlApi; }

    // Runs the render thread's heartbeats until the task has ended, then gives its result.
    template <typename T> T Finish(Core::Async::Task<T> task)
    {
        return FinishWithHeartbeats(Subject, std::move(task));
    }

    // A shader from source texts, written to files and loaded the way the game loads its own.
    std::shared_ptr<Core::Rendering::IShader> ShaderFromTexts(const std::string& vertex,
                                                              const std::string& fragment)
    {
        const std::string name = std::to_string(shaderFiles_++);
        return Finish(
            Subject.LoadShaders(Files.Write(name + ".vert", vertex), Files.Write(name + ".frag", fragment)));
    }

    std::shared_ptr<Core::Rendering::IShader> ShaderFromFiles(const std::string& vertexPath,
                                                              const std::string& fragmentPath)
    {
        return Finish(Subject.LoadShaders(vertexPath, fragmentPath));
    }

    // An RGBA8 colour target, with a depth texture when asked.
    std::shared_ptr<Core::Rendering::Framebuffer> ColourTarget(int width, int height, bool withDepth = false)
    {
        auto target = std::make_shared<Core::Rendering::Framebuffer>(
            Subject, glm::vec2(static_cast<float>(width), static_cast<float>(height)));
        target->WithTexture(GL_RGBA, GL_RGBA8, GL_COLOR_ATTACHMENT0);
        if (withDepth)
            target->WithTexture(GL_DEPTH_COMPONENT, GL_DEPTH_COMPONENT32F, GL_DEPTH_ATTACHMENT);
        return target;
    }

    // Binds the target for drawing and clears it to transparent black and far depth.
    void Clear(Core::Rendering::Framebuffer& target)
    {
        target.BindDraw(Subject);
        Gl().ClearColor(0, 0, 0, 0);
        Gl().ClearDepth(1.0);
        Gl().Clear(GL_COLOR_BUFFER_BIT | GL_DEPTH_BUFFER_BIT);
    }

    // Pixels of the target's colour, bottom row first.
    std::vector<Rgba> ReadColour(Core::Rendering::Framebuffer& target)
    {
        const auto width = static_cast<int>(target.Size.x), height = static_cast<int>(target.Size.y);
        std::vector<Rgba> pixels(static_cast<std::size_t>(width * height));
        target.BindRead(Subject);
        Gl().PixelStorei(GL_PACK_ALIGNMENT, 1);
        Gl().ReadPixels(0, 0, width, height, GL_RGBA, GL_UNSIGNED_BYTE, pixels.data());
        return pixels;
    }

    Rgba PixelAt(Core::Rendering::Framebuffer& target, int x, int y)
    {
        return ReadColour(target)[static_cast<std::size_t>(y * static_cast<int>(target.Size.x) + x)];
    }

    TemporaryDirectory Files;

  private:
    int shaderFiles_ = 0;
};

} // namespace TestSupport
