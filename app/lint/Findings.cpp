/*
 * Collects findings in a map keyed by place, message and severity, and renders them as text or
 * JSON. The checks run once per language after setLang, and a repeat of the same finding only adds
 * that language to the entry. The map's order is the order of both outputs.
 */
#include "app/lint/Findings.h"

#include "io/Json.h"

namespace ebrin::app::lint {

namespace {

const char* severityName(Severity severity) { return severity == Severity::Error ? "error" : "warning"; }

}  // namespace

void Findings::error(const std::string& file, int line, const std::string& message) {
    add(file, line, Severity::Error, message);
}

void Findings::warning(const std::string& file, int line, const std::string& message) {
    add(file, line, Severity::Warning, message);
}

void Findings::add(const std::string& file, int line, Severity severity, const std::string& message) {
    Finding& finding = findings_[{file, line, message, severity}];
    finding.file = file;
    finding.line = line;
    finding.severity = severity;
    finding.message = message;
    // With no language set, the finding belongs to none and prints without a note.
    if (!lang_.empty()) finding.langs.insert(lang_);
}

std::vector<Finding> Findings::all() const {
    std::vector<Finding> out;
    for (const auto& entry : findings_) out.push_back(entry.second);
    return out;
}

int Findings::count(Severity severity) const {
    int n = 0;
    // Counts merged findings, so a fault shared by three languages is one.
    for (const auto& entry : findings_) n += entry.second.severity == severity ? 1 : 0;
    return n;
}

std::string Findings::langNote(const Finding& finding) const {
    // Compares sizes only, which relies on setLang being given locales from langs_.
    if (finding.langs.empty() || finding.langs.size() == langs_.size()) return {};
    std::string note;
    // Walks langs_ rather than the finding's own set, to keep the order the languages were given
    // in. With en, ja and ko checked, a finding in the last two yields " [ja, ko]".
    for (const std::string& lang : langs_) {
        if (finding.langs.count(lang) == 0) continue;
        note += (note.empty() ? " [" : ", ") + lang;
    }
    return note + "]";
}

std::string Findings::text() const {
    std::string out;
    for (const auto& entry : findings_) {
        const Finding& f = entry.second;
        out += f.file + ":" + std::to_string(f.line) + ": " + severityName(f.severity) + ": " + f.message +
               langNote(f) + "\n";
    }
    return out;
}

std::string Findings::json() const {
    Json list = Json::array();
    for (const auto& entry : findings_) {
        const Finding& f = entry.second;
        // Unlike the text form, this lists the languages even when all of them share the finding.
        Json langs = Json::array();
        for (const std::string& lang : langs_)
            if (f.langs.count(lang)) langs.push_back(lang);
        list.push_back({{"file", f.file},
                        {"line", f.line},
                        {"severity", severityName(f.severity)},
                        {"message", f.message},
                        {"languages", langs}});
    }
    const Json report = {{"languages", langs_},
                         {"errors", count(Severity::Error)},
                         {"warnings", count(Severity::Warning)},
                         {"findings", list}};
    return report.dump(2) + "\n";
}

}  // namespace ebrin::app::lint
