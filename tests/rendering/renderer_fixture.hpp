#pragma once

#include "engine/core/silk_window.hpp"
#include "engine/rendering/renderer.hpp"
#include "tests/support/window_frames.hpp"
#include "tests/support/x_server.hpp"

#include <gtest/gtest.h>

#include <array>
#include <cstdint>
#include <functional>
#include <memory>
#include <vector>

namespace TestSupport
{

using Rgb = std::array<std::uint8_t, 3>;
inline constexpr Rgb Red{255, 0, 0};
inline constexpr Rgb Green{0, 255, 0};
inline constexpr Rgb Blue{0, 0, 255};

// A pass that records its draws and the framebuffer bound for it, and does extra work on demand.
class ProbePass : public Core::Rendering::IRenderPass
{
  public:
    explicit ProbePass(Core::Rendering::Renderer& renderer) : renderer_(renderer) {}

    Core::Rendering::RenderPassStatistics Draw(double deltaSeconds, const Core::Rendering::BatchSet&) override
    {
        Seconds.push_back(deltaSeconds);
        GLint framebuffer = -1;
        renderer_.GlApi->GetIntegerv(GL_DRAW_FRAMEBUFFER_BINDING, &framebuffer);
        Framebuffers.push_back(framebuffer);
        if (Work)
            Work();
        return Returns;
    }

    std::vector<double> Seconds;
    std::vector<GLint> Framebuffers;
    std::function<void()> Work;
    Core::Rendering::RenderPassStatistics Returns;

  private:
    Core::Rendering::Renderer& renderer_;
};

// A renderer with its window, driven one window-loop iteration at a time.
class RendererWithWindow : public testing::Test
{
  protected:
    void SetUp() override { Window = Subject.CreateWindow(); }

    void Frame() { RunFrame(*Window); }

    void Clear(const Rgb& colour)
    {
        Subject.GlApi->ClearColor(colour[0] / 255.0f, colour[1] / 255.0f, colour[2] / 255.0f, 1.0f);
        Subject.GlApi->Clear(GL_COLOR_BUFFER_BIT);
    }

    // What the last buffer swap presented, read back from the X server.
    Rgb Shown() { return XWindowPixel(Window->PlatformWindow(), 400, 300); }

    std::shared_ptr<ProbePass> AddProbe()
    {
        auto pass = std::make_shared<ProbePass>(Subject);
        Subject.Passes.push_back(pass);
        return pass;
    }

    Core::Rendering::Renderer Subject;
    std::shared_ptr<Core::SilkWindow> Window;
};

} // namespace TestSupport
