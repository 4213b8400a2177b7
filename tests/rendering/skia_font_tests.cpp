/*
 * Checks the static typeface and font caches in SkiaPass. Typefaces are keyed by family name and
 * fonts by family and size. Fonts can be loaded from a file under a given name or under the file's
 * stem, and installed families can be looked up by name, while unknown families share one default
 * typeface. Reloading a family replaces its typeface, but fonts made earlier keep theirs. Because
 * the caches persist across tests in the process, tests compare sizes before and after, or compare
 * pointers, and never assume an empty cache.
 */
#include "engine/rendering/skia_canvas.hpp"
#include "engine/rendering/skia_pass.hpp"
#include "tests/support/temporary_directory.hpp"

#include <cairo-ft.h>
#include <gtest/gtest.h>

using Core::Rendering::SkiaCanvas;
using Core::Rendering::SkiaFont;
using Core::Rendering::SkiaPass;
using Core::Rendering::SkiaTypeface;
using testing::internal::CaptureStdout;
using testing::internal::GetCapturedStdout;

namespace
{
// System font files: loaded without a name, the first is cached under its stem "eurof55".
const std::string Eurofurence = "/usr/share/fonts/truetype/eurofurence/eurof55.ttf";
const std::string DejaVuSans = "/usr/share/fonts/truetype/dejavu/DejaVuSans.ttf";

// The family name FreeType reads from the typeface's font file.
std::string FamilyOf(SkiaTypeface* typeface)
{
    // A scaled font is created at size 12 only to reach its FreeType face, which is locked and
    // unlocked in pairs; the result is empty when there is no face or no family name.
    cairo_matrix_t size, identity;
    cairo_matrix_init_scale(&size, 12, 12);
    cairo_matrix_init_identity(&identity);
    cairo_font_options_t* options = cairo_font_options_create();
    cairo_scaled_font_t* scaled = cairo_scaled_font_create(typeface, &size, &identity, options);
    cairo_font_options_destroy(options);
    FT_Face face = cairo_ft_scaled_font_lock_face(scaled);
    const std::string family = face != nullptr && face->family_name != nullptr ? face->family_name : "";
    cairo_ft_scaled_font_unlock_face(scaled);
    cairo_scaled_font_destroy(scaled);
    return family;
}

// The default initialisers take a snapshot of the cache sizes at construction, so a fresh
// CacheSizes{} compared with an earlier one shows whether any cache grew.
struct CacheSizes
{
    std::size_t Typefaces = SkiaPass::Typefaces().size();
    std::size_t Fonts = SkiaPass::Fonts().size();
    bool operator==(const CacheSizes&) const = default;
};
} // namespace

TEST(SkiaFonts, UnloadableFontsAreLoggedAndLeaveTheCachesAlone)
{
    TestSupport::TemporaryDirectory folder;
    const std::string missing = folder.PathOf("Missing.ttf");
    const std::string notAFont = folder.Write("Broken.ttf", "this is no font");
    struct Case
    {
        std::string Path;
        std::string Message;
    };
    // The third case passes the folder itself, a path that exists but is no file; it is reported
    // as not found.
    for (const Case& c : {Case{missing, "Font file not found: " + missing},
                          Case{notAFont, "Failed to load font from: " + notAFont},
                          Case{folder.PathOf(""), "Font file not found: " + folder.PathOf("")}})
    {
        const CacheSizes before;
        CaptureStdout();
        EXPECT_EQ(SkiaPass::LoadFont(c.Path, std::string("Interface")), nullptr);
        const std::string output = GetCapturedStdout();
        // rfind at position 0 requires the error line to start the captured output.
        EXPECT_EQ(output.rfind("#[ERROR] " + c.Message + "#\n", 0), 0u) << output;
        EXPECT_EQ(CacheSizes{}, before);
        EXPECT_FALSE(SkiaPass::Typefaces().contains("Interface"));
    }
}

// The family FreeType reads from the file ("eurofurence") is independent of the cache key, which
// is either the given name or the file stem.
TEST(SkiaFonts, FamilyComesFromTheGivenNameOrTheFileName)
{
    SkiaTypeface* byFile = SkiaPass::LoadFont(Eurofurence);
    ASSERT_NE(byFile, nullptr);
    EXPECT_EQ(SkiaPass::Typefaces().at("eurof55").get(), byFile);
    EXPECT_EQ(FamilyOf(byFile), "eurofurence");

    SkiaTypeface* named = SkiaPass::LoadFont(Eurofurence, std::string("GrapeSoda"));
    ASSERT_NE(named, nullptr);
    EXPECT_EQ(SkiaPass::GetOrCreateTypeface("GrapeSoda"), named);
    EXPECT_FALSE(SkiaPass::Typefaces().contains("grapesoda")) << "keys are case-sensitive";
}

// A font made before the reload still holds the old typeface and keeps it alive; only fonts made
// afterwards get the new one.
TEST(SkiaFonts, ReloadingAFamilyReplacesItsTypefaceButNotItsFonts)
{
    SkiaTypeface* first = SkiaPass::LoadFont(Eurofurence, std::string("Interface"));
    SkiaFont* madeBefore = SkiaPass::GetOrCreateFont("Interface", 20);
    SkiaTypeface* second = SkiaPass::LoadFont(DejaVuSans, std::string("Interface"));
    ASSERT_NE(second, nullptr);
    ASSERT_NE(second, first);

    EXPECT_EQ(SkiaPass::GetOrCreateTypeface("Interface"), second);
    EXPECT_EQ(SkiaPass::GetOrCreateFont("Interface", 20), madeBefore);
    EXPECT_EQ(FamilyOf(madeBefore->Typeface()), "eurofurence") << "the old typeface stays alive in its font";
    EXPECT_EQ(SkiaPass::GetOrCreateFont("Interface", 21)->Typeface(), second);
}

// A family found among the installed fonts is cached, so a second lookup returns the same pointer.
TEST(SkiaFonts, InstalledFamiliesAreFoundByName)
{
    SkiaTypeface* serif = SkiaPass::GetOrCreateTypeface("DejaVu Serif");
    EXPECT_EQ(FamilyOf(serif), "DejaVu Serif");
    EXPECT_EQ(SkiaPass::GetOrCreateTypeface("DejaVu Serif"), serif);
    EXPECT_EQ(FamilyOf(SkiaPass::GetOrCreateTypeface("eurofurence")), "eurofurence");
}

// Every unknown name maps to one shared default typeface, which is stored under each name asked
// for; GetOrCreateFont registers an unknown family the same way.
TEST(SkiaFonts, UnknownFamilyGetsTheDefaultTypefaceCachedUnderItsName)
{
    SkiaTypeface* unknown = SkiaPass::GetOrCreateTypeface("No Such Family Anywhere");
    ASSERT_NE(unknown, nullptr);
    EXPECT_EQ(SkiaPass::Typefaces().at("No Such Family Anywhere").get(), unknown);
    EXPECT_EQ(SkiaPass::GetOrCreateTypeface("Another Missing Family"), unknown) << "one default typeface";
    EXPECT_NE(FamilyOf(unknown), "");
    EXPECT_NE(unknown, SkiaPass::GetOrCreateTypeface("DejaVu Serif"));

    SkiaFont* font = SkiaPass::GetOrCreateFont("Unregistered Family", 18);
    EXPECT_EQ(font->Typeface(), unknown);
    EXPECT_EQ(SkiaPass::Typefaces().at("Unregistered Family").get(), unknown);
}

TEST(SkiaFonts, OneFontPerFamilyAndSize)
{
    ASSERT_NE(SkiaPass::LoadFont(Eurofurence, std::string("GrapeSoda")), nullptr);
    SkiaFont* font = SkiaPass::GetOrCreateFont("GrapeSoda", 56);
    EXPECT_EQ(font->Size(), 56.0f);
    EXPECT_EQ(SkiaPass::GetOrCreateFont("GrapeSoda", 56), font);
    SkiaFont* smaller = SkiaPass::GetOrCreateFont("GrapeSoda", 18);
    EXPECT_NE(smaller, font);
    EXPECT_EQ(smaller->Size(), 18.0f);
    EXPECT_EQ(smaller->Typeface(), font->Typeface());
    // Fonts() groups fonts by family, so here the family holds one entry for each of the two
    // sizes.
    EXPECT_EQ(SkiaPass::Fonts().at("GrapeSoda").size(), 2u);
}

TEST(SkiaFonts, TextStartsAtTheBaselinePointInItsColour)
{
    SkiaCanvas canvas;
    canvas.Clear(0x00FFFFFF);
    const glm::vec2 point{200, 300};
    canvas.DrawText("HIH", point, *SkiaPass::GetOrCreateFont("DejaVu Sans", 40), 0xFFFF0000);
    canvas.Flush();

    const unsigned char* data = cairo_image_surface_get_data(canvas.Surface());
    const int stride = cairo_image_surface_get_stride(canvas.Surface());
    // The loops track the bounding box of every non-transparent pixel.
    int left = 800, right = -1, top = 600, bottom = -1;
    for (int y = 0; y < 600; ++y)
    {
        for (int x = 0; x < 800; ++x)
        {
            const std::uint32_t pixel = reinterpret_cast<const std::uint32_t*>(data + y * stride)[x];
            if (pixel == 0)
                continue;
            // In native ARGB the low 16 bits are green and blue, so any lit pixel must be red
            // only, premultiplied by its alpha.
            EXPECT_EQ(pixel & 0x0000FFFF, 0u) << "only red with its alpha at " << x << "," << y;
            left = std::min(left, x), right = std::max(right, x);
            top = std::min(top, y), bottom = std::max(bottom, y);
        }
    }
    // Capitals without descenders sit on the baseline, starting at the point.
    EXPECT_GE(left, 200);
    EXPECT_LE(left, 206);
    EXPECT_LE(bottom, 300);
    EXPECT_GE(bottom, 298);
    EXPECT_GE(top, 300 - 40);
    EXPECT_GT(right, left + 40);
}
