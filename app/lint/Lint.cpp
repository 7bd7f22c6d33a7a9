#include "app/lint/Lint.h"

#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <iostream>
#include <system_error>

#include "app/lint/Documents.h"
#include "app/lint/FitCheck.h"
#include "app/lint/Resources.h"
#include "app/lint/TextCheck.h"
#include "engine/core/Director.h"
#include "engine/core/FileUtils.h"
#include "engine/core/Log.h"
#include "engine/core/Ref.h"
#include "engine/render/FontLibrary.h"
#include "engine/render/TextureCache.h"
#include "engine/store/SettingsStore.h"
#include "io/Babel.h"
#include "io/Lang.h"
#include "scene/NovelScene/DefinitionDataManager.h"
#include "scene/Singletons.h"

namespace ebrin::app::lint {

namespace {

namespace fs = std::filesystem;

// The reader's singletons for the length of one lint: the package as the
// search path, a settings store of its own in a temporary folder (the
// reader's languages are settings), and only errors in the log, since every
// fault the reader would log is a finding here.
class Environment {
public:
    explicit Environment(const std::string& packageDir) {
        levelBefore_ = engine::getLogLevel();
        engine::setLogLevel(engine::LogLevel::Error);
        const char* tmp = std::getenv("TMPDIR");
        std::string pattern = std::string(tmp && *tmp ? tmp : "/tmp") + "/ebrin-lint-XXXXXX";
        if (::mkdtemp(pattern.data()) != nullptr) folder_ = pattern;
        engine::FileUtils* files = engine::FileUtils::getInstance();
        files->setSearchPaths({packageDir});
        files->setWritablePath(folder_);
        engine::SettingsStore::getInstance()->open(folder_ + "/settings.db");
        if (fs::is_directory(packageDir + "/fonts"))
            engine::FontLibrary::getInstance().addFontDirectory(packageDir + "/fonts");
    }
    ~Environment() {
        engine::AutoreleasePool::instance().drain();
        destroyCoreSingletons();
        engine::Director::destroyInstance();
        engine::TextureCache::getInstance().removeAllTextures();
        engine::SettingsStore::destroyInstance();
        std::error_code ignored;
        if (!folder_.empty()) fs::remove_all(folder_, ignored);
        engine::setLogLevel(levelBefore_);
    }
    Environment(const Environment&) = delete;
    Environment& operator=(const Environment&) = delete;

private:
    std::string folder_;
    engine::LogLevel levelBefore_ = engine::LogLevel::Info;
};

// Everything one language reads: its documents and what they name.
void lintLanguage(Lang lang, Resources& resources, Findings& findings) {
    Babel::getInstance()->setLanguage(lang);
    engine::FontLibrary::getInstance().setLanguage(langToLocale(lang));
    // The reader reads the definition once, in the language of the first look-up.
    DefinitionDataManager::destroyInstance();
    findings.setLang(langToLocale(lang));
    Documents documents;
    documents.scenario = loadDocument("xml/scenario.xml", findings);
    documents.definition = loadDocument("xml/definition.xml", findings);
    documents.collection = loadDocument("xml/collection.xml", findings);
    checkDefinition(documents.definition, resources, findings);
    checkScenario(documents, resources, findings);
    checkCollection(documents, resources, findings);
    checkFit(documents.scenario, findings);
    engine::AutoreleasePool::instance().drain();
}

}  // namespace

Findings lintPackage(const Options& options) {
    std::vector<std::string> locales = options.langs.empty() ? std::vector<std::string>{"en"} : options.langs;
    std::vector<Lang> langs;
    for (const std::string& locale : locales) {
        Lang lang = Lang::English;
        langOfLocaleCode(locale, &lang);
        langs.push_back(lang);
    }
    Findings findings(locales);
    Environment environment(options.packageDir);
    Resources resources(findings);
    for (Lang lang : langs) lintLanguage(lang, resources, findings);
    checkTexts(langs, findings);
    return findings;
}

int run(const Options& options) {
    const Findings findings = lintPackage(options);
    std::cout << (options.json ? findings.json() : findings.text()) << std::flush;
    const int errors = findings.count(Severity::Error);
    if (!options.json)
        std::fprintf(stderr, "ebrin lint: %d error%s, %d warning%s\n", errors, errors == 1 ? "" : "s",
                     findings.count(Severity::Warning), findings.count(Severity::Warning) == 1 ? "" : "s");
    return errors > 0 ? 1 : 0;
}

}  // namespace ebrin::app::lint
