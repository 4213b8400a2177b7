/*
 * Fakes user input and reads server state back for a GLFW window on X11. RealInput first checks
 * for XTest and waits until the window holds the focus. Each key or button call then sends one
 * press or release and syncs, so the next event poll in the test sees it. XWindowTitle and
 * XWindowPixel ask the X server directly for what it holds and shows.
 */
#include "x_server.hpp"

#include "window_frames.hpp"

#define GLFW_INCLUDE_NONE
#include <GLFW/glfw3.h>
#define GLFW_EXPOSE_NATIVE_X11
#include <GLFW/glfw3native.h>
#include <X11/Xutil.h>
#include <X11/extensions/XTest.h>

#include <stdexcept>

namespace TestSupport
{

RealInput::RealInput(Core::GlfwWindow& window) : window_(window)
{
    int event = 0, error = 0, major = 0, minor = 0;
    // The four outputs are not used; only whether the extension exists matters.
    if (!XTestQueryExtension(glfwGetX11Display(), &event, &error, &major, &minor))
        throw std::runtime_error("The X server has no XTest extension");
    glfwFocusWindow(window_.Handle());
    // PollUntil keeps polling GLFW events for its default five seconds, so the focus change is
    // processed before any key is faked.
    if (!PollUntil([&] { return glfwGetWindowAttrib(window_.Handle(), GLFW_FOCUSED) == GLFW_TRUE; }))
        throw std::runtime_error("The window did not get the keyboard focus");
}

void RealInput::KeyDown(unsigned long keySymbol)
{
    Key(keySymbol, true);
}

void RealInput::KeyUp(unsigned long keySymbol)
{
    Key(keySymbol, false);
}

void RealInput::ButtonDown(unsigned int button)
{
    Button(button, true);
}

void RealInput::ButtonUp(unsigned int button)
{
    Button(button, false);
}

void RealInput::Key(unsigned long keySymbol, bool down)
{
    Display* display = glfwGetX11Display();
    const KeyCode code = XKeysymToKeycode(display, keySymbol);
    // Zero means the current keyboard map gives the symbol no key code.
    if (code == 0)
        throw std::runtime_error("The X keyboard map has no such key");
    XTestFakeKeyEvent(display, code, down ? True : False, CurrentTime);
    // Once the server has answered, the event waits in the client's queue for the next poll.
    XSync(display, False);
}

void RealInput::Button(unsigned int button, bool down)
{
    Display* display = glfwGetX11Display();
    XTestFakeButtonEvent(display, button, down ? True : False, CurrentTime);
    XSync(display, False);
}

std::string XWindowTitle(Core::GlfwWindow& window)
{
    char* name = nullptr;
    // A zero status and a null name both give an empty string; only a name that was fetched is
    // freed.
    if (XFetchName(glfwGetX11Display(), glfwGetX11Window(window.Handle()), &name) == 0 || name == nullptr)
        return {};
    std::string title(name);
    XFree(name);
    return title;
}

std::array<std::uint8_t, 3> XWindowPixel(Core::GlfwWindow& window, int x, int y)
{
    Display* display = glfwGetX11Display();
    // Syncing first makes the server finish earlier requests, such as a buffer swap, before the
    // pixel is read.
    XSync(display, False);
    XImage* image = XGetImage(display, glfwGetX11Window(window.Handle()), x, y, 1, 1, AllPlanes, ZPixmap);
    if (image == nullptr)
        throw std::runtime_error("The window's pixels could not be read");
    const unsigned long pixel = XGetPixel(image, 0, 0);
    // After masking, red is taken from bits 16 to 23, green from 8 to 15 and blue from 0 to 7:
    // pixel 0xFF8000 with masks 0xFF0000, 0xFF00 and 0xFF gives (255, 128, 0).
    const std::array<std::uint8_t, 3> rgb = {static_cast<std::uint8_t>((pixel & image->red_mask) >> 16),
                                             static_cast<std::uint8_t>((pixel & image->green_mask) >> 8),
                                             static_cast<std::uint8_t>(pixel & image->blue_mask)};
    XDestroyImage(image);
    return rgb;
}

} // namespace TestSupport
