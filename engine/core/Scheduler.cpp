/*
 * Drives per-frame updates and interval timers from one update(dt) call. Each target has one live
 * entry, found through byTarget_, which holds its pause flag, its timers and a pointer to its
 * update; the updates themselves sit in updates_, sorted by priority. A frame runs the posted
 * functions first, then the updates, then the timers target by target. Unscheduling only marks
 * things dead, so callbacks may change the schedule while the lists are walked; compact() erases
 * the dead once the walk is over.
 */
#include "engine/core/Scheduler.h"

#include <algorithm>
#include <cmath>

namespace engine {

Scheduler* Scheduler::create() { return createAutoreleased<Scheduler>(); }

Scheduler::~Scheduler() = default;

Scheduler::TargetEntry* Scheduler::find(const void* target) const {
    auto it = byTarget_.find(target);
    return it == byTarget_.end() ? nullptr : it->second;
}

// An existing entry keeps its pause state: `paused` counts only when the target is first added.
// Entries live on the heap, so pointers to them survive the growth of targets_.
Scheduler::TargetEntry* Scheduler::findOrAdd(void* target, bool paused) {
    if (TargetEntry* entry = find(target)) return entry;
    targets_.push_back(std::make_unique<TargetEntry>());
    TargetEntry* entry = targets_.back().get();
    entry->target = target;
    entry->paused = paused;
    byTarget_[target] = entry;
    return entry;
}

Scheduler::Timer* Scheduler::findTimer(const TargetEntry* entry, const std::string& key) const {
    if (!entry) return nullptr;
    // Dead timers are passed over, so a key is free again as soon as its old timer is unscheduled
    // or finished, even before compaction.
    for (const auto& timer : entry->timers)
        if (!timer->dead && timer->key == key) return timer.get();
    return nullptr;
}

void Scheduler::schedule(const Callback& callback, void* target, float interval, unsigned int repeat, float delay,
                         bool paused, const std::string& key) {
    TargetEntry* entry = findOrAdd(target, paused);
    const double safeInterval = std::max(0.0, static_cast<double>(interval));
    if (Timer* existing = findTimer(entry, key)) {
        // The callback, repeat count, delay and elapsed time of the existing timer stay as they
        // were.
        existing->interval = safeInterval;
        return;
    }
    auto timer = std::make_unique<Timer>();
    timer->key = key;
    timer->callback = callback;
    timer->interval = safeInterval;
    timer->delay = std::max(0.0, static_cast<double>(delay));
    timer->repeat = repeat;
    timer->waitingForDelay = timer->delay > 0.0;
    // The walk in progress may still reach a timer added by a callback; the stamp makes it wait
    // for the next update.
    timer->scheduledInFrame = updating_ ? frame_ : 0;
    entry->timers.push_back(std::move(timer));
}

void Scheduler::unschedule(const std::string& key, void* target) {
    TargetEntry* entry = find(target);
    Timer* timer = findTimer(entry, key);
    if (!timer) return;
    // Marked, not destroyed: the callback may be the one running right now.
    timer->dead = true;
    ++garbage_;
    retireIfEmpty(entry);
    compactIfWorthIt();
}

bool Scheduler::isScheduled(const std::string& key, const void* target) const {
    return findTimer(find(target), key) != nullptr;
}

void Scheduler::scheduleUpdate(const Callback& callback, void* target, int priority, bool paused) {
    TargetEntry* entry = findOrAdd(target, paused);
    if (entry->update) return;
    auto update = std::make_unique<UpdateEntry>();
    update->target = target;
    update->priority = priority;
    update->callback = callback;
    update->scheduledInFrame = updating_ ? frame_ : 0;
    // Set even while the update is only pending, so that unscheduleUpdate() can mark it dead
    // before it reaches updates_.
    entry->update = update.get();
    // Inserting into the sorted list while it is walked would shift entries.
    if (updating_) {
        pendingUpdates_.push_back(std::move(update));
    } else {
        insertUpdate(std::move(update));
    }
}

// Lower priorities run first, and upper_bound places an equal priority after those already there:
// with 0, 0, 5 in the list, a new 0 goes in third.
void Scheduler::insertUpdate(std::unique_ptr<UpdateEntry> entry) {
    auto at = std::upper_bound(updates_.begin(), updates_.end(), entry->priority,
                               [](int priority, const std::unique_ptr<UpdateEntry>& e) { return priority < e->priority; });
    updates_.insert(at, std::move(entry));
}

void Scheduler::unscheduleUpdate(void* target) {
    TargetEntry* entry = find(target);
    if (!entry || !entry->update) return;
    entry->update->dead = true;
    // Dropped now because compaction will destroy the update, and the entry may live on with its
    // timers.
    entry->update = nullptr;
    ++garbage_;
    retireIfEmpty(entry);
    compactIfWorthIt();
}

bool Scheduler::isUpdateScheduled(const void* target) const {
    TargetEntry* entry = find(target);
    return entry && entry->update;
}

void Scheduler::unscheduleAllForTarget(void* target) {
    TargetEntry* entry = find(target);
    if (!entry) return;
    for (auto& timer : entry->timers) timer->dead = true;
    if (entry->update) entry->update->dead = true;
    entry->update = nullptr;
    retire(entry);
    compactIfWorthIt();
}

void Scheduler::unscheduleAll() {
    for (auto& entry : targets_) {
        if (entry->dead) continue;
        for (auto& timer : entry->timers) timer->dead = true;
        if (entry->update) entry->update->dead = true;
        entry->update = nullptr;
        retire(entry.get());
    }
    for (auto& pending : pendingUpdates_) pending->dead = true;
    compactIfWorthIt();
}

// Takes the entry out of the lookup at once, while the object stays in targets_ until compaction.
// Scheduling the target again in between makes a new entry with the pause state given then.
void Scheduler::retire(TargetEntry* entry) {
    entry->dead = true;
    byTarget_.erase(entry->target);
    ++garbage_;
}

void Scheduler::retireIfEmpty(TargetEntry* entry) {
    if (entry->update) return;
    for (const auto& timer : entry->timers)
        if (!timer->dead) return;
    retire(entry);
}

void Scheduler::pauseTarget(void* target) {
    if (TargetEntry* entry = find(target)) entry->paused = true;
}

void Scheduler::resumeTarget(void* target) {
    if (TargetEntry* entry = find(target)) entry->paused = false;
}

bool Scheduler::isTargetPaused(const void* target) const {
    TargetEntry* entry = find(target);
    return entry && entry->paused;
}

void Scheduler::performInMainThread(std::function<void()> function) {
    std::lock_guard<std::mutex> lock(postedMutex_);
    posted_.push_back(std::move(function));
}

void Scheduler::runPostedFunctions() {
    std::vector<std::function<void()>> functions;
    {
        std::lock_guard<std::mutex> lock(postedMutex_);
        if (posted_.empty()) return;
        // Swapped out so that the functions run without the lock held. One of them may post
        // another, which then waits for the next update.
        functions.swap(posted_);
    }
    for (auto& function : functions) function();
}

void Scheduler::update(float dt) {
    runPostedFunctions();
    ++frame_;
    updating_ = true;
    for (std::size_t i = 0; i < updates_.size(); ++i) {
        UpdateEntry* update = updates_[i].get();
        if (update->dead || update->scheduledInFrame == frame_) continue;
        TargetEntry* entry = find(update->target);
        if (entry && entry->paused) continue;
        update->callback(dt);
    }
    // Indexes, not iterators: a callback may append targets or timers and make either vector
    // reallocate.
    for (std::size_t t = 0; t < targets_.size(); ++t) {
        TargetEntry* entry = targets_[t].get();
        for (std::size_t k = 0; k < entry->timers.size(); ++k) {
            // A callback may pause or unschedule its own target.
            if (entry->dead || entry->paused) break;
            Timer* timer = entry->timers[k].get();
            if (timer->dead || timer->scheduledInFrame == frame_) continue;
            runTimer(entry, timer, dt);
        }
    }
    updating_ = false;
    // The walk is over, so updates scheduled during it can now take their sorted places.
    for (auto& pending : pendingUpdates_)
        if (!pending->dead) insertUpdate(std::move(pending));
    pendingUpdates_.clear();
    if (garbage_ > 0) compact();
}

// Makes at most one call per frame, passing the time since the previous call. With interval 0.5,
// no delay and a first dt of 1.2, elapsed drops to 0.7 and then to 0.2: one call receives 1.2, and
// the next is due 0.3 later.
void Scheduler::runTimer(TargetEntry* entry, Timer* timer, float dt) {
    timer->elapsed += dt;
    timer->sinceLastCall += dt;
    double due = timer->waitingForDelay ? timer->delay : timer->interval;
    if (timer->elapsed < due) return;
    timer->elapsed -= due;
    timer->waitingForDelay = false;
    // Keep the phase, drop whole periods a long frame skipped.
    if (timer->interval > 0.0) {
        timer->elapsed = std::fmod(timer->elapsed, timer->interval);
        // A remainder a rounding error short of a whole period is a whole
        // period: the call that just came was on the boundary.
        if (timer->interval - timer->elapsed < timer->interval * 1e-6) timer->elapsed = 0.0;
    } else {
        timer->elapsed = 0.0;
    }
    // The first call is not counted as a repeat: with repeat 2, calls is 0, 1, then 2 at the third
    // call, which is the last.
    const bool last = timer->repeat != kRepeatForever && timer->calls >= timer->repeat;
    ++timer->calls;
    if (last) {
        // Finished before the call, so that the callback may schedule the
        // same key anew.
        timer->dead = true;
        ++garbage_;
        retireIfEmpty(entry);
    }
    const float since = static_cast<float>(timer->sinceLastCall);
    timer->sinceLastCall = 0.0;
    // Still valid if the timer has just been marked dead or its entry retired, because compact()
    // does nothing while updating_ is set.
    timer->callback(since);
}

void Scheduler::compactIfWorthIt() {
    // Between updates, sweep only when the dead pile up; each sweep walks everything.
    if (!updating_ && garbage_ > 64 && garbage_ > targets_.size() / 2) compact();
}

// Resets the count and erases dead timers, targets and updates. No live entry is left pointing at
// an erased update, since its pointer is cleared when the update is marked dead.
void Scheduler::compact() {
    if (updating_) return;
    garbage_ = 0;
    for (auto& entry : targets_) {
        auto& timers = entry->timers;
        timers.erase(std::remove_if(timers.begin(), timers.end(), [](const std::unique_ptr<Timer>& t) { return t->dead; }),
                     timers.end());
    }
    targets_.erase(std::remove_if(targets_.begin(), targets_.end(),
                                  [](const std::unique_ptr<TargetEntry>& e) { return e->dead; }),
                   targets_.end());
    updates_.erase(std::remove_if(updates_.begin(), updates_.end(),
                                  [](const std::unique_ptr<UpdateEntry>& e) { return e->dead; }),
                   updates_.end());
}

}  // namespace engine
