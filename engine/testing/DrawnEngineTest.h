#pragma once

#include <memory>

#include "engine/render/SdlRenderer.h"
#include "engine/testing/EngineTest.h"

namespace engine::testing {

// The engine fixture with a headless renderer that draws the Director's
// frames, as a scripted run does.
class DrawnEngineTest : public EngineTest {
protected:
    void SetUp() override;
    void TearDown() override;

    std::unique_ptr<SdlRenderer> device;
};

}  // namespace engine::testing
