// A soak run of the game in one process under the real window and context (Xvfb and Mesa here):
// 200 switches between the title and the game, then 10,000 presses of Escape, which toggles the
// mouse capture, each with one frame. Both go through the game's own entry points: keys arrive
// through the window's keyboard callbacks, the title hands over on Space and the game on its
// CallEnd. Prints the resident set and the heap in use along the way, and the handler counts of the
// events the two parts change. Run from the runtime folder:
//   cd build/default/runtime && xvfb-run -a -s "-screen 0 1024x768x24" ../bench/event_soak_bench
#include "bench/running_game.hpp"
#include "engine/core/input/input_context.hpp"
#include "engine/core/silk_window.hpp"
#include "engine/rendering/flying_camera.hpp"
#include "engine/rendering/lit_pass.hpp"
#include "engine/rendering/renderer.hpp"
#include "engine/rendering/skia_pass.hpp"
#include "engine/sound/process_exit.hpp"
#include "game/app.hpp"
#include "game/states/gs_fish_play.hpp"
#include "game/states/gs_intro.hpp"

#define GLFW_INCLUDE_NONE
#include <GLFW/glfw3.h>

#include <malloc.h>
#include <unistd.h>

#include <atomic>
#include <cstdio>
#include <cstdlib>
#include <fstream>
#include <new>
#include <string>

// Every C++ allocation of the process is counted, so that what the loops leave behind shows apart
// from the C libraries' own heaps (the GL driver, the font and sound libraries). The other forms
// of new and delete of the standard library end in these.
namespace
{
std::atomic<long long> cppHeapBytes{0};
}

void* operator new(std::size_t size)
{
    void* block = std::malloc(size == 0 ? 1 : size);
    if (block == nullptr)
        throw std::bad_alloc();
    cppHeapBytes.fetch_add(static_cast<long long>(::malloc_usable_size(block)), std::memory_order_relaxed);
    return block;
}

void operator delete(void* block) noexcept
{
    if (block == nullptr)
        return;
    cppHeapBytes.fetch_sub(static_cast<long long>(::malloc_usable_size(block)), std::memory_order_relaxed);
    std::free(block);
}

void operator delete(void* block, std::size_t) noexcept
{
    operator delete(block);
}

namespace
{

constexpr int Switches = 200;
constexpr int EscapePresses = 10'000;
constexpr int PressesPerRow = 2'000;
constexpr double Mebibyte = 1024.0 * 1024.0;

double ResidentMebibytes()
{
    std::ifstream statm("/proc/self/statm");
    long pages = 0;
    long resident = 0;
    statm >> pages >> resident;
    return static_cast<double>(resident) * static_cast<double>(::sysconf(_SC_PAGESIZE)) / Mebibyte;
}

struct Memory
{
    double Resident = 0.0;
    double CppHeap = 0.0;
    // All of malloc's blocks in use, the C libraries' included, and what malloc holds from the
    // system in use or not: the gap between them is freed memory the process keeps.
    double MallocInUse = 0.0;
    double MallocHeld = 0.0;
};

Memory Now()
{
    const struct mallinfo2 heap = ::mallinfo2();
    return {ResidentMebibytes(), static_cast<double>(cppHeapBytes.load()) / Mebibyte,
            static_cast<double>(heap.uordblks + heap.hblkhd) / Mebibyte,
            static_cast<double>(heap.arena + heap.hblkhd) / Mebibyte};
}

// Down for one frame, then up, as the window's keyboard reports a short press.
void Tap(Core::SilkWindow& window, int key)
{
    Core::Input::Keyboard& keyboard = window.InputContext->Keyboard();
    keyboard.KeyDown(keyboard, key, 0);
    Bench::Frame(window);
    keyboard.KeyUp(keyboard, key, 0);
}

void PrintCounts(const char* when, Game::App& app)
{
    std::printf(
        "  handlers %-7s window CalledDispose %zu, Renderer.BeforeRender %zu, SkiaPass.SkiaDraw %zu\n", when,
        app.Window->CalledDispose.HandlerCount(), app.Renderer->BeforeRender.HandlerCount(),
        Core::Rendering::SkiaPass::SkiaDraw.HandlerCount());
}

void PrintHeader()
{
    std::printf("%-36s %10s %10s %12s %12s\n", "MiB", "resident", "c++ heap", "malloc used", "malloc held");
}

void PrintRow(const std::string& moment, const Memory& memory)
{
    std::printf("%-36s %10.1f %10.2f %12.2f %12.2f\n", moment.c_str(), memory.Resident, memory.CppHeap,
                memory.MallocInUse, memory.MallocHeld);
}

int Run()
{
    std::optional<Bench::RunningGame> game = Bench::StartGame();
    if (!game)
        return 1;
    Game::App& app = game->App;
    Core::SilkWindow& window = game->Window;
    Core::Rendering::LitPass& lit = *app.IntroState->LitPass;
    // A state has begun once its passes are in place and its interface handler is hooked, which
    // the game does only after its passes have entered the list.
    const auto begun = [&](std::size_t passes) {
        return app.Renderer->Passes.size() == passes &&
               Core::Rendering::SkiaPass::SkiaDraw.HandlerCount() == 1;
    };
    const auto titleShown = [&] { return lit.Camera.get() == app.IntroState->Camera.get() && begun(2); };
    const auto gameShown = [&] { return begun(4); };
    while (!titleShown())
        Bench::Frame(window);
    // One round first, so that what the first switch sets up once is not counted as growth.
    Tap(window, GLFW_KEY_SPACE);
    while (!gameShown())
        Bench::Frame(window);
    app.GameplayState->CallEnd.Raise(*app.GameplayState);
    while (!titleShown())
        Bench::Frame(window);

    PrintCounts("before", app);
    PrintHeader();
    const Memory start = Now();
    PrintRow("start, on the title", start);
    for (int i = 0; i < Switches / 2; ++i)
    {
        Tap(window, GLFW_KEY_SPACE);
        while (!gameShown())
            Bench::Frame(window);
        // A game that does not end on its own meanwhile.
        app.GameplayState->Score = 1'000'000;
        app.GameplayState->CallEnd.Raise(*app.GameplayState);
        while (!titleShown())
            Bench::Frame(window);
    }
    PrintRow(std::to_string(Switches) + " title/game switches", Now());

    Tap(window, GLFW_KEY_SPACE);
    while (!gameShown())
        Bench::Frame(window);
    app.GameplayState->Score = 1'000'000;
    PrintRow("in the game, before Escape", Now());
    for (int i = 1; i <= EscapePresses; ++i)
    {
        Tap(window, GLFW_KEY_ESCAPE);
        if (i % PressesPerRow == 0)
            PrintRow(std::to_string(i) + " Escape presses", Now());
    }
    const Memory end = Now();
    std::printf("%-36s %10.1f %10.2f %12.2f %12.2f\n", "grown over the soak", end.Resident - start.Resident,
                end.CppHeap - start.CppHeap, end.MallocInUse - start.MallocInUse,
                end.MallocHeld - start.MallocHeld);
    PrintCounts("after", app);
    return 0;
}

} // namespace

int main()
{
    Core::Sound::EndProcess(Run());
}
