#include "platform/linux/FreeTypeFonts.h"

#include <fontconfig/fontconfig.h>
#include <ft2build.h>
#include FT_FREETYPE_H
#include FT_MULTIPLE_MASTERS_H
#include FT_TRUETYPE_TABLES_H

#include <memory>
#include <string_view>

namespace orvane {
namespace {

class Library
{
public:
    Library()
    {
        if (FT_Init_FreeType(&library) != 0) {
            library = nullptr;
        }
    }
    ~Library()
    {
        if (library != nullptr) {
            FT_Done_FreeType(library);
        }
    }
    Library(const Library&) = delete;
    Library& operator=(const Library&) = delete;

    FT_Library library = nullptr;
};

struct FaceRelease
{
    void operator()(FT_Face face) const { FT_Done_Face(face); }
};
using OpenFace = std::unique_ptr<FT_FaceRec_, FaceRelease>;

struct PatternRelease
{
    void operator()(FcPattern* pattern) const { FcPatternDestroy(pattern); }
};
using Pattern = std::unique_ptr<FcPattern, PatternRelease>;

std::string tagText(FT_ULong tag)
{
    std::string text(4, ' ');
    for (int byte = 0; byte < 4; ++byte) {
        text[static_cast<std::size_t>(byte)] = static_cast<char>((tag >> (24 - 8 * byte)) & 0xFF);
    }
    return text;
}

double fromFixed(FT_Fixed value)
{
    return static_cast<double>(value) / 65536.0;
}

std::vector<FontFace::Axis> axesOf(FT_Library library, FT_Face face)
{
    std::vector<FontFace::Axis> axes;
    if (!FT_HAS_MULTIPLE_MASTERS(face)) {
        return axes;
    }
    FT_MM_Var* variations = nullptr;
    if (FT_Get_MM_Var(face, &variations) != 0) {
        return axes;
    }
    for (FT_UInt index = 0; index < variations->num_axis; ++index) {
        const FT_Var_Axis& axis = variations->axis[index];
        axes.push_back({tagText(axis.tag), fromFixed(axis.minimum), fromFixed(axis.def), fromFixed(axis.maximum)});
    }
    FT_Done_MM_Var(library, variations);
    return axes;
}

// Everything but where the face's bytes are.
FontFace describe(FT_Library library, FT_Face face, long index)
{
    FontFace result;
    result.index = index;
    result.family = face->family_name != nullptr ? face->family_name : "";
    result.style = face->style_name != nullptr ? face->style_name : "";
    result.axes = axesOf(library, face);
    if (const auto* os2 = static_cast<const TT_OS2*>(FT_Get_Sfnt_Table(face, FT_SFNT_OS2)); os2 != nullptr) {
        result.weightClass = os2->usWeightClass;
    }
    return result;
}

std::optional<FontFace> installedFace(const std::filesystem::path& file, long index)
{
    Library library;
    FT_Face opened = nullptr;
    if (library.library == nullptr || FT_New_Face(library.library, file.c_str(), index, &opened) != 0) {
        return std::nullopt;
    }
    const OpenFace face(opened);
    FontFace result = describe(library.library, face.get(), index);
    result.file = file;
    return result;
}

// fontconfig's best match for a pattern such as "sans-serif" or a family name, at size 12.
// fontconfig resolves generic names by the locale's language: under a Chinese locale "sans-serif"
// is the CJK face, whose Latin letters and digits come in one weight only. The match is made for
// Latin text, so the interface keeps a face with its weights whatever the language, and text falls
// back to the CJK face only for the characters the Latin face lacks.
Pattern match(const FcChar8* family)
{
    Pattern pattern(FcPatternCreate());
    if (!pattern) {
        return nullptr;
    }
    FcPatternAddString(pattern.get(), FC_FAMILY, family);
    FcPatternAddString(pattern.get(), FC_LANG, reinterpret_cast<const FcChar8*>("en"));
    FcPatternAddDouble(pattern.get(), FC_SIZE, 12.0);
    FcConfigSubstitute(nullptr, pattern.get(), FcMatchPattern);
    FcDefaultSubstitute(pattern.get());
    FcResult result = FcResultNoMatch;
    return Pattern(FcFontMatch(nullptr, pattern.get(), &result));
}

bool hasFamily(const FcPattern* font, std::string_view family)
{
    FcChar8* name = nullptr;
    for (int which = 0; FcPatternGetString(font, FC_FAMILY, which, &name) == FcResultMatch; ++which) {
        if (family == reinterpret_cast<const char*>(name)) {
            return true;
        }
    }
    return false;
}

std::optional<FontFace> faceOf(const FcPattern* font)
{
    FcChar8* file = nullptr;
    int index = 0;
    if (FcPatternGetString(font, FC_FILE, 0, &file) != FcResultMatch) {
        return std::nullopt;
    }
    if (FcPatternGetInteger(font, FC_INDEX, 0, &index) != FcResultMatch) {
        index = 0;
    }
    return installedFace(reinterpret_cast<const char*>(file), index);
}

std::optional<FontFace> defaultFace(const char* generic)
{
    const Pattern font = match(reinterpret_cast<const FcChar8*>(generic));
    return font ? faceOf(font.get()) : std::nullopt;
}

} // namespace

FreeTypeFonts::FreeTypeFonts() = default;

std::optional<FontFace> FreeTypeFonts::face(std::string data) const
{
    auto bytes = std::make_shared<const std::string>(std::move(data));
    Library library;
    FT_Face opened = nullptr;
    if (library.library == nullptr
        || FT_New_Memory_Face(library.library, reinterpret_cast<const FT_Byte*>(bytes->data()),
                              static_cast<FT_Long>(bytes->size()), 0, &opened)
            != 0) {
        return std::nullopt;
    }
    const OpenFace face(opened);
    FontFace result = describe(library.library, face.get(), 0);
    result.data = std::move(bytes);
    return result;
}

std::optional<FontFace> FreeTypeFonts::installed(const std::string& family) const
{
    // fontconfig always matches something and compares names loosely, so the match must carry the
    // name exactly.
    const Pattern font = match(reinterpret_cast<const FcChar8*>(family.c_str()));
    if (!font || !hasFamily(font.get(), family)) {
        return std::nullopt;
    }
    return faceOf(font.get());
}

std::optional<std::string> FreeTypeFonts::latinFamily(const std::string& family)
{
    const Pattern font = match(reinterpret_cast<const FcChar8*>(family.c_str()));
    FcChar8* name = nullptr;
    if (!font || FcPatternGetString(font.get(), FC_FAMILY, 0, &name) != FcResultMatch) {
        return std::nullopt;
    }
    return std::string(reinterpret_cast<const char*>(name));
}

std::optional<FontFace> FreeTypeFonts::systemFace() const
{
    return defaultFace("sans-serif");
}

std::optional<FontFace> FreeTypeFonts::monospacedFace() const
{
    return defaultFace("monospace");
}

std::optional<FontFace> FreeTypeFonts::serifFace() const
{
    return defaultFace("serif");
}

} // namespace orvane
