#pragma once
// The developer's scene-selection menu: one button per registered scene.
// A scene that is not built yet is listed as such, and tapping it says so on
// screen instead of opening it.

#include "engine/core/Scene.h"

namespace engine {
class Label;
}

namespace ebrin::app {

class DevMenuScene : public engine::Scene {
public:
    static DevMenuScene* create();
    bool init() override;
    const char* getKind() const override { return "DevMenuScene"; }

    // Opens the scene of a registry name (what a tap on its button does).
    void open(const std::string& name);

private:
    engine::Label* status_ = nullptr;
};

}  // namespace ebrin::app
