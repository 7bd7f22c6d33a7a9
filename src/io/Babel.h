#pragma once

#include <map>
#include <memory>
#include <string>
#include <vector>

#include "common/Either.h"
#include "io/BabelImpl.h"
#include "io/Lang.h"

namespace tinyxml2 {
class XMLDocument;
}

namespace ebrin {

// The localization service: which language the reader sees, the file of a
// resource path for that language, and the short interface texts.
//
// Resources are laid out by locale code with a shared fallback:
// "<locale>/<path>" for one language, "common/<path>" for all. Main thread only.
class Babel {
 public:
  // The service of the process, with the platform's BabelImpl.
  static Babel* getInstance();
  // Drops the service (and its text cache); the next getInstance() makes a new one.
  static void destroyInstance();

  explicit Babel(std::unique_ptr<BabelImpl> impl);
  ~Babel();
  Babel(const Babel&) = delete;
  Babel& operator=(const Babel&) = delete;

  Lang getDeviceLanguage();
  // The language chosen in the settings ("BabelLanguage"), or the device's.
  Lang getCurrentLanguage();
  // Stores the reader's choice. Nothing already built is reloaded.
  void setLanguage(Lang lang);

  // "<locale>/<path>" if it exists, else "common/<path>" if it exists, else
  // Left("common/<path> not found."). The path is used as given.
  Either<std::string, std::string> tryFind(const std::string& path);
  // As tryFind; a missing file is a packaging fault: logged and thrown as Exception.
  std::string find(const std::string& path);
  // Every path resolved, in order; the first that fails stops the list with
  // Left("Failed to resolve: " + path).
  Either<std::string, std::vector<std::string>> tryFind(const std::vector<std::string>& paths);

  // The text named `id` in the current language's "text.xml". A missing
  // document throws Exception; a document whose first element is not "texts",
  // or an unknown id, throws std::logic_error.
  std::string text(const std::string& id);
  // As text, with the reason as the left side instead of throwing (a
  // missing document still throws).
  Either<std::string, std::string> tryText(const std::string& id);

 private:
  const tinyxml2::XMLDocument& textDocument(Lang lang);

  std::unique_ptr<BabelImpl> impl_;
  std::map<Lang, std::shared_ptr<tinyxml2::XMLDocument>> texts_;
};

}  // namespace ebrin
