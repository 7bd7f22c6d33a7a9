#pragma once
// The developer's scene-selection menu: one button per registered scene.
// A scene that is not built yet is listed as such, and tapping it says so on
// screen instead of opening it.

#include <string>

#include "app/DevPanel.h"

namespace ebrin::app {

class DevMenuScene : public DevPanel {
public:
    static DevMenuScene* create();
    bool init() override;
    const char* getKind() const override { return "DevMenuScene"; }

    // Opens the scene of a registry name (what a tap on its button does).
    void open(const std::string& name);
};

}  // namespace ebrin::app
