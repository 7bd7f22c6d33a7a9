/*
 * Converts a route to JSON text and back, with thin file functions around the two conversions.
 * Reading is strict about the two lists, where one malformed entry rejects the whole text, and
 * lenient about the package and language, which fall back to empty strings. The caller's route is
 * assigned only after everything has parsed, so a failed read leaves it as it was.
 */
#include "app/coverage/RouteFile.h"

#include <fstream>
#include <sstream>

#include "engine/core/FileUtils.h"
#include "io/Json.h"

namespace ebrin::app::coverage {

std::string toJson(const Route& route) {
    Json items = Json::array();
    // The sets iterate in sorted order, so equal routes give the same text whatever order the
    // story was read in. The pair (1, 19) becomes scenario 1, id 19.
    for (const auto& [scenario, id] : route.items) items.push_back({{"scenario", scenario}, {"id", id}});
    Json options = Json::array();
    for (const auto& [scenario, choice, option] : route.options)
        options.push_back({{"scenario", scenario}, {"choice", choice}, {"option", option}});
    const Json file = {{"package", route.package}, {"language", route.language}, {"items", items}, {"options", options}};
    return file.dump() + "\n";
}

bool fromJson(const std::string& text, Route* route, std::string* error) {
    const auto parsed = parseJson(text);
    auto fail = [&](const std::string& why) {
        if (error) *error = why;
        return false;
    };
    if (parsed.isLeft()) return fail(parsed.error());
    const Json& json = parsed.answer();
    // A missing list defaults to null, which is not an array, so it fails just as a list of the
    // wrong type does. The object test comes first because the others look up keys.
    if (!json.is_object() || !json.value("items", Json()).is_array() || !json.value("options", Json()).is_array())
        return fail("not a route: no \"items\" and \"options\" lists");
    Route out;
    out.package = json.value("package", Json("")).is_string() ? json.value("package", "") : "";
    out.language = json.value("language", Json("")).is_string() ? json.value("language", "") : "";
    // Gives false for a missing key and for a value that is not a JSON integer, such as "2" or
    // 2.0, so nothing is rounded or converted into an id.
    auto number = [](const Json& entry, const char* key, int* value) {
        const Json& v = entry.contains(key) ? entry.at(key) : Json();
        if (!v.is_number_integer()) return false;
        *value = v.get<int>();
        return true;
    };
    for (const Json& entry : json.at("items")) {
        int scenario = 0, id = 0;
        if (!entry.is_object() || !number(entry, "scenario", &scenario) || !number(entry, "id", &id))
            return fail("an item without integer \"scenario\" and \"id\": " + entry.dump());
        // A repeated entry is not an error; the set keeps one.
        out.items.emplace(scenario, id);
    }
    for (const Json& entry : json.at("options")) {
        int scenario = 0, choice = 0, option = 0;
        if (!entry.is_object() || !number(entry, "scenario", &scenario) || !number(entry, "choice", &choice) ||
            !number(entry, "option", &option))
            return fail("an option without integer \"scenario\", \"choice\" and \"option\": " + entry.dump());
        out.options.emplace(scenario, choice, option);
    }
    *route = std::move(out);
    return true;
}

bool writeRoute(const Route& route, const std::string& path) {
    return engine::FileUtils::getInstance()->writeDataToFile(toJson(route), path);
}

bool readRoute(const std::string& path, Route* route, std::string* error) {
    std::ifstream in(path);
    if (!in) {
        if (error) *error = "cannot read " + path;
        return false;
    }
    std::stringstream text;
    text << in.rdbuf();
    // The reason is collected apart from the caller's error, which may be null, so that the path
    // can be put in front of it.
    std::string why;
    if (fromJson(text.str(), route, &why)) return true;
    if (error) *error = path + ": " + why;
    return false;
}

}  // namespace ebrin::app::coverage
