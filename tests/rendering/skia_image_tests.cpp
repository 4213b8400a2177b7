#include "engine/rendering/skia_canvas.hpp"
#include "engine/rendering/skia_pass.hpp"
#include "skia_test_files.hpp"
#include "tests/support/occurrences.hpp"
#include "tests/support/temporary_directory.hpp"

#include <gtest/gtest.h>

#include <algorithm>
#include <chrono>
#include <filesystem>
#include <fstream>
#include <iterator>
#include <string>
#include <thread>
#include <vector>

#include <sys/stat.h>

using Core::Rendering::SkiaBitmap;
using Core::Rendering::SkiaCanvas;
using Core::Rendering::SkiaPass;
using testing::internal::CaptureStdout;
using testing::internal::GetCapturedStdout;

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

// A failed load leaves no bitmap behind: once a picture is at the path, the next call reads it.
void ExpectTheFailureForgottenOnceThePictureIsThere(const std::string& path)
{
    EXPECT_FALSE(SkiaPass::Images().contains(path));
    WritePng(path, 2, 2, OpaqueBlue2x2);
    EXPECT_NE(SkiaPass::LoadImage(path), nullptr);
}

std::string ContentOf(const std::string& path)
{
    std::ifstream file(path, std::ios::binary);
    return {std::istreambuf_iterator<char>(file), {}};
}

timespec ChangeTimeOf(const std::string& path)
{
    struct stat info
    {
    };
    EXPECT_EQ(::stat(path.c_str(), &info), 0) << path;
    return info.st_ctim;
}

bool SameTime(const timespec& one, const timespec& other)
{
    return one.tv_sec == other.tv_sec && one.tv_nsec == other.tv_nsec;
}

// A PNG file's bytes, large enough to be cut in its pixel data: 16 x 16 pixels of a gradient.
std::string GradientPng(const TestSupport::TemporaryDirectory& folder)
{
    std::vector<std::uint8_t> rgba;
    for (int i = 0; i < 16 * 16; ++i)
        rgba.insert(rgba.end(), {static_cast<std::uint8_t>(i), static_cast<std::uint8_t>(255 - i), 7, 255});
    const std::string path = folder.PathOf("gradient.png");
    WritePng(path, 16, 16, rgba);
    return ContentOf(path);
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

// A damaged picture is left out like a missing one, so the rest of the interface is drawn: one
// Error naming the file and what is wrong with it, and no read again while the file stays as it is.
TEST(SkiaImages, DamagedFileGivesNoBitmapAndOneErrorNamingItAndTheReason)
{
    TestSupport::TemporaryDirectory folder;
    const std::string png = GradientPng(folder);
    std::string tooWide;
    {
        const std::string path = folder.PathOf("wide.png");
        WritePng(path, 32768, 1, std::vector<std::uint8_t>(32768 * 4, 255));
        tooWide = ContentOf(path);
    }
    const std::string undecodable = "STBI could not load an image from the provided data: ";
    const struct
    {
        const char* Name;
        std::string Bytes;
        std::string Reason;
    } cases[] = {
        {"cut-in-the-pixels.png", png.substr(0, 60), undecodable + "outofdata"},
        // stb_image would name the next chunk "I", or nothing, from the bytes it finds missing.
        {"cut-in-a-chunk-header.png", png.substr(0, 38), undecodable + "the data is damaged or cut short"},
        {"cut-before-a-chunk.png", png.substr(0, 33), undecodable + "the data is damaged or cut short"},
        {"words.png", "not a png at all", undecodable + "unknown image type"},
        {"empty.png", "", undecodable + "there is no data"},
        {"too-wide-for-a-bitmap.png", tooWide, "no bitmap of 32768 x 1 pixels: "},
    };
    for (const auto& c : cases)
    {
        const std::string path = folder.Write(c.Name, c.Bytes);
        CaptureStdout();
        SkiaBitmap* first = nullptr;
        SkiaBitmap* second = nullptr;
        EXPECT_NO_THROW(first = SkiaPass::LoadImage(path)) << c.Name;
        EXPECT_NO_THROW(second = SkiaPass::LoadImage(path)) << c.Name;
        const std::string output = GetCapturedStdout();

        EXPECT_EQ(first, nullptr) << c.Name;
        EXPECT_EQ(second, nullptr) << c.Name;
        EXPECT_EQ(output.rfind("#[ERROR] Cannot use the interface image " + path + ": " + c.Reason, 0), 0u)
            << output;
        EXPECT_EQ(TestSupport::Occurrences(output, "#[ERROR]"), 1u) << "reported once; " << output;
        ExpectTheFailureForgottenOnceThePictureIsThere(path);
    }
}

// Mended in place the way cp -p, rsync -a or tar x restore a file, with its length and write time
// kept: the picture still comes back without a restart.
TEST(SkiaImages, DamagedFileIsReadAgainOnceMendedEvenWithItsLengthAndWriteTimeKept)
{
    TestSupport::TemporaryDirectory folder;
    const std::string png = GradientPng(folder);
    // The same length with its compressed pixels zeroed: no longer decodable.
    std::string damaged = png;
    std::fill(damaged.begin() + 41, damaged.end() - 12, '\0');
    const std::string path = folder.Write("icon.png", damaged);
    const auto damagedAt = std::filesystem::last_write_time(path);
    const timespec damagedChange = ChangeTimeOf(path);
    CaptureStdout();
    EXPECT_EQ(SkiaPass::LoadImage(path), nullptr);
    EXPECT_EQ(SkiaPass::LoadImage(path), nullptr);
    const std::string output = GetCapturedStdout();
    EXPECT_EQ(TestSupport::Occurrences(output, "#[ERROR]"), 1u)
        << "not read again while untouched; " << output;

    // The change time has a coarse clock: a mend in the same tick as the damage would not show, so
    // it is mended again until a later tick.
    const auto patience = std::chrono::steady_clock::now() + std::chrono::seconds(3);
    for (;;)
    {
        folder.Write("icon.png", png);
        std::filesystem::last_write_time(path, damagedAt);
        if (!SameTime(ChangeTimeOf(path), damagedChange) || std::chrono::steady_clock::now() > patience)
            break;
        std::this_thread::sleep_for(std::chrono::milliseconds(1));
    }
    ASSERT_FALSE(SameTime(ChangeTimeOf(path), damagedChange))
        << "the mend never got a change time of its own";
    ASSERT_EQ(std::filesystem::file_size(path), damaged.size());
    ASSERT_EQ(std::filesystem::last_write_time(path), damagedAt);

    SkiaBitmap* mended = SkiaPass::LoadImage(path);
    ASSERT_NE(mended, nullptr);
    EXPECT_EQ(cairo_image_surface_get_width(mended), 16);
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
