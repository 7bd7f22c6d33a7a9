#pragma once

#include "engine/core/Layer.h"

namespace engine {
class Scene;
}

namespace ebrin {

// A stand-alone screen with the two share buttons side by side, sharing the
// localized "share_text".
class ShareScene : public engine::Layer {
 public:
  static engine::Scene* scene();
  static ShareScene* create();
  bool init() override;

  const char* getKind() const override { return "ShareScene"; }
};

}  // namespace ebrin
