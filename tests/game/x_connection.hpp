#pragma once

#include <cstdint>
#include <optional>
#include <string>
#include <sys/types.h>
#include <vector>

// Xlib's own types, without its macros (None, Bool, ...) that would break the test framework.
typedef struct _XDisplay Display;
typedef unsigned long XID;

namespace TestSupport
{

// What a window shows, as rows of RGB pixels, the top row first.
struct Screenshot
{
    int Width = 0;
    int Height = 0;
    std::vector<std::uint8_t> Rgb;

    const std::uint8_t* At(int x, int y) const { return &Rgb[(static_cast<std::size_t>(y) * Width + x) * 3]; }
};

// The test's own X connection, to find a program's window, look at it and close it as a window
// manager would.
class XConnection
{
  public:
    XConnection();
    ~XConnection();
    XConnection(const XConnection&) = delete;
    XConnection& operator=(const XConnection&) = delete;

    Display* Get() const { return display_; }

    // The top-level window of the process, when it has one.
    std::optional<XID> WindowOf(pid_t pid);
    // The window of the process once it is mapped and viewable.
    std::optional<XID> ShownWindowOf(pid_t pid);
    std::string Title(XID window);
    // Width and height of the window.
    std::pair<int, int> Size(XID window);
    // What the X server shows in the window now; empty when it cannot be read.
    Screenshot Capture(XID window);
    // What a window manager sends when the user clicks the close button.
    void AskToClose(XID window);

  private:
    Display* display_;
};

} // namespace TestSupport
