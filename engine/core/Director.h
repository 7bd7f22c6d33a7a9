#pragma once

#include <cstdint>
#include <memory>
#include <vector>

#include "engine/core/Clock.h"
#include "engine/core/Ref.h"
#include "engine/core/Types.h"

namespace engine {

class ActionManager;
class EventDispatcher;
class Renderer;
class Scene;
class Scheduler;
class TransitionScene;

// The frame loop and the scene stack.
//
// One frame (`mainLoop(dt)`), in this order:
//   1. the scheduler's update: functions posted from other threads, the
//      ActionManager (every running action steps), the per-frame update
//      callbacks by priority, then the interval callbacks;
//   2. a pending scene change takes effect (run, push, pop, replace and the
//      end of a transition all wait for this point, so the scene tree never
//      changes under a callback that asked for it);
//   3. when a renderer is set and something visible changed since the last
//      drawing, the running scene is drawn;
//   4. the autorelease pool is drained.
// While the drawing loop is stopped no frame runs at all: nothing is drawn
// and no scheduled work or action advances. Touches and readings are
// delivered between frames, when the shell injects them.
//
// Sizes: the frame size is the size of the drawable area in points; the
// window size and the visible size equal it and the visible origin is (0, 0).
class Director {
public:
    static Director* getInstance();
    // Tears everything down (scenes exit and are cleaned up, callbacks and
    // actions are dropped, the pool is drained); the next getInstance()
    // starts afresh. Tests call it between cases.
    static void destroyInstance();

    // --- Scene stack --------------------------------------------------------
    void runWithScene(Scene* scene);
    // The running scene stays in the stack and leaves the stage.
    void pushScene(Scene* scene);
    // The running scene is removed and cleaned up; the one below enters the
    // stage again. Popping the last scene ends the Director.
    void popScene();
    void popToRootScene() { popToSceneStackLevel(1); }
    // Pops until `level` scenes remain (level 0 ends the Director).
    void popToSceneStackLevel(int level);
    // The running scene is removed and cleaned up; `scene` takes its place.
    void replaceScene(Scene* scene);
    Scene* getRunningScene() const { return runningScene_.get(); }
    // The scene at the bottom of the stack, or nullptr when there is none.
    Scene* getRootScene() const { return stack_.empty() ? nullptr : stack_.front().get(); }
    std::size_t getSceneCount() const { return stack_.size(); }
    // Ends the program's drawing: at the start of the next frame every scene
    // leaves and is cleaned up, and isEnded() turns true for the shell.
    void end();
    bool isEnded() const { return ended_; }

    // --- Sizes ----------------------------------------------------------------
    void setFrameSize(const Size& size);
    const Size& getFrameSize() const { return frameSize_; }
    const Size& getWinSize() const { return frameSize_; }
    const Size& getVisibleSize() const { return frameSize_; }
    Vec2 getVisibleOrigin() const { return Vec2(); }

    // --- Frame loop -----------------------------------------------------------
    void setAnimationInterval(double seconds);
    double getAnimationInterval() const { return animationInterval_; }
    void startAnimation();
    void stopAnimation();
    bool isAnimating() const { return animating_; }

    // One frame of `dt` seconds (nothing when the loop is stopped).
    void mainLoop(float dt);
    // One frame on the clock: the real clock waits for the frame to be due;
    // the virtual clock takes one animation interval at once. Returns false
    // when no frame ran (the loop is stopped or the Director has ended).
    bool tick();
    void setClock(std::unique_ptr<Clock> clock);
    Clock& getClock() const { return *clock_; }
    uint64_t getTotalFrames() const { return totalFrames_; }
    // Seconds of frame time since the Director was made.
    double getTotalTime() const { return totalTime_; }
    float getDeltaTime() const { return deltaTime_; }

    // --- Drawing ----------------------------------------------------------------
    // The renderer is not owned; pass nullptr before it goes away.
    void setRenderer(Renderer* renderer) { renderer_ = renderer; }
    Renderer* getRenderer() const { return renderer_; }
    // Draws the running scene now if the frame is dirty (or always, when forced).
    void drawScene(bool force = false);
    // Something visible changed since the last drawing. Nodes mark it.
    static void markFrameDirty() { frameDirty_ = true; }
    static bool isFrameDirty() { return frameDirty_; }
    static void clearFrameDirty() { frameDirty_ = false; }

    // Whether the renderer overlays frame statistics (off unless asked for).
    void setDisplayStats(bool display) { displayStats_ = display; }
    bool isDisplayStats() const { return displayStats_; }

    Scheduler* getScheduler() const { return scheduler_.get(); }
    ActionManager* getActionManager() const { return actionManager_.get(); }
    EventDispatcher* getEventDispatcher() const { return eventDispatcher_.get(); }

private:
    friend class TransitionScene;

    Director();
    ~Director();
    void setNextScene(Scene* scene);
    void switchScene();
    bool isStacked(const Scene* scene) const;
    void replaceFinishedTransition(TransitionScene* transition);
    void purge();

    static Director* instance_;
    static inline bool frameDirty_ = true;

    RefPtr<Scheduler> scheduler_;
    RefPtr<ActionManager> actionManager_;
    RefPtr<EventDispatcher> eventDispatcher_;
    std::unique_ptr<Clock> clock_;
    Renderer* renderer_ = nullptr;

    std::vector<RefPtr<Scene>> stack_;
    RefPtr<Scene> runningScene_;
    RefPtr<Scene> nextScene_;
    bool finishingTransition_ = false;
    bool endRequested_ = false;
    bool ended_ = false;

    Size frameSize_{1136, 640};
    double animationInterval_ = 1.0 / 60.0;
    bool animating_ = true;
    bool displayStats_ = false;
    uint64_t totalFrames_ = 0;
    double totalTime_ = 0.0;
    float deltaTime_ = 0.0f;
};

}  // namespace engine
