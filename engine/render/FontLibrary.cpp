/*
 * Ranks installed font faces for a family and language through fontconfig, then opens a chosen
 * face with SDL_ttf out of a memory-mapped file. Three maps keep the results: candidate lists by
 * family and language, opened fonts by file, face index, size step and outline, and mappings by
 * path. An opened font goes on reading from its mapping, and the character sets belong to the
 * candidate lists, so clear() releases all three together. References and pointers handed out hold
 * until clear(), which adding a font folder also calls.
 */
#include "engine/render/FontLibrary.h"

#include "engine/core/Log.h"

#include <fcntl.h>
#include <fontconfig/fontconfig.h>
#include <sys/mman.h>
#include <sys/stat.h>
#include <unistd.h>

#include <algorithm>
#include <cctype>
#include <cerrno>
#include <cmath>
#include <cstring>

namespace engine {

namespace {

// Sizes are opened at 18 dpi with four times the point size, which keeps a
// quarter of a point of the requested size (SDL_ttf takes whole sizes).
constexpr int kSizeSteps = 4;
// The division has to come out whole: 72 / 4 is 18, while a step count that does not divide 72
// would make every size slightly wrong.
constexpr unsigned kDpi = 72 / kSizeSteps;

// Family rules of our own, loaded over whatever configuration fontconfig
// found, so that a label looks the same on any machine with the fonts we
// install: the names the novel asks for map to the metric-compatible free
// faces, the default family is a known sans face, and each reader's language
// brings the CJK face of its own glyph forms (Han characters differ between
// Japanese, Korean and the two Chinese scripts).
constexpr const char* kFamilyRules = R"(<?xml version="1.0"?>
<!DOCTYPE fontconfig SYSTEM "fonts.dtd">
<fontconfig>
  <match target="pattern"><test name="lang" compare="contains"><string>ja</string></test>
    <edit name="family" mode="append"><string>Noto Sans CJK JP</string></edit></match>
  <match target="pattern"><test name="lang" compare="contains"><string>ko</string></test>
    <edit name="family" mode="append"><string>Noto Sans CJK KR</string></edit></match>
  <match target="pattern"><test name="lang" compare="contains"><string>zh-cn</string></test>
    <edit name="family" mode="append"><string>Noto Sans CJK SC</string></edit></match>
  <match target="pattern"><test name="lang" compare="contains"><string>zh-tw</string></test>
    <edit name="family" mode="append"><string>Noto Sans CJK TC</string></edit></match>
  <alias binding="same"><family>Arial</family><accept><family>Liberation Sans</family></accept></alias>
  <alias binding="same"><family>Helvetica</family><accept><family>Liberation Sans</family></accept></alias>
  <alias binding="same"><family>Times New Roman</family><accept><family>Liberation Serif</family></accept></alias>
  <alias><family>sans-serif</family><prefer><family>DejaVu Sans</family><family>Liberation Sans</family></prefer></alias>
</fontconfig>
)";

void ensureTtf() {
    if (!TTF_WasInit() && TTF_Init() != 0) logError("font: TTF_Init failed: %s", TTF_GetError());
}

}  // namespace

// A face without a character set answers false for every character.
bool FontFace::hasChar(char32_t c) const {
    return charset && FcCharSetHasChar(charset, static_cast<FcChar32>(c));
}

// Both "zh_CN" and "zh-CN" become "zh-cn", the spelling the family rules test for; an empty code
// becomes "en". The lambda takes unsigned char because std::tolower is undefined for negative
// values.
std::string fontconfigLanguage(const std::string& lang) {
    std::string out = lang;
    std::transform(out.begin(), out.end(), out.begin(), [](unsigned char ch) {
        return ch == '_' ? '-' : static_cast<char>(std::tolower(ch));
    });
    return out.empty() ? "en" : out;
}

FontLibrary& FontLibrary::getInstance() {
    static FontLibrary library;
    return library;
}

FontLibrary::FontLibrary() {
    FcInit();
    // The rules go into the current configuration, the one that a null configuration means in
    // candidates(), so they must be loaded before the first lookup. If loading fails, lookups go
    // on with the machine's own rules.
    if (!FcConfigParseAndLoadFromMemory(FcConfigGetCurrent(), reinterpret_cast<const FcChar8*>(kFamilyRules), FcTrue))
        logError("font: cannot load the family rules");
    ensureTtf();
}

FontLibrary::~FontLibrary() { clear(); }

void FontLibrary::addFontDirectory(const std::string& dir) {
    // Lists ranked before this call do not know the new folder, so the caches are dropped. That
    // also closes every font handed out earlier, and callers have to ask for theirs again.
    if (!FcConfigAppFontAddDir(nullptr, reinterpret_cast<const FcChar8*>(dir.c_str())))
        logError("font: cannot add font folder %s", dir.c_str());
    clear();
}

// Nothing is cleared here, because the language is part of the key of candidates_: switching back
// finds the earlier list again.
void FontLibrary::setLanguage(const std::string& lang) { language_ = lang.empty() ? "en" : lang; }

const std::vector<FontFace>& FontLibrary::candidates(const std::string& family) {
    auto key = std::make_pair(family, language_);
    // Empty lists are stored too, so a family without any usable face is searched for and logged
    // once per language until clear().
    if (auto it = candidates_.find(key); it != candidates_.end()) return it->second;

    std::vector<FontFace> faces;
    FcPattern* pattern = FcPatternCreate();
    // Order counts: fontconfig prefers families added earlier, so the requested one goes in ahead
    // of the default.
    if (!family.empty()) FcPatternAddString(pattern, FC_FAMILY, reinterpret_cast<const FcChar8*>(family.c_str()));
    // A family that is not installed falls back to the default one, not to whatever sorts first.
    FcPatternAddString(pattern, FC_FAMILY, reinterpret_cast<const FcChar8*>("sans-serif"));
    FcLangSet* langs = FcLangSetCreate();
    const std::string fcLang = fontconfigLanguage(language_);
    FcLangSetAdd(langs, reinterpret_cast<const FcChar8*>(fcLang.c_str()));
    // The pattern keeps its own copy of the language set, which is why the set can be destroyed on
    // the next line.
    FcPatternAddLangSet(pattern, FC_LANG, langs);
    FcLangSetDestroy(langs);
    FcPatternAddBool(pattern, FC_SCALABLE, FcTrue);
    // fontconfig expects the configuration's rules first, then the defaults for what is still
    // unset, and both before sorting; without the first call kFamilyRules would have no effect.
    FcConfigSubstitute(nullptr, pattern, FcMatchPattern);
    FcDefaultSubstitute(pattern);

    FcResult result = FcResultNoMatch;
    // Trimming drops faces that add no character to the ones ranked before them.
    FcFontSet* set = FcFontSort(nullptr, pattern, FcTrue, nullptr, &result);
    if (set) {
        for (int i = 0; i < set->nfont; ++i) {
            FcPattern* p = set->fonts[i];
            FcChar8* file = nullptr;
            if (FcPatternGetString(p, FC_FILE, 0, &file) != FcResultMatch) continue;
            FontFace face;
            face.file = reinterpret_cast<const char*>(file);
            int index = 0;
            if (FcPatternGetInteger(p, FC_INDEX, 0, &index) == FcResultMatch) face.index = index;
            FcChar8* name = nullptr;
            if (FcPatternGetString(p, FC_FAMILY, 0, &name) == FcResultMatch)
                face.family = reinterpret_cast<const char*>(name);
            FcCharSet* cs = nullptr;
            // Values read from a pattern belong to it and go away with the font set below. The
            // strings are copied into the face, and the character set gets a reference of its own,
            // which clear() gives back.
            if (FcPatternGetCharSet(p, FC_CHARSET, 0, &cs) == FcResultMatch) face.charset = FcCharSetCopy(cs);
            // SDL_ttf reads TrueType and OpenType only.
            const auto dot = face.file.rfind('.');
            std::string ext = dot == std::string::npos ? "" : face.file.substr(dot + 1);
            std::transform(ext.begin(), ext.end(), ext.begin(), [](unsigned char c) { return std::tolower(c); });
            // The extension is already in lower case, so "A.TTF" passes; a name without a dot has
            // an empty extension and is dropped. A dropped face must release its character set
            // here, since clear() only sees faces that reach the list.
            if (ext != "ttf" && ext != "otf" && ext != "ttc" && ext != "otc") {
                if (face.charset) FcCharSetDestroy(face.charset);
                continue;
            }
            faces.push_back(std::move(face));
        }
        FcFontSetDestroy(set);
    }
    FcPatternDestroy(pattern);
    if (faces.empty()) logError("font: no installed font for family \"%s\"", family.c_str());
    return candidates_.emplace(key, std::move(faces)).first->second;
}

// Returns the mapping of a file, made on first use, or nullptr after logging the reason. The
// pointer stays good while other files are added, because std::map does not move its elements.
const FontLibrary::MappedFile* FontLibrary::map(const std::string& file) {
    if (auto it = files_.find(file); it != files_.end()) return &it->second;
    const int fd = ::open(file.c_str(), O_RDONLY | O_CLOEXEC);
    struct stat st {};
    MappedFile mapped;
    // This text survives only for a file of size zero, which mmap would refuse. The other failures
    // copy errno at once, before close() can change it.
    std::string reason = "empty file";
    if (fd < 0 || ::fstat(fd, &st) != 0) {
        reason = std::strerror(errno);
    } else if (st.st_size > 0) {
        void* data = ::mmap(nullptr, static_cast<std::size_t>(st.st_size), PROT_READ, MAP_PRIVATE, fd, 0);
        if (data != MAP_FAILED) {
            mapped = MappedFile{data, static_cast<std::size_t>(st.st_size)};
        } else {
            reason = std::strerror(errno);
        }
    }
    // A mapping outlives the descriptor it was made from, so the file need not stay open.
    if (fd >= 0) ::close(fd);
    if (!mapped.data) {
        logError("font: cannot read %s: %s", file.c_str(), reason.c_str());
        return nullptr;
    }
    return &files_.emplace(file, mapped).first->second;
}

TTF_Font* FontLibrary::font(const FontFace& face, float size, int outline) {
    ensureTtf();
    // Sizes are rounded to quarter points, so close sizes share one font: 12.3 gives lround(49.2)
    // = 49 steps, which is 12.25 points. The floor of 1 keeps a tiny or negative size from asking
    // for nothing.
    const int steps = std::max(1, static_cast<int>(std::lround(size * kSizeSteps)));
    auto key = std::make_tuple(face.file, face.index, steps, outline);
    if (auto it = fonts_.find(key); it != fonts_.end()) return it->second;
    TTF_Font* f = nullptr;
    if (const MappedFile* file = map(face.file)) {
        SDL_RWops* rw = SDL_RWFromConstMem(file->data, static_cast<int>(file->size));
        // SDL_ttf closes the stream together with the font, but the bytes behind it stay with
        // files_ and must remain mapped as long as the font is open.
        f = rw ? TTF_OpenFontIndexDPIRW(rw, /*freesrc=*/1, steps, face.index, kDpi, kDpi) : nullptr;
    }
    if (!f) {
        logError("font: cannot open %s: %s", face.file.c_str(), TTF_GetError());
    } else if (outline > 0) {
        TTF_SetFontOutline(f, outline);
    }
    // A failure is stored as nullptr, so a broken file is not opened and logged again at every
    // request for the same key.
    fonts_.emplace(key, f);
    return f;
}

// Copies of a FontFace share the character set pointer of the list they came from, so they must
// not be used after this either.
void FontLibrary::clear() {
    for (auto& [key, f] : fonts_)
        if (f) TTF_CloseFont(f);
    fonts_.clear();
    // The faces that read from them are closed now.
    for (auto& [file, mapped] : files_) ::munmap(mapped.data, mapped.size);
    files_.clear();
    for (auto& [key, faces] : candidates_)
        for (auto& face : faces)
            if (face.charset) FcCharSetDestroy(face.charset);
    candidates_.clear();
}

}  // namespace engine
