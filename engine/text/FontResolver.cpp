/*
 * Turns a font name into a font file and face index. A name with a font extension is first looked
 * up as a file; otherwise, or if that fails, fontconfig ranks the installed fonts for the family,
 * and the first one covering the Chinese sample wins. resolve keeps each answer by name, including
 * an invalid one, so a name is searched and logged once.
 */
#include "engine/text/FontResolver.h"

#include <fontconfig/fontconfig.h>

#include <algorithm>
#include <cctype>
#include <cstdlib>

#include "engine/base/Log.h"
#include "engine/platform/FileUtils.h"
#include "engine/text/Utf8.h"

namespace engine {
namespace {

// Every Chinese text the game shows in a system-font label comes from a
// small set; a font that has these has the rest of them in practice.
constexpr const char* kChineseSample = "经典模式极速模式最佳通知，。";

bool hasFontFileExtension(const std::string& name) {
    const size_t dot = name.rfind('.');
    if (dot == std::string::npos) return false;
    std::string ext = name.substr(dot + 1);
    // The unsigned char parameter matters: tolower is undefined for negative values, which bytes
    // of UTF-8 names can be.
    std::transform(ext.begin(), ext.end(), ext.begin(), [](unsigned char c) { return char(std::tolower(c)); });
    return ext == "ttf" || ext == "ttc" || ext == "otf";
}

// "fonts/Title.ttf" gives "Title". The dot is searched after the directory is cut off, so a dot in
// a directory name does no harm.
std::string familyFromFileName(const std::string& name) {
    const size_t slash = name.find_last_of('/');
    std::string stem = slash == std::string::npos ? name : name.substr(slash + 1);
    const size_t dot = stem.rfind('.');
    return dot == std::string::npos ? stem : stem.substr(0, dot);
}

// The process's fontconfig setup, loaded on first use and released at exit
// (fontconfig keeps internal allocations that only FcFini frees).
FcConfig* fontConfig() {
    static FcConfig* config = [] {
        if (!FcInit()) return static_cast<FcConfig*>(nullptr);
        std::atexit(FcFini);
        return FcConfigGetCurrent();
    }();
    return config;
}

// An empty list passes with any charset, while a null charset fails even then.
bool charsetHasAll(const FcCharSet* charset, const std::u32string& codePoints) {
    if (charset == nullptr) return false;
    for (const char32_t cp : codePoints) {
        if (!FcCharSetHasChar(charset, static_cast<FcChar32>(cp))) return false;
    }
    return true;
}

// Writes out only on success. A pattern that does not state whether it is scalable is accepted,
// and one without an index means face 0. The path is copied, as the string belongs to the pattern.
bool locationOf(FcPattern* font, FontLocation& out) {
    FcChar8* file = nullptr;
    if (FcPatternGetString(font, FC_FILE, 0, &file) != FcResultMatch || file == nullptr) return false;
    FcBool scalable = FcFalse;
    if (FcPatternGetBool(font, FC_SCALABLE, 0, &scalable) == FcResultMatch && !scalable) return false;
    int index = 0;
    if (FcPatternGetInteger(font, FC_INDEX, 0, &index) != FcResultMatch) index = 0;
    // The upper bits of an index name a variable-font instance; we use the face.
    out.file = reinterpret_cast<const char*>(file);
    // For example, 0x20001 gives face 1.
    out.faceIndex = index & 0xFFFF;
    return true;
}

}  // namespace

FontResolver* FontResolver::getInstance() {
    static FontResolver* instance = new FontResolver();
    return instance;
}

const char* FontResolver::requiredChineseSample() { return kChineseSample; }

FontLocation FontResolver::resolve(const std::string& fontName) {
    if (auto it = cache_.find(fontName); it != cache_.end()) return it->second;
    FontLocation location = resolveUncached(fontName);
    if (!location.isValid()) log("FontResolver: no font found for \"%s\"", fontName.c_str());
    cache_.emplace(fontName, location);
    return location;
}

FontLocation FontResolver::resolveUncached(const std::string& fontName) const {
    std::string family = fontName;
    if (hasFontFileExtension(fontName)) {
        const std::string path = FileUtils::getInstance()->fullPathForFilename(fontName);
        // A file found here is taken as it is, without the check for Chinese glyphs.
        if (!path.empty()) return FontLocation{path, 0};
        family = familyFromFileName(fontName);
    }

    FcConfig* config = fontConfig();
    if (config == nullptr) return {};
    FcPattern* pattern = FcPatternCreate();
    if (pattern == nullptr) return {};
    // With an empty name, only the language and scalability steer the match.
    if (!family.empty()) FcPatternAddString(pattern, FC_FAMILY, reinterpret_cast<const FcChar8*>(family.c_str()));
    FcPatternAddString(pattern, FC_LANG, reinterpret_cast<const FcChar8*>("zh-cn"));
    FcPatternAddBool(pattern, FC_SCALABLE, FcTrue);
    // Both substitutions must precede the sort: they add the configured aliases and the defaults
    // that fontconfig matches against.
    FcConfigSubstitute(config, pattern, FcMatchPattern);
    FcDefaultSubstitute(pattern);

    FcResult result = FcResultNoMatch;
    // FcFalse keeps the list untrimmed. Trimming drops fonts whose characters earlier ones already
    // cover together, and such a font may be the only one that holds the whole sample by itself.
    FcFontSet* fonts = FcFontSort(config, pattern, FcFalse, nullptr, &result);
    FcPatternDestroy(pattern);
    if (fonts == nullptr) return {};

    // Best match first; take the first one that shows the Chinese texts,
    // else the best scalable match at all.
    const std::u32string sample = decodeUtf8(kChineseSample);
    FontLocation chosen;
    FontLocation fallback;
    for (int i = 0; i < fonts->nfont; ++i) {
        FontLocation candidate;
        if (!locationOf(fonts->fonts[i], candidate)) continue;
        if (!fallback.isValid()) fallback = candidate;
        // The charset belongs to the pattern, so it is read before the font set is destroyed and
        // not freed here.
        FcCharSet* charset = nullptr;
        if (FcPatternGetCharSet(fonts->fonts[i], FC_CHARSET, 0, &charset) == FcResultMatch &&
            charsetHasAll(charset, sample)) {
            chosen = candidate;
            break;
        }
    }
    // chosen and fallback hold their own copies of the path, so they outlive the set.
    FcFontSetDestroy(fonts);
    if (!chosen.isValid() && fallback.isValid()) {
        log("FontResolver: no installed font has Chinese glyphs; \"%s\" uses %s", fontName.c_str(),
            fallback.file.c_str());
        return fallback;
    }
    return chosen;
}

// Reads the font file itself on each call, so it also works for fonts that are not installed. The
// pattern owns the charset and is destroyed only after the check.
bool FontResolver::fontHasGlyphs(const FontLocation& location, const std::string& utf8) {
    if (!location.isValid()) return false;
    int count = 0;
    FcPattern* pattern = FcFreeTypeQuery(reinterpret_cast<const FcChar8*>(location.file.c_str()),
                                         location.faceIndex, nullptr, &count);
    if (pattern == nullptr) return false;
    FcCharSet* charset = nullptr;
    const bool ok = FcPatternGetCharSet(pattern, FC_CHARSET, 0, &charset) == FcResultMatch &&
                    charsetHasAll(charset, decodeUtf8(utf8));
    FcPatternDestroy(pattern);
    return ok;
}

}  // namespace engine
