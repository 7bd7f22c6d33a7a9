#pragma once
// The scenes `ebrin` can open by name (--scene NAME and the developer menu).
// Main thread; the registry lives for the process.

#include "engine/core/Scene.h"

#include <functional>
#include <string>
#include <vector>

namespace ebrin::app {

struct SceneEntry {
    std::string name;     // "title", "novel", …
    std::string caption;  // shown in the developer menu
    std::function<engine::Scene*()> factory;  // nullptr when the scene cannot be made now
};

class SceneRegistry {
public:
    static SceneRegistry& getInstance();

    // Adds a scene, or gives a listed one its factory and caption.
    void add(const std::string& name, const std::string& caption, std::function<engine::Scene*()> factory);
    const SceneEntry* find(const std::string& name) const;
    const std::vector<SceneEntry>& entries() const { return entries_; }
    // The scene of a name, or nullptr when it is unknown or cannot be made now.
    engine::Scene* create(const std::string& name) const;

private:
    SceneRegistry();
    std::vector<SceneEntry> entries_;
};

}  // namespace ebrin::app
