#include "engine/rendering/skia_canvas.hpp"
#include "engine/rendering/skia_pass.hpp"
#include "skia_test_files.hpp"
#include "tests/support/temporary_directory.hpp"

#include <gtest/gtest.h>

#include <filesystem>

using Core::Rendering::SkiaBitmap;
using Core::Rendering::SkiaCanvas;
using Core::Rendering::SkiaPass;

namespace
{
std::uint32_t PixelOf(cairo_surface_t* surface, int x, int y)
{
    cairo_surface_flush(surface);
    const unsigned char* data = cairo_image_surface_get_data(surface);
    return reinterpret_cast<const std::uint32_t*>(data + y * cairo_image_surface_get_stride(surface))[x];
}

const std::vector<std::uint8_t> OpaqueBlue2x2 = {0, 0, 255, 255, 0, 0, 255, 255,
                                                 0, 0, 255, 255, 0, 0, 255, 255};

// A failed load leaves nothing behind: once a picture is at the path, the next call reads it.
void ExpectTheFailureForgottenOnceThePictureIsThere(const std::string& path)
{
    EXPECT_FALSE(SkiaPass::Images().contains(path));
    WritePng(path, 2, 2, OpaqueBlue2x2);
    EXPECT_NE(SkiaPass::LoadImage(path), nullptr);
}
} // namespace

TEST(SkiaImages, MissingFileIsLookedForOnEveryCall)
{
    TestSupport::TemporaryDirectory folder;
    const std::string path = folder.PathOf("late.png");
    EXPECT_EQ(SkiaPass::LoadImage(path), nullptr);
    EXPECT_EQ(SkiaPass::LoadImage(path), nullptr);
    ExpectTheFailureForgottenOnceThePictureIsThere(path);
}

TEST(SkiaImages, AFileIsReadOnceAndItsBitmapShared)
{
    TestSupport::TemporaryDirectory folder;
    const std::string path = folder.PathOf("fish.png");
    WritePng(path, 2, 2, OpaqueBlue2x2);
    SkiaBitmap* bitmap = SkiaPass::LoadImage(path);
    ASSERT_NE(bitmap, nullptr);
    EXPECT_EQ(cairo_image_surface_get_width(bitmap), 2);
    EXPECT_EQ(cairo_image_surface_get_height(bitmap), 2);

    folder.Write("fish.png", "no longer an image");
    EXPECT_EQ(SkiaPass::LoadImage(path), bitmap);
    std::filesystem::remove(path);
    EXPECT_EQ(SkiaPass::LoadImage(path), bitmap);
    EXPECT_EQ(SkiaPass::LoadImage("./" + path), nullptr) << "keyed by the path exactly as passed";
}

TEST(SkiaImages, UndecodableFileFailsWithTheDecoderReasonAndIsTriedAgain)
{
    TestSupport::TemporaryDirectory folder;
    const std::string path = folder.Write("broken.png", "not a png at all");
    try
    {
        SkiaPass::LoadImage(path);
        FAIL() << "a file that cannot be decoded must fail";
    }
    catch (const std::runtime_error& error)
    {
        const std::string message = error.what();
        const std::string head = "STBI could not load an image from the provided data: ";
        EXPECT_EQ(message.rfind(head, 0), 0u) << message;
        EXPECT_GT(message.size(), head.size()) << "the reason follows";
    }
    ExpectTheFailureForgottenOnceThePictureIsThere(path);
}

// The decoded pixels have straight alpha; Cairo composites premultiplied ones, so colours are
// multiplied by alpha on load. Opaque pixels come through unchanged.
TEST(SkiaImages, PixelsArePremultipliedNativeArgb)
{
    TestSupport::TemporaryDirectory folder;
    const std::string path = folder.PathOf("mixed.png");
    WritePng(path, 3, 1, {10, 20, 30, 255, 255, 0, 0, 128, 200, 100, 50, 0});
    SkiaBitmap* bitmap = SkiaPass::LoadImage(path);
    ASSERT_NE(bitmap, nullptr);
    EXPECT_EQ(PixelOf(bitmap, 0, 0), 0xFF0A141Eu);
    EXPECT_EQ(PixelOf(bitmap, 1, 0), 0x80800000u);
    EXPECT_EQ(PixelOf(bitmap, 2, 0), 0x00000000u);

    // Over opaque black, half-transparent red must give half red, not full red.
    SkiaCanvas canvas;
    canvas.Clear(0xFF000000);
    canvas.DrawImage(bitmap, {40, 30});
    EXPECT_EQ(PixelOf(canvas.Surface(), 40, 30), 0xFF0A141Eu) << "top-left corner at the point";
    EXPECT_EQ(PixelOf(canvas.Surface(), 41, 30), 0xFF800000u);
    EXPECT_EQ(PixelOf(canvas.Surface(), 42, 30), 0xFF000000u);
    EXPECT_EQ(PixelOf(canvas.Surface(), 39, 30), 0xFF000000u);
    EXPECT_EQ(PixelOf(canvas.Surface(), 40, 31), 0xFF000000u);
}
