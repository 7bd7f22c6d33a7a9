#include "engine/testing/DrawnEngineTest.h"

#include <gtest/gtest.h>

#include <string>

namespace engine::testing {

void DrawnEngineTest::SetUp() {
    EngineTest::SetUp();
    RenderOptions options;
    options.headless = true;
    std::string error;
    device = SdlRenderer::create(options, &error);
    ASSERT_TRUE(device) << error;
    director()->setRenderer(device.get());
}

void DrawnEngineTest::TearDown() {
    director()->setRenderer(nullptr);
    EngineTest::TearDown();
    device.reset();
}

}  // namespace engine::testing
