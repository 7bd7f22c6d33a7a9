#pragma once

#include "engine/core/Node.h"

namespace engine {

// The root of a tree that the Director can run: window-sized, placed by its origin.
class Scene : public Node {
public:
    static Scene* create();
    bool init() override;
    const char* getKind() const override { return "Scene"; }
};

}  // namespace engine
