#pragma once
// Fonts for text labels. A family name ("Arial", "Helvetica", "softhand", or
// empty for the default) and the reader's language give a ranked list of
// installed faces; each character of a text is drawn with the first face that
// has it, since no single face covers Latin, kana, hangul and both Chinese
// scripts. Opened faces are kept per size and stroke width.

#include <SDL_ttf.h>

#include <cstddef>
#include <map>
#include <string>
#include <tuple>
#include <vector>

struct _FcCharSet;

namespace engine {

struct FontFace {
    std::string file;
    int index = 0;             // face index inside a collection (.ttc)
    std::string family;        // as fontconfig names it
    _FcCharSet* charset = nullptr;  // owned by the library

    bool hasChar(char32_t c) const;
};

class FontLibrary {
public:
    static FontLibrary& getInstance();

    // Fonts of this folder are preferred to the system's (a package's own fonts).
    void addFontDirectory(const std::string& dir);

    // The reader's language ("en", "ja", "ko", "zh-CN", "zh-TW"): decides which
    // face draws characters that several scripts share (Han ideographs).
    void setLanguage(const std::string& lang);
    const std::string& language() const { return language_; }

    // Faces for a family, best first; never empty when any font is installed.
    const std::vector<FontFace>& candidates(const std::string& family);

    // An opened face at a size in points (quarter-point precision) with an
    // outline of `outline` pixels (0 for plain glyphs). nullptr when the file
    // cannot be opened.
    TTF_Font* font(const FontFace& face, float size, int outline = 0);

    // Closes every face (e.g. after the font set changed).
    void clear();

    ~FontLibrary();

private:
    FontLibrary();

    // A font file mapped into memory, shared by every size and outline opened
    // from it: FreeType reads glyphs from memory instead of seeking in the file.
    struct MappedFile {
        void* data = nullptr;
        std::size_t size = 0;
    };
    const MappedFile* map(const std::string& file);

    std::string language_ = "en";
    std::map<std::pair<std::string, std::string>, std::vector<FontFace>> candidates_;
    std::map<std::tuple<std::string, int, int, int>, TTF_Font*> fonts_;
    std::map<std::string, MappedFile> files_;
};

// fontconfig's spelling of a language code ("zh-CN" → "zh-cn").
std::string fontconfigLanguage(const std::string& lang);

}  // namespace engine
