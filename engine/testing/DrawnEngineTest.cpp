/*
 * Makes an SDL renderer with the headless option set, handing `error` on to it.
 */
#include "engine/testing/DrawnEngineTest.h"

namespace engine::testing {

std::unique_ptr<SdlRenderer> createHeadlessRenderer(std::string* error) {
    RenderOptions options;
    options.headless = true;
    return SdlRenderer::create(options, error);
}

}  // namespace engine::testing
