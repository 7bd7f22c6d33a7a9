#pragma once
// The look of the developer's screens (the scene menu, the web-view test): a
// dark panel with a title, a column of buttons and a status line. Main thread;
// the buttons and labels are children of the scene.

#include <functional>
#include <string>
#include <vector>

#include "engine/core/Scene.h"

namespace engine {
class Label;
}

namespace ebrin::app {

struct DevButton {
    std::string name;     // the menu item's name
    std::string caption;  // on the left
    std::string detail;   // on the right, muted
    std::function<void()> action;
};

class DevPanel : public engine::Scene {
public:
    // Shows a line under the buttons.
    void setStatus(const std::string& text);

protected:
    bool initPanel(const std::string& title, const std::string& subtitle, const std::vector<DevButton>& buttons);

private:
    engine::Label* status_ = nullptr;  // child
};

}  // namespace ebrin::app
