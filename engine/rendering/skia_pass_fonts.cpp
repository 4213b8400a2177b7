#include "engine/core/logging/logger.hpp"
#include "engine/core/read_only_file.hpp"
#include "engine/rendering/skia_pass.hpp"

#include <cairo-ft.h>
#include <fontconfig/fontconfig.h>
#include <ft2build.h>
#include FT_FREETYPE_H

#include <filesystem>
#include <stdexcept>

namespace Core::Rendering
{
namespace
{
using Logging::Logger;

// One FreeType library for the whole run; faces made from it are used on the main thread only.
FT_Library FreeTypeLibrary()
{
    static FT_Library library = []
    {
        FT_Library made = nullptr;
        if (FT_Init_FreeType(&made) != 0)
            throw std::runtime_error("FreeType could not be initialised");
        return made;
    }();
    return library;
}

void DoneFace(void* face)
{
    FT_Done_Face(static_cast<FT_Face>(face));
}

// Takes the FreeType face over: Cairo releases it together with the typeface. Null when Cairo
// cannot wrap it.
SkiaTypeface* TypefaceOver(FT_Face face)
{
    static const cairo_user_data_key_t faceKey{};
    SkiaTypeface* typeface = cairo_ft_font_face_create_for_ft_face(face, 0);
    if (cairo_font_face_status(typeface) != CAIRO_STATUS_SUCCESS ||
        cairo_font_face_set_user_data(typeface, &faceKey, face, DoneFace) != CAIRO_STATUS_SUCCESS)
    {
        cairo_font_face_destroy(typeface);
        FT_Done_Face(face);
        return nullptr;
    }
    return typeface;
}

SkiaTypeface* TypefaceFromFile(const char* file, FT_Long index)
{
    FT_Face face = nullptr;
    if (FT_New_Face(FreeTypeLibrary(), file, index, &face) != 0)
        return nullptr;
    return TypefaceOver(face);
}

bool HasFamily(FcPattern* font, const std::string& family)
{
    FcChar8* name = nullptr;
    for (int i = 0; FcPatternGetString(font, FC_FAMILY, i, &name) == FcResultMatch; ++i)
    {
        if (FcStrCmpIgnoreCase(name, reinterpret_cast<const FcChar8*>(family.c_str())) == 0)
            return true;
    }
    return false;
}

// The installed font fontconfig picks for a family in the normal style; an empty family asks
// for the default. Fontconfig always answers with some substitute, so a named family counts only
// when the answer carries that name. Null when there is no such font.
SkiaTypeface* MatchTypeface(const std::string& family)
{
    FcPattern* pattern = FcPatternCreate();
    if (pattern == nullptr)
        return nullptr;
    if (!family.empty())
        FcPatternAddString(pattern, FC_FAMILY, reinterpret_cast<const FcChar8*>(family.c_str()));
    FcPatternAddInteger(pattern, FC_WEIGHT, FC_WEIGHT_REGULAR);
    FcPatternAddInteger(pattern, FC_SLANT, FC_SLANT_ROMAN);
    FcPatternAddInteger(pattern, FC_WIDTH, FC_WIDTH_NORMAL);
    FcConfigSubstitute(nullptr, pattern, FcMatchPattern);
    FcDefaultSubstitute(pattern);
    FcResult result = FcResultNoMatch;
    FcPattern* font = FcFontMatch(nullptr, pattern, &result);
    FcPatternDestroy(pattern);
    if (font == nullptr)
        return nullptr;

    SkiaTypeface* typeface = nullptr;
    FcChar8* file = nullptr;
    int index = 0;
    if ((family.empty() || HasFamily(font, family)) &&
        FcPatternGetString(font, FC_FILE, 0, &file) == FcResultMatch)
    {
        FcPatternGetInteger(font, FC_INDEX, 0, &index);
        typeface = TypefaceFromFile(reinterpret_cast<const char*>(file), index);
    }
    FcPatternDestroy(font);
    return typeface;
}

// One default typeface for the whole run. Cairo's own default face stands in should the system
// have no usable font at all, so the answer is never null.
SkiaTypeface* DefaultTypeface()
{
    static SkiaTypeface* const typeface = []
    {
        SkiaTypeface* found = nullptr;
        try
        {
            found = MatchTypeface("");
        }
        catch (const std::exception&)
        {
        }
        if (found == nullptr)
            found = cairo_toy_font_face_create("", CAIRO_FONT_SLANT_NORMAL, CAIRO_FONT_WEIGHT_NORMAL);
        return found;
    }();
    return typeface;
}

SkiaPass::TypefaceCache::mapped_type Held(SkiaTypeface* typeface)
{
    return {typeface, cairo_font_face_destroy};
}
} // namespace

SkiaTypeface* SkiaPass::LoadFont(const std::string& path, const std::optional<std::string>& familyName)
{
    if (!Core::IsFile(path))
    {
        Logger::Log<Logging::Error>("Font file not found: " + path);
        return nullptr;
    }
    try
    {
        SkiaTypeface* typeface = TypefaceFromFile(path.c_str(), 0);
        if (typeface == nullptr)
        {
            Logger::Log<Logging::Error>("Failed to load font from: " + path);
            return nullptr;
        }
        auto held = Held(typeface);
        const std::string family = familyName ? *familyName : std::filesystem::path(path).stem().string();
        Typefaces().insert_or_assign(family, std::move(held));
        return typeface;
    }
    catch (const std::exception& error)
    {
        Logger::Log<Logging::Error>("Error loading font " + path + ": " + error.what());
        return nullptr;
    }
}

SkiaTypeface* SkiaPass::GetOrCreateTypeface(const std::string& familyName)
{
    TypefaceCache& typefaces = Typefaces();
    if (const auto found = typefaces.find(familyName); found != typefaces.end())
        return found->second.get();

    SkiaTypeface* typeface = nullptr;
    try
    {
        typeface = MatchTypeface(familyName);
    }
    catch (const std::exception&)
    {
    }
    if (typeface == nullptr)
        typeface = cairo_font_face_reference(DefaultTypeface());
    typefaces.emplace(familyName, Held(typeface));
    return typeface;
}

SkiaFont* SkiaPass::GetOrCreateFont(const std::string& familyName, int size)
{
    FontCache& fonts = Fonts();
    if (const auto family = fonts.find(familyName); family != fonts.end())
    {
        if (const auto found = family->second.find(size); found != family->second.end())
            return found->second.get();
    }
    auto font = std::make_unique<SkiaFont>(GetOrCreateTypeface(familyName), static_cast<float>(size));
    SkiaFont* made = font.get();
    fonts[familyName].emplace(size, std::move(font));
    return made;
}

SkiaPass::TypefaceCache& SkiaPass::Typefaces()
{
    static auto* const typefaces = new TypefaceCache();
    return *typefaces;
}

SkiaPass::FontCache& SkiaPass::Fonts()
{
    static auto* const fonts = new FontCache();
    return *fonts;
}

} // namespace Core::Rendering
