#pragma once
// A run's route through the story as a file (`ebrin --script … --coverage
// FILE`), read back by `ebrin coverage`. JSON:
//
//   {"package": "/…/package", "language": "en",
//    "items": [{"scenario": 1, "id": 1}, …],                 lines and choices shown
//    "options": [{"scenario": 1, "choice": 19, "option": 2}, …]}   options picked, from 1
//
// Values; the file is read and written on the main thread (FileUtils writes it).

#include <set>
#include <string>
#include <tuple>
#include <utility>

namespace ebrin::app::coverage {

struct Route {
    std::string package;
    std::string language;  // locale code
    std::set<std::pair<int, int>> items;
    std::set<std::tuple<int, int, int>> options;
};

std::string toJson(const Route& route);
// False, with the reason, when the text is not such a route.
bool fromJson(const std::string& text, Route* route, std::string* error);

// Writes the file whole or not at all (a run killed meanwhile leaves the last one).
bool writeRoute(const Route& route, const std::string& path);
bool readRoute(const std::string& path, Route* route, std::string* error);

}  // namespace ebrin::app::coverage
