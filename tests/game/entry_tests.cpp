// The game's executable as a user starts it.
#include "child_process.hpp"
#include "game_run.hpp"
#include "x_connection.hpp"

#include <gtest/gtest.h>
// After the test framework: Xlib's macros (None, Bool, ...) would break its headers.
#include <X11/Xlib.h>

#include <chrono>
#include <memory>
#include <optional>
#include <string>
#include <thread>
#include <vector>

using namespace std::chrono_literals;
using TestSupport::ChildProcess;
using TestSupport::XConnection;

namespace
{

constexpr auto Patience = 20s;

} // namespace

TEST(GameExecutable, OpensTheWindowRunsItsLoopAndEndsCleanlyWhenClosed)
{
    XConnection x;
    ASSERT_NE(x.Get(), nullptr) << "the tests run under an X server";
    // In the folder with its shaders and assets, where nothing is missing to complain about.
    TestSupport::RuntimeCopy folder;
    ChildProcess game(VD_GAME_EXECUTABLE, {}, {}, folder.Root().string());

    // Found once it is shown.
    std::optional<XID> window;
    XWindowAttributes attributes{};
    const auto shown = [&]
    {
        window = x.WindowOf(game.Pid());
        return window && XGetWindowAttributes(x.Get(), *window, &attributes) != 0 &&
               attributes.map_state == IsViewable;
    };
    const auto deadline = std::chrono::steady_clock::now() + Patience;
    while (!shown() && game.IsRunning() && std::chrono::steady_clock::now() < deadline)
        std::this_thread::sleep_for(20ms);
    ASSERT_TRUE(window.has_value()) << game.Output();
    ASSERT_EQ(attributes.map_state, IsViewable);
    EXPECT_EQ(attributes.width, 800);
    EXPECT_EQ(attributes.height, 600);
    EXPECT_EQ(x.Title(*window), "Vadi Devizu");

    // The loop keeps running until the window is asked to close.
    EXPECT_FALSE(game.WaitFor(300ms).has_value()) << game.Output();
    x.AskToClose(*window);
    const std::optional<int> status = game.WaitFor(Patience);
    ASSERT_TRUE(status.has_value()) << "still running after the close";
    EXPECT_EQ(*status, 0) << game.Output();
    EXPECT_EQ(game.Output(), "") << "nothing went wrong on the way";
}

TEST(GameExecutable, FailedStartEndsWithAReasonInsteadOfWaiting)
{
    struct Case
    {
        std::map<std::string, std::optional<std::string>> Environment;
        std::string Reason;
    };
    const std::vector<Case> cases = {
        {{{"DISPLAY", std::nullopt}, {"WAYLAND_DISPLAY", std::nullopt}}, "DISPLAY"},
        // Mesa then offers 4.5 at most, and no 4.6 core context can be had.
        {{{"MESA_GL_VERSION_OVERRIDE", "4.5"}}, "The window could not be created: "},
    };
    for (const Case& c : cases)
    {
        ChildProcess game(VD_GAME_EXECUTABLE, c.Environment);
        const std::optional<int> status = game.WaitFor(Patience);
        ASSERT_TRUE(status.has_value()) << c.Reason << ": still running";
        EXPECT_NE(*status, 0) << c.Reason;
        const std::string& output = game.Output();
        EXPECT_EQ(output.rfind("#[ERROR] Vadi Devizu could not start: ", 0), 0u) << output;
        EXPECT_NE(output.find(c.Reason), std::string::npos) << output;
    }
}
