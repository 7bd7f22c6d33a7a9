#pragma once

#include <cstddef>
#include <string>

namespace engine {
class Layer;
}

namespace ebrin {

class PopupAlertLayer;

// The reader's name as the title scene's name entry and the settings
// screen's name editor take it: the same check, the same local store, the
// same request to the API server. Main thread only.

// The longest name, in characters (not bytes: ten Japanese characters are a name).
constexpr std::size_t kMaxNameCharacters = 10;

// 1 to kMaxNameCharacters characters.
bool isAcceptableName(const std::string& name);

// Sends "name" and "secret" to "/api/name.php". Only the status of the
// answer is used, and only for the log: the name is stored locally already
// and stays, whatever the answer.
void registerName(const std::string& name);

// An acceptable name is stored (ConfigCenter::setUsername), registered and
// true returned; any other shows the name error notice on `screen`, whose
// OK turns the screen's touch handling on and closes it, and stores nothing.
bool commitName(const std::string& name, engine::Layer* screen);

}  // namespace ebrin
