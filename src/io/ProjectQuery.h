#pragma once
// The query that names the project, the reader's language and a secret on
// the API server's GET addresses (the lineup, the credit and contact pages).
// Main thread (it reads the current language).

#include <string>

namespace ebrin {

// "?project_id=…&language=…&secret=…" with the build's project id, the
// current language's locale code and `secret`, every value URL-encoded, so
// that nothing in a value can end it or add a parameter.
std::string projectQuery(const std::string& secret);

}  // namespace ebrin
