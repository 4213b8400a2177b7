// The game's executable as a user starts it.
#include "child_process.hpp"

#include <gtest/gtest.h>
// After the test framework: Xlib's macros (None, Bool, ...) would break its headers.
#include <X11/Xatom.h>
#include <X11/Xlib.h>

#include <chrono>
#include <memory>
#include <optional>
#include <string>
#include <thread>
#include <vector>

using namespace std::chrono_literals;
using TestSupport::ChildProcess;

namespace
{

constexpr auto Patience = 20s;

// The X connection of the test itself, to find the game's window and ask it to close as a window
// manager would.
class XConnection
{
  public:
    XConnection() : display_(XOpenDisplay(nullptr))
    {
        // Windows of other tests come and go while we look: a request about one that is gone
        // fails, which must not end this process.
        XSetErrorHandler([](Display*, XErrorEvent*) { return 0; });
    }
    ~XConnection()
    {
        if (display_ != nullptr)
            XCloseDisplay(display_);
    }
    Display* Get() const { return display_; }

    // The top-level window of the process, when it has one.
    std::optional<Window> WindowOf(pid_t pid)
    {
        Window root = 0, parent = 0;
        Window* children = nullptr;
        unsigned int count = 0;
        if (XQueryTree(display_, DefaultRootWindow(display_), &root, &parent, &children, &count) == 0)
            return std::nullopt;
        std::optional<Window> found;
        const Atom pidAtom = XInternAtom(display_, "_NET_WM_PID", False);
        for (unsigned int i = 0; i < count && !found; ++i)
        {
            Atom type = 0;
            int format = 0;
            unsigned long items = 0, after = 0;
            unsigned char* value = nullptr;
            if (XGetWindowProperty(display_, children[i], pidAtom, 0, 1, False, XA_CARDINAL, &type, &format,
                                   &items, &after, &value) == Success &&
                value != nullptr && items == 1 &&
                *reinterpret_cast<unsigned long*>(value) == static_cast<unsigned long>(pid))
                found = children[i];
            if (value != nullptr)
                XFree(value);
        }
        if (children != nullptr)
            XFree(children);
        return found;
    }

    std::string Title(Window window)
    {
        char* name = nullptr;
        if (XFetchName(display_, window, &name) == 0 || name == nullptr)
            return {};
        std::string title(name);
        XFree(name);
        return title;
    }

    // What a window manager sends when the user clicks the close button.
    void AskToClose(Window window)
    {
        XEvent event{};
        event.xclient.type = ClientMessage;
        event.xclient.window = window;
        event.xclient.message_type = XInternAtom(display_, "WM_PROTOCOLS", False);
        event.xclient.format = 32;
        event.xclient.data.l[0] = static_cast<long>(XInternAtom(display_, "WM_DELETE_WINDOW", False));
        event.xclient.data.l[1] = CurrentTime;
        XSendEvent(display_, window, False, NoEventMask, &event);
        XFlush(display_);
    }

  private:
    Display* display_;
};

} // namespace

TEST(GameExecutable, OpensTheWindowRunsItsLoopAndEndsCleanlyWhenClosed)
{
    XConnection x;
    ASSERT_NE(x.Get(), nullptr) << "the tests run under an X server";
    ChildProcess game(VD_GAME_EXECUTABLE, {});

    // Found once it is shown.
    std::optional<Window> window;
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
