/*
 * Construction points the shared instance at the newest object; getInstance() returns nullptr
 * until then.
 */
#include "engine/core/Application.h"

#include "engine/core/Log.h"

namespace engine {

Application* Application::instance_ = nullptr;

Application::Application() {
    if (instance_) logError("Application: a second application object replaces the first");
    instance_ = this;
}

Application::~Application() {
    // A replaced object leaves its successor registered.
    if (instance_ == this) instance_ = nullptr;
}

Application* Application::getInstance() { return instance_; }

}  // namespace engine
