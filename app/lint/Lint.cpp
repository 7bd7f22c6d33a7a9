/*
 * Runs the lint's checks over one package and turns their findings into output and an exit status.
 * lintPackage opens the package, then takes the languages one at a time: lintLanguage puts a
 * language in force, reads its three documents and checks them, then the files the reader loads by
 * name. The interface texts come last, since they are compared across languages. The checks share
 * one Findings, whose language must be set before a check reports, and one Resources, which
 * remembers the files already decoded.
 */
#include "app/lint/Lint.h"

#include <cstdio>
#include <iostream>

#include "app/PackageSession.h"
#include "app/lint/Documents.h"
#include "app/lint/FitCheck.h"
#include "app/lint/Resources.h"
#include "app/lint/TextCheck.h"
#include "common/StringUtil.h"
#include "engine/core/Ref.h"
#include "engine/render/FontLibrary.h"
#include "io/Babel.h"
#include "io/Lang.h"
#include "scene/FixedResources.h"
#include "scene/NovelScene/DefinitionDataManager.h"

namespace ebrin::app::lint {

namespace {

// Everything one language reads: its documents and what they name.
void lintLanguage(Lang lang, Resources& resources, Findings& findings) {
    // Resources resolves paths through Babel's current language, so this comes before any check.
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
    // This fills documents.items as it goes, so a check that needs the item ids has to follow it.
    checkScenario(documents, resources, findings);
    checkCollection(documents, resources, findings);
    checkFit(documents.scenario, findings);
    // The documents among them are read and reported above.
    for (const FixedResource& fixed : fixedResources()) {
        if (fixed.kind == FixedResourceKind::Document) continue;
        resources.checkFixed(fixed.path,
                             fixed.kind == FixedResourceKind::Sound ? Resources::Kind::Sound : Resources::Kind::Picture,
                             fixed.screen);
    }
    // Autoreleased objects are let go after each language, so they do not pile up over the run.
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
    PackageSession session(options.packageDir);
    // Resources keeps a reference to findings, which is declared first and so outlives it.
    Resources resources(findings);
    for (Lang lang : langs) lintLanguage(lang, resources, findings);
    // This reads the texts of every language, even those not asked for, but reports only on langs.
    checkTexts(langs, findings);
    return findings;
}

int run(const Options& options) {
    const Findings findings = lintPackage(options);
    // The flush puts the findings out before the summary, which goes to stderr and so stays out of
    // redirected output.
    std::cout << (options.json ? findings.json() : findings.text()) << std::flush;
    const int errors = findings.count(Severity::Error);
    if (!options.json) {
        // The languages checked: a finding names its own only when some of them lack it.
        const std::string langs = join(findings.langs(), ", ");
        std::fprintf(stderr, "ebrin lint: %d error%s, %d warning%s (%s)\n", errors, errors == 1 ? "" : "s",
                     findings.count(Severity::Warning), findings.count(Severity::Warning) == 1 ? "" : "s",
                     langs.c_str());
    }
    return errors > 0 ? 1 : 0;
}

}  // namespace ebrin::app::lint
