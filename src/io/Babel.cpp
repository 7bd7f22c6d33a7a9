/*
 * Resolves resource paths and interface texts for the reader's language. Each look-up reads the
 * language from the settings again, so a change made by setLanguage applies from the next call
 * without any reset. Paths try the locale's folder and then the common one; texts come from an XML
 * document that is found the same way and cached per language. The try methods report failure as a
 * left value, and find and text turn it into a log line and an exception.
 */
#include "io/Babel.h"

#include <tinyxml2.h>

#include <climits>
#include <cstring>
#include <stdexcept>

#include "common/Exception.h"
#include "engine/core/FileUtils.h"
#include "engine/core/Log.h"
#include "engine/store/SettingsStore.h"
#include "io/SettingsKeys.h"

namespace ebrin {

namespace {

// Returns a reference to the pointer, so that getInstance can fill it and destroyInstance can
// clear it.
Babel*& sharedBabel() {
  static Babel* instance = nullptr;
  return instance;
}

[[noreturn]] void logicError(const std::string& message) {
  engine::log("%s", message.c_str());
  throw std::logic_error(message);
}

}  // namespace

Babel* Babel::getInstance() {
  Babel*& instance = sharedBabel();
  if (instance == nullptr) {
    instance = new Babel(std::make_unique<PlatformBabel>());
  }
  return instance;
}

void Babel::destroyInstance() {
  // Pointers obtained earlier from getInstance dangle after this, so callers should not keep them
  // across it.
  delete sharedBabel();
  sharedBabel() = nullptr;
}

Babel::Babel(std::unique_ptr<BabelImpl> impl) : impl_(std::move(impl)) {}

Babel::~Babel() = default;

Lang Babel::getDeviceLanguage() { return impl_->getDeviceLanguage(); }

Lang Babel::getCurrentLanguage() {
  // One read instead of "has, then get": this runs at every resource look-up.
  constexpr int kAbsent = INT_MIN;
  // INT_MIN stands for "nothing stored", so no language may have that value. Any other number is
  // cast to Lang without a range check.
  const int stored = engine::SettingsStore::getInstance()->getIntegerForKey(keys::kBabelLanguage, kAbsent);
  return stored == kAbsent ? getDeviceLanguage() : static_cast<Lang>(stored);
}

void Babel::setLanguage(Lang lang) {
  auto* store = engine::SettingsStore::getInstance();
  store->setIntegerForKey(keys::kBabelLanguage, static_cast<int>(lang));
  store->flush();
}

Either<std::string, std::string> Babel::tryFind(const std::string& path) {
  const auto localized = impl_->find(langToLocale(getCurrentLanguage()) + "/" + path);
  if (localized.isRight()) {
    return localized;
  }
  // When both places fail, the caller gets this second result, so the message names the common
  // path.
  return impl_->find("common/" + path);
}

std::string Babel::find(const std::string& path) {
  const auto found = tryFind(path);
  if (found.isLeft()) {
    engine::log("%s", found.error().c_str());
    EBRIN_THROW("%s", found.error().c_str());
  }
  return found.answer();
}

Either<std::string, std::vector<std::string>> Babel::tryFind(const std::vector<std::string>& paths) {
  std::vector<std::string> resolved;
  resolved.reserve(paths.size());
  for (const std::string& path : paths) {
    const auto found = tryFind(path);
    if (found.isLeft()) {
      return left("Failed to resolve: " + path);
    }
    resolved.push_back(found.answer());
  }
  // An empty list of paths succeeds with an empty result.
  return right(std::move(resolved));
}

const tinyxml2::XMLDocument& Babel::textDocument(Lang lang) {
  auto cached = texts_.find(lang);
  if (cached != texts_.end()) {
    return *cached->second;
  }
  // find goes by the current language, not by lang, so callers must pass the current one, or
  // another language's document would be cached under this key.
  const engine::Data data = engine::FileUtils::getInstance()->getDataFromFile(find("text.xml"));
  auto document = std::make_shared<tinyxml2::XMLDocument>(true, tinyxml2::PRESERVE_WHITESPACE);
  document->Parse(reinterpret_cast<const char*>(data.getBytes()), data.getSize());
  // Kept even when parsing failed; tryText checks for the error at each call, and the file is not
  // read again while this service lives.
  return *texts_.emplace(lang, std::move(document)).first->second;
}

Either<std::string, std::string> Babel::tryText(const std::string& id) {
  const tinyxml2::XMLDocument& document = textDocument(getCurrentLanguage());
  const tinyxml2::XMLElement* root = document.Error() ? nullptr : document.FirstChildElement();
  if (root == nullptr || std::strcmp(root->Name(), "texts") != 0) {
    return left(std::string("texts element not found"));
  }
  for (const auto* entry = root->FirstChildElement("text"); entry != nullptr;
       entry = entry->NextSiblingElement("text")) {
    const char* name = entry->Attribute("name");
    // Entries without a name are skipped, and of two with the same name the first wins. A matching
    // entry with no text counts as found and gives an empty string.
    if (name != nullptr && id == name) {
      const char* content = entry->GetText();
      return right(std::string(content != nullptr ? content : ""));
    }
  }
  return left("String for id \"" + id + "\" not found");
}

std::string Babel::text(const std::string& id) {
  auto found = tryText(id);
  if (found.isLeft()) {
    logicError(found.error());
  }
  return found.answer();
}

}  // namespace ebrin
