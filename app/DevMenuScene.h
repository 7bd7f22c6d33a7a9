#pragma once
// The developer's scene-selection menu: one button per registered scene.
// A scene opens over the menu, so a scene that closes itself (the picture
// viewer's tap) comes back to it. Main thread.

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
