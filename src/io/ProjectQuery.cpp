/*
 * Builds the query string for the API server's pages; it brings its own "?", so it belongs after a
 * path that has no query yet.
 */
#include "io/ProjectQuery.h"

#include "common/Format.h"
#include "common/Url.h"
#include "io/Babel.h"
#include "io/BuildSettings.h"
#include "io/Lang.h"

namespace ebrin {

std::string projectQuery(const std::string& secret) {
  return format("?project_id=%s&language=%s&secret=%s", url::encodeForm(BuildSettings::projectId()).c_str(),
                url::encodeForm(langToLocale(Babel::getInstance()->getCurrentLanguage())).c_str(),
                url::encodeForm(secret).c_str());
}

}  // namespace ebrin
