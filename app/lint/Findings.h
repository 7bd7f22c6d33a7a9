#pragma once
// The findings of `ebrin lint`: one per fault, at a file of the package and a
// line of it (0: the file as a whole), printed as
//
//   common/xml/scenario.xml:12: error: jump to scenario 9, which no scenario carries
//
// A check runs once per language; a finding that several languages share is
// kept once, and names its languages when not every language checked has it
// ("… [ja]"). Values only; single thread.

#include <map>
#include <set>
#include <string>
#include <tuple>
#include <vector>

namespace ebrin::app::lint {

enum class Severity { Error, Warning };

struct Finding {
    std::string file;  // relative to the package, as the reader resolves it
    int line = 0;
    Severity severity = Severity::Error;
    std::string message;
    std::set<std::string> langs;  // locale codes of the languages that have it
};

class Findings {
public:
    // The languages the checks run for, in order.
    explicit Findings(std::vector<std::string> langs) : langs_(std::move(langs)) {}

    const std::vector<std::string>& langs() const { return langs_; }

    // Findings added from now on belong to this language.
    void setLang(const std::string& locale) { lang_ = locale; }

    void error(const std::string& file, int line, const std::string& message);
    void warning(const std::string& file, int line, const std::string& message);

    // By file, then line, then message.
    std::vector<Finding> all() const;
    int count(Severity severity) const;

    // One line per finding, as above.
    std::string text() const;
    // {"languages": […], "errors": N, "warnings": N, "findings": [{"file", "line",
    // "severity", "message", "languages"}, …]}
    std::string json() const;

private:
    void add(const std::string& file, int line, Severity severity, const std::string& message);
    // The " [ja, ko]" of a finding that not every language has.
    std::string langNote(const Finding& finding) const;

    std::vector<std::string> langs_;
    std::string lang_;
    std::map<std::tuple<std::string, int, std::string, Severity>, Finding> findings_;
};

}  // namespace ebrin::app::lint
