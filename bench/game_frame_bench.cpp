// Measures the game in one run under the real window and context (Xvfb and Mesa here):
// (1) the time from process start to the first presented title frame;
// (2) the mean and 95th-percentile frame time of the title and of a game with 32 fish;
// (3) the floor of an empty frame (clear and swap of the 800 by 600 window);
// and the ratios (2)/(3). Beside the wall-clock times it shows the main thread's own processor time
// per frame, which the rest of the machine's load disturbs far less. The measured frames are taken
// in blocks; the lowest and highest block means show how steady the run was. Run from the runtime
// folder:
//   cd build/default/runtime && xvfb-run -a -s "-screen 0 1024x768x24" ../bench/game_frame_bench
#include "bench/running_game.hpp"
#include "engine/core/input/input_keyboard_controller.hpp"
#include "engine/core/silk_window.hpp"
#include "engine/rendering/flying_camera.hpp"
#include "engine/rendering/lit_pass.hpp"
#include "engine/rendering/renderer.hpp"
#include "engine/sound/process_exit.hpp"
#include "game/app.hpp"
#include "game/game_camera.hpp"
#include "game/states/gs_fish_play.hpp"
#include "game/states/gs_intro.hpp"

#define GLFW_INCLUDE_NONE
#include <GLFW/glfw3.h>
#include <glad/gl.h>

#include <algorithm>
#include <chrono>
#include <cstdio>
#include <fstream>
#include <functional>
#include <iterator>
#include <numeric>
#include <sstream>
#include <string>
#include <time.h>
#include <unistd.h>
#include <vector>

namespace
{

using Clock = std::chrono::steady_clock;
using Milliseconds = std::chrono::duration<double, std::milli>;

constexpr int WarmUpFrames = 30;
constexpr int Blocks = 6;
constexpr int FramesPerBlock = 100;
constexpr int MeasuredFrames = Blocks * FramesPerBlock;

// How long ago the kernel started this process, from /proc (in clock ticks since boot).
double MillisecondsSinceExec()
{
    std::ifstream stat("/proc/self/stat");
    const std::string line((std::istreambuf_iterator<char>(stat)), std::istreambuf_iterator<char>());
    // Field 22, counted after the command name in parentheses (which may hold spaces).
    std::istringstream fields(line.substr(line.rfind(')') + 2));
    std::string field;
    for (int i = 3; i <= 22; ++i)
        fields >> field;
    const double startSeconds = std::stod(field) / static_cast<double>(::sysconf(_SC_CLK_TCK));
    timespec now{};
    ::clock_gettime(CLOCK_BOOTTIME, &now);
    return (static_cast<double>(now.tv_sec) + static_cast<double>(now.tv_nsec) * 1e-9 - startSeconds) *
           1000.0;
}

// The lowest and highest of the block means.
struct Spread
{
    double Low = 0.0;
    double High = 0.0;
};

struct FrameTimes
{
    double Mean = 0.0;
    double P95 = 0.0;
    Spread MeanSpread;
    // The main thread's processor time per frame.
    double MainThreadMean = 0.0;
    Spread MainThreadSpread;
};

double MainThreadMilliseconds()
{
    timespec now{};
    ::clock_gettime(CLOCK_THREAD_CPUTIME_ID, &now);
    return static_cast<double>(now.tv_sec) * 1000.0 + static_cast<double>(now.tv_nsec) * 1e-6;
}

Spread SpreadOf(const std::vector<double>& blockMeans)
{
    const auto [low, high] = std::minmax_element(blockMeans.begin(), blockMeans.end());
    return {*low, *high};
}

double MeanOf(const std::vector<double>& values)
{
    return std::accumulate(values.begin(), values.end(), 0.0) / static_cast<double>(values.size());
}

FrameTimes Measure(const std::function<void()>& frame)
{
    for (int i = 0; i < WarmUpFrames; ++i)
        frame();
    std::vector<double> times;
    times.reserve(MeasuredFrames);
    std::vector<double> blockMeans;
    std::vector<double> blockProcessor;
    for (int block = 0; block < Blocks; ++block)
    {
        const double processorStart = MainThreadMilliseconds();
        const auto blockStart = Clock::now();
        for (int i = 0; i < FramesPerBlock; ++i)
        {
            const auto start = Clock::now();
            frame();
            times.push_back(Milliseconds(Clock::now() - start).count());
        }
        blockMeans.push_back(Milliseconds(Clock::now() - blockStart).count() / FramesPerBlock);
        blockProcessor.push_back((MainThreadMilliseconds() - processorStart) / FramesPerBlock);
    }
    FrameTimes result;
    result.Mean = MeanOf(times);
    std::sort(times.begin(), times.end());
    result.P95 = times[static_cast<std::size_t>(0.95 * static_cast<double>(times.size() - 1))];
    result.MeanSpread = SpreadOf(blockMeans);
    result.MainThreadMean = MeanOf(blockProcessor);
    result.MainThreadSpread = SpreadOf(blockProcessor);
    return result;
}

int Run()
{
    const auto mainStart = Clock::now();
    const double execToMain = MillisecondsSinceExec();

    std::optional<Bench::RunningGame> game = Bench::StartGame();
    if (!game)
        return 1;
    Game::App& app = game->App;
    Core::SilkWindow& window = game->Window;
    Core::Rendering::LitPass& lit = *app.IntroState->LitPass;

    const auto titleShown = [&] { return lit.Camera.get() == app.IntroState->Camera.get(); };
    while (!titleShown())
        Bench::Frame(window);
    const double toTitle = Milliseconds(Clock::now() - mainStart).count();

    const FrameTimes title = Measure([&] { Bench::Frame(window); });

    Core::Input::InputKeyboardController::Pressed[GLFW_KEY_SPACE] = true;
    while (app.Renderer->Passes.size() != 4)
        Bench::Frame(window);
    // A game that does not end while it is measured.
    app.GameplayState->Score = 1'000'000;
    const FrameTimes fishing = Measure([&] { Bench::Frame(window); });

    const GladGLContext& gl = *app.Renderer->GlApi;
    Core::GlContext context = *app.Renderer->GlContext;
    const FrameTimes empty = Measure(
        [&]
        {
            gl.BindFramebuffer(GL_FRAMEBUFFER, 0);
            gl.ClearColor(0.1f, 0.2f, 0.3f, 1.0f);
            gl.Clear(GL_COLOR_BUFFER_BIT | GL_DEPTH_BUFFER_BIT);
            context.SwapBuffers();
        });

    std::printf("start-up: first title frame presented %.1f ms after main (%.1f ms after exec; the process "
                "start time has 10 ms resolution)\n",
                toTitle, toTitle + execToMain);
    std::printf("%-28s %10s %10s %14s %14s %16s %16s %16s\n", "frames (ms)", "mean", "p95", "mean / floor",
                "p95 / floor", "main thread cpu", "mean, blocks", "cpu, blocks");
    const auto row = [&](const char* name, const FrameTimes& times)
    {
        std::printf("%-28s %10.3f %10.3f %14.2f %14.2f %16.3f %7.3f-%-8.3f %7.3f-%-8.3f\n", name, times.Mean,
                    times.P95, times.Mean / empty.Mean, times.P95 / empty.P95, times.MainThreadMean,
                    times.MeanSpread.Low, times.MeanSpread.High, times.MainThreadSpread.Low,
                    times.MainThreadSpread.High);
    };
    row("title", title);
    row("fishing, 32 fish", fishing);
    row("empty frame (clear + swap)", empty);
    return 0;
}

} // namespace

int main()
{
    Core::Sound::EndProcess(Run());
}
