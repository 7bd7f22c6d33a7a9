#pragma once

#include <climits>
#include <functional>
#include <memory>
#include <mutex>
#include <string>
#include <unordered_map>
#include <vector>

#include "engine/core/Ref.h"

namespace engine {

// Runs callbacks on the main thread, once per frame or at intervals.
//
// Callbacks belong to a target (any address; a node uses itself) and are
// named by a key that is unique per target. Each frame, update(dt) first runs
// the functions posted from other threads, then the per-frame update
// callbacks in priority order (lower first; the ActionManager runs at
// kPrioritySystem, before everything), then the interval callbacks, target by
// target in the order the targets were first scheduled.
//
// Interval callbacks: interval 0 means every frame. Otherwise the first call
// comes one interval after scheduling, or `delay` seconds after when delay is
// positive, then one call per interval — at most one per frame, a late frame
// does not cause a burst. `repeat` counts the calls after the first
// (kRepeatForever never ends), so a one-shot is repeat 0. The callback gets
// the time since its previous call (or since scheduling).
//
// Scheduling an existing (key, target) only changes its interval. Callbacks
// scheduled during an update begin in the next frame; unscheduling, also from
// inside the callback itself, takes effect at once.
class Scheduler : public Ref {
public:
    using Callback = std::function<void(float)>;
    static constexpr unsigned int kRepeatForever = 0xfffffffeu;
    static constexpr int kPrioritySystem = INT_MIN;

    static Scheduler* create();
    bool init() { return true; }
    ~Scheduler() override;

    // `paused` applies when the target is new to the scheduler; a known target
    // keeps its paused state.
    void schedule(const Callback& callback, void* target, float interval, unsigned int repeat, float delay,
                  bool paused, const std::string& key);
    void schedule(const Callback& callback, void* target, float interval, bool paused, const std::string& key) {
        schedule(callback, target, interval, kRepeatForever, 0.0f, paused, key);
    }
    void unschedule(const std::string& key, void* target);
    bool isScheduled(const std::string& key, const void* target) const;

    // One per-frame callback per target; scheduling it again changes nothing.
    void scheduleUpdate(const Callback& callback, void* target, int priority, bool paused);
    void unscheduleUpdate(void* target);
    bool isUpdateScheduled(const void* target) const;

    void unscheduleAllForTarget(void* target);
    void unscheduleAll();

    void pauseTarget(void* target);
    void resumeTarget(void* target);
    bool isTargetPaused(const void* target) const;

    // Runs `function` on the main thread at the start of the next update.
    // The one call that is safe from any thread.
    void performInMainThread(std::function<void()> function);

    void update(float dt);

private:
    struct Timer {
        std::string key;
        Callback callback;
        double interval = 0;
        double delay = 0;
        unsigned int repeat = 0;
        unsigned int calls = 0;
        double elapsed = 0;
        double sinceLastCall = 0;
        bool waitingForDelay = false;
        bool dead = false;
        uint64_t scheduledInFrame = 0;
    };
    struct UpdateEntry {
        void* target = nullptr;
        int priority = 0;
        Callback callback;
        bool dead = false;
        uint64_t scheduledInFrame = 0;
    };
    struct TargetEntry {
        void* target = nullptr;
        bool paused = false;
        std::vector<std::unique_ptr<Timer>> timers;
        UpdateEntry* update = nullptr;
        bool dead = false;
    };

    TargetEntry* find(const void* target) const;
    TargetEntry* findOrAdd(void* target, bool paused);
    Timer* findTimer(const TargetEntry* entry, const std::string& key) const;
    void runTimer(TargetEntry* entry, Timer* timer, float dt);
    void runPostedFunctions();
    void retire(TargetEntry* entry);
    void retireIfEmpty(TargetEntry* entry);
    void compactIfWorthIt();
    void compact();
    void insertUpdate(std::unique_ptr<UpdateEntry> entry);

    std::vector<std::unique_ptr<TargetEntry>> targets_;
    std::unordered_map<const void*, TargetEntry*> byTarget_;
    std::vector<std::unique_ptr<UpdateEntry>> updates_;         // sorted by priority
    std::vector<std::unique_ptr<UpdateEntry>> pendingUpdates_;  // added during an update
    uint64_t frame_ = 0;
    bool updating_ = false;
    std::size_t garbage_ = 0;

    std::mutex postedMutex_;
    std::vector<std::function<void()>> posted_;
};

}  // namespace engine
