#pragma once

#include <memory>
#include <string>

#include "engine/render/SdlRenderer.h"
#include "engine/testing/EngineTest.h"

namespace engine::testing {

// A headless renderer, as a scripted run uses; none (with the reason in
// *error) when SDL cannot make one.
std::unique_ptr<SdlRenderer> createHeadlessRenderer(std::string* error);

// An engine fixture (EngineTest or one derived from it) with a headless
// renderer that draws the Director's frames, as a scripted run does: widgets
// that animate from their drawing step move only in such a fixture.
template <class Fixture>
class Drawn : public Fixture {
protected:
    void SetUp() override {
        Fixture::SetUp();
        std::string error;
        device = createHeadlessRenderer(&error);
        ASSERT_TRUE(device) << error;
        Director::getInstance()->setRenderer(device.get());
    }
    void TearDown() override {
        Director::getInstance()->setRenderer(nullptr);
        Fixture::TearDown();
        device.reset();
    }

    std::unique_ptr<SdlRenderer> device;
};

using DrawnEngineTest = Drawn<EngineTest>;

}  // namespace engine::testing
