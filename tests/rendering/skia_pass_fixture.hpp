#pragma once

#include "engine/core/silk_window.hpp"
#include "engine/rendering/framebuffer.hpp"
#include "engine/rendering/renderer.hpp"
#include "engine/rendering/skia_pass.hpp"
#include "tests/support/window_frames.hpp"

#include <gtest/gtest.h>

#include <array>
#include <cstdint>
#include <functional>
#include <memory>
#include <stdexcept>
#include <vector>

namespace SkiaPassTesting
{

using Rgb = std::array<std::uint8_t, 3>;

// Stands in for the lit pass: fills the scene framebuffer with one colour and leaves the render
// state the lit pass leaves (depth test LESS with writes, alpha blending, back-face culling).
class ScenePass : public Core::Rendering::IRenderPass
{
  public:
    ScenePass(Core::Rendering::Renderer& renderer, std::shared_ptr<Core::Rendering::Framebuffer> target)
        : renderer_(renderer), target_(std::move(target))
    {
    }

    Core::Rendering::RenderPassStatistics Draw(double, const Core::Rendering::BatchSet&) override
    {
        const GladGLContext& gl = *renderer_.GlApi;
        target_->BindDraw(renderer_);
        gl.ClearColor(Colour[0] / 255.0f, Colour[1] / 255.0f, Colour[2] / 255.0f, 1.0f);
        gl.Clear(GL_COLOR_BUFFER_BIT | GL_DEPTH_BUFFER_BIT);
        gl.Enable(GL_CULL_FACE);
        gl.Enable(GL_BLEND);
        gl.BlendFunc(GL_SRC_ALPHA, GL_ONE_MINUS_SRC_ALPHA);
        gl.Enable(GL_DEPTH_TEST);
        gl.DepthFunc(GL_LESS);
        gl.DepthMask(GL_TRUE);
        gl.CullFace(GL_BACK);
        gl.BindFramebuffer(GL_DRAW_FRAMEBUFFER, 0);
        return {};
    }

    Rgb Colour{0, 0, 255};

  private:
    Core::Rendering::Renderer& renderer_;
    std::shared_ptr<Core::Rendering::Framebuffer> target_;
};

// A renderer with its window, the scene pass and the interface pass, driven one window-loop
// iteration at a time. Each frame's picture is read back from the window's back buffer just
// before the swap.
class InterfaceFrames : public testing::Test
{
  protected:
    void SetUp() override
    {
        Window = Renderer.CreateWindow();
        Renderer.Start();
        SceneFramebuffer = std::make_shared<Core::Rendering::Framebuffer>(Renderer, glm::vec2(800, 600));
        SceneFramebuffer->WithTexture(GL_RGBA, GL_RGBA16, GL_COLOR_ATTACHMENT0)
            .WithTexture(GL_DEPTH_COMPONENT, GL_DEPTH_COMPONENT16, GL_DEPTH_ATTACHMENT);
        Scene = std::make_shared<ScenePass>(Renderer, SceneFramebuffer);
        Pass = std::make_shared<Core::Rendering::SkiaPass>(Renderer, SceneFramebuffer);
        Renderer.Passes.push_back(Scene);
        Renderer.Passes.push_back(Pass);
        Renderer.AfterRender.Add([this](double) { ReadBack(); });
    }

    void TearDown() override
    {
        for (const Core::EventSubscription subscription : handlers_)
            Core::Rendering::SkiaPass::SkiaDraw.Remove(subscription);
        // The set-up keeps the renderer's address; it must end before the renderer goes.
        WaitConfigured();
    }

    void Frame() { TestSupport::RunFrame(*Window); }

    // Runs frames until the pass is configured; the frame that configures it draws already.
    bool WaitConfigured()
    {
        for (int frame = 0; frame < 500 && !Pass->Configured; ++frame)
        {
            Frame();
            std::this_thread::sleep_for(std::chrono::milliseconds(10));
        }
        return Pass->Configured;
    }

    void OnDraw(std::function<void(Core::Rendering::SkiaPass&)> handler)
    {
        handlers_.push_back(Core::Rendering::SkiaPass::SkiaDraw.Add(std::move(handler)));
    }

    // Draws a red square at the canvas's top-left corner, then throws while `fail` is set.
    void OnDrawRedSquareFailingWhile(const bool& fail)
    {
        OnDraw(
            [&fail](Core::Rendering::SkiaPass& pass)
            {
                pass.Canvas->FillRect(0, 0, 100, 100, 0xFFFF0000);
                if (fail)
                    throw std::runtime_error("handler broke");
            });
    }

    void ReadBack()
    {
        const GladGLContext& gl = *Renderer.GlApi;
        Picture.assign(std::size_t{800} * 600 * 4, 0);
        gl.BindFramebuffer(GL_READ_FRAMEBUFFER, 0);
        gl.ReadBuffer(GL_BACK);
        gl.ReadPixels(0, 0, 800, 600, GL_RGBA, GL_UNSIGNED_BYTE, Picture.data());
    }

    // The pixel of the last read picture at (x, y), with y counted from the top as on the canvas.
    Rgb At(int x, int y) const
    {
        const std::uint8_t* pixel = &Picture[(std::size_t(599 - y) * 800 + x) * 4];
        return {pixel[0], pixel[1], pixel[2]};
    }

    Core::Rendering::Renderer Renderer;
    std::shared_ptr<Core::SilkWindow> Window;
    std::shared_ptr<Core::Rendering::Framebuffer> SceneFramebuffer;
    std::shared_ptr<ScenePass> Scene;
    std::shared_ptr<Core::Rendering::SkiaPass> Pass;
    std::vector<std::uint8_t> Picture;

  private:
    std::vector<Core::EventSubscription> handlers_;
};

} // namespace SkiaPassTesting
