// The interface texts: every language's text.xml (as the reader resolves
// and reads it) has every id that any language has, since the reader looks
// an id up in the current language only and stops on one it lacks.
#include "app/lint/TextCheck.h"

#include <tinyxml2.h>

#include <cstring>
#include <map>

#include "common/Format.h"
#include "io/Babel.h"
#include "scene/NovelScene/XmlText.h"

namespace ebrin::app::lint {

namespace {

constexpr const char* kTextPath = "text.xml";

struct Texts {
    std::string file;
    int line = 0;  // of the "texts" element
    std::map<std::string, int> ids;  // id → line of its first text
    std::string error;  // why the reader cannot use the file
    std::vector<std::pair<std::string, int>> repeated;  // ids given again, and where
};

Texts readTexts() {
    Texts texts;
    const auto resolved = Babel::getInstance()->tryFind(kTextPath);
    if (resolved.isLeft()) {
        texts.file = kTextPath;
        texts.error = "the interface texts do not resolve: " + resolved.error();
        return texts;
    }
    texts.file = resolved.answer();
    XmlFile file = readXmlFile(texts.file);
    tinyxml2::XMLElement* root = file.document ? file.document->FirstChildElement() : nullptr;
    if (!file.error.empty()) {
        texts.line = file.document ? file.document->ErrorLineNum() : 0;
        texts.error = file.error;
        return texts;
    }
    if (root == nullptr || std::strcmp(root->Name(), "texts") != 0) {
        texts.error = "texts element not found";
        return texts;
    }
    texts.line = root->GetLineNum();
    for (tinyxml2::XMLElement* text = root->FirstChildElement("text"); text;
         text = text->NextSiblingElement("text")) {
        const char* name = text->Attribute("name");
        if (name == nullptr) continue;
        if (!texts.ids.emplace(name, text->GetLineNum()).second) texts.repeated.emplace_back(name, text->GetLineNum());
    }
    return texts;
}

}  // namespace

void checkTexts(const std::vector<Lang>& langs, Findings& findings) {
    Babel* babel = Babel::getInstance();
    const Lang before = babel->getCurrentLanguage();
    std::map<Lang, Texts> all;
    // Every id of every language, and the first file that has it.
    std::map<std::string, std::pair<std::string, int>> everyId;
    for (Lang lang : allLangs()) {
        babel->setLanguage(lang);
        Texts& texts = all[lang] = readTexts();
        for (const auto& [id, line] : texts.ids) everyId.emplace(id, std::make_pair(texts.file, line));
    }
    babel->setLanguage(before);

    for (Lang lang : langs) {
        const Texts& texts = all[lang];
        findings.setLang(langToLocale(lang));
        if (!texts.error.empty()) {
            findings.error(texts.file, texts.line, texts.error);
            continue;
        }
        for (const auto& [id, line] : texts.repeated)
            findings.warning(texts.file, line, format("text \"%s\" is given again: the first is used", id.c_str()));
        for (const auto& [id, where] : everyId) {
            if (texts.ids.count(id) == 0)
                findings.error(texts.file, texts.line,
                               format("no text \"%s\" for %s (%s:%d has it)", id.c_str(), langToLocale(lang).c_str(),
                                      where.first.c_str(), where.second));
        }
    }
}

}  // namespace ebrin::app::lint
