// What the X server shows of the window. A window of a test running beside this one would cover
// it and spoil the read, so these run alone.
#include "skia_pass_fixture.hpp"
#include "tests/support/x_server.hpp"

#include <gtest/gtest.h>

using SkiaPassTesting::InterfaceFrames;
using SkiaPassTesting::Rgb;
using testing::internal::CaptureStdout;
using testing::internal::GetCapturedStdout;

TEST_F(InterfaceFrames, WindowShowsTheInterfaceUprightAndSkipsAFailedFrame)
{
    bool fail = false;
    OnDrawRedSquareFailingWhile(fail);
    ASSERT_TRUE(WaitConfigured());
    const auto shown = [this](int x, int y)
    { return TestSupport::XWindowPixel(Window->PlatformWindow(), x, y); };
    EXPECT_EQ(shown(50, 50), (Rgb{255, 0, 0})) << "top-left on the canvas is top-left in the window";
    EXPECT_EQ(shown(50, 549), (Rgb{0, 0, 255}));
    EXPECT_EQ(shown(400, 300), (Rgb{0, 0, 255}));

    Scene->Colour = {0, 255, 0};
    fail = true;
    CaptureStdout();
    Frame();
    GetCapturedStdout();
    EXPECT_EQ(shown(400, 300), (Rgb{0, 0, 255})) << "the failed frame is never shown";

    fail = false;
    Frame();
    EXPECT_EQ(shown(400, 300), (Rgb{0, 255, 0}));
    EXPECT_EQ(shown(50, 50), (Rgb{255, 0, 0}));
}
