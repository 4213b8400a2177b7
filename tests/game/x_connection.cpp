/*
 * Wraps one Xlib display connection for tests: it finds a process's top-level window through its
 * _NET_WM_PID property, checks that it is viewable, reads its title and size, copies its contents
 * into an RGB Screenshot and sends it the close request a window manager would. The connection is
 * opened in the constructor and closed in the destructor, and the error handler installed there
 * applies to the whole process.
 */
#include "x_connection.hpp"

#include <X11/Xatom.h>
#include <X11/Xlib.h>
#include <X11/Xutil.h>

namespace TestSupport
{

namespace
{

// The position of a mask's lowest set bit and the mask's width, to pull one channel out of a pixel.
std::uint8_t Channel(unsigned long pixel, unsigned long mask)
{
    if (mask == 0)
        return 0;
    int shift = 0;
    // For a 16-bit red mask 0xF800 the shift is 11 and bits is 31, so a value of 31 becomes 255
    // and 16 becomes 131; for an 8-bit mask the value stays as it is.
    while (((mask >> shift) & 1ul) == 0)
        ++shift;
    const unsigned long bits = mask >> shift;
    const unsigned long value = (pixel & mask) >> shift;
    return static_cast<std::uint8_t>(value * 255ul / bits);
}

} // namespace

// XOpenDisplay(nullptr) uses the DISPLAY environment variable and returns null when it cannot
// connect, which the destructor checks.
XConnection::XConnection() : display_(XOpenDisplay(nullptr))
{
    // Windows of other tests come and go while we look: a request about one that is gone fails,
    // which must not end this process.
    XSetErrorHandler([](Display*, XErrorEvent*) { return 0; });
}

XConnection::~XConnection()
{
    if (display_ != nullptr)
        XCloseDisplay(display_);
}

std::optional<XID> XConnection::WindowOf(pid_t pid)
{
    Window root = 0, parent = 0;
    Window* children = nullptr;
    unsigned int count = 0;
    // Only the direct children of the root window are examined.
    if (XQueryTree(display_, DefaultRootWindow(display_), &root, &parent, &children, &count) == 0)
        return std::nullopt;
    std::optional<XID> found;
    const Atom pidAtom = XInternAtom(display_, "_NET_WM_PID", False);
    for (unsigned int i = 0; i < count && !found; ++i)
    {
        Atom type = 0;
        int format = 0;
        unsigned long items = 0, after = 0;
        unsigned char* value = nullptr;
        // Reads one CARDINAL item; Xlib hands back 32-bit property data as longs, hence the
        // unsigned long read.
        if (XGetWindowProperty(display_, children[i], pidAtom, 0, 1, False, XA_CARDINAL, &type, &format,
                               &items, &after, &value) == Success &&
            value != nullptr && items == 1 &&
            *reinterpret_cast<unsigned long*>(value) == static_cast<unsigned long>(pid))
            found = children[i];
        // The value is freed on every pass, matched or not.
        if (value != nullptr)
            XFree(value);
    }
    if (children != nullptr)
        XFree(children);
    return found;
}

std::optional<XID> XConnection::ShownWindowOf(pid_t pid)
{
    const std::optional<XID> window = WindowOf(pid);
    XWindowAttributes attributes{};
    // IsViewable also requires every ancestor to be mapped, so a window not yet shown counts as
    // absent.
    if (!window || XGetWindowAttributes(display_, *window, &attributes) == 0 ||
        attributes.map_state != IsViewable)
        return std::nullopt;
    return window;
}

std::string XConnection::Title(XID window)
{
    char* name = nullptr;
    if (XFetchName(display_, window, &name) == 0 || name == nullptr)
        return {};
    std::string title(name);
    XFree(name);
    return title;
}

std::pair<int, int> XConnection::Size(XID window)
{
    XWindowAttributes attributes{};
    if (XGetWindowAttributes(display_, window, &attributes) == 0)
        return {0, 0};
    return {attributes.width, attributes.height};
}

Screenshot XConnection::Capture(XID window)
{
    const auto [width, height] = Size(window);
    Screenshot shot;
    if (width <= 0 || height <= 0)
        return shot;
    XImage* image = XGetImage(display_, window, 0, 0, static_cast<unsigned int>(width),
                              static_cast<unsigned int>(height), AllPlanes, ZPixmap);
    if (image == nullptr)
        return shot;
    shot.Width = width;
    shot.Height = height;
    shot.Rgb.resize(static_cast<std::size_t>(width) * height * 3);
    for (int y = 0; y < height; ++y)
    {
        for (int x = 0; x < width; ++x)
        {
            // XGetPixel handles the image's depth and byte order, and the masks then pick out each
            // channel.
            const unsigned long pixel = XGetPixel(image, x, y);
            std::uint8_t* rgb = &shot.Rgb[(static_cast<std::size_t>(y) * width + x) * 3];
            rgb[0] = Channel(pixel, image->red_mask);
            rgb[1] = Channel(pixel, image->green_mask);
            rgb[2] = Channel(pixel, image->blue_mask);
        }
    }
    XDestroyImage(image);
    return shot;
}

void XConnection::AskToClose(XID window)
{
    XEvent event{};
    event.xclient.type = ClientMessage;
    event.xclient.window = window;
    event.xclient.message_type = XInternAtom(display_, "WM_PROTOCOLS", False);
    event.xclient.format = 32;
    event.xclient.data.l[0] = static_cast<long>(XInternAtom(display_, "WM_DELETE_WINDOW", False));
    event.xclient.data.l[1] = CurrentTime;
    // Sent with no event mask, the message goes to the client that created the window; XFlush
    // pushes it out now without waiting for any reply.
    XSendEvent(display_, window, False, NoEventMask, &event);
    XFlush(display_);
}

} // namespace TestSupport
