/*
 * Keeps one flat list of observers and delivers a named post by calling the matching callbacks
 * directly. A post first copies the shared pointers of the matches, so its callbacks may add or
 * remove observers while it runs. Removal therefore both erases an observer from the list and sets
 * its flag, which the post checks before each call. The single instance is built on first use and
 * lasts until destroyInstance().
 */
#include "engine/core/NotificationCenter.h"

#include <algorithm>

#include "engine/core/Ref.h"

namespace engine {

NotificationCenter* NotificationCenter::instance_ = nullptr;

NotificationCenter* NotificationCenter::getInstance() {
    if (!instance_) instance_ = new NotificationCenter();
    return instance_;
}

void NotificationCenter::destroyInstance() {
    delete instance_;
    // Cleared so that a later getInstance() builds a fresh, empty center instead of returning the
    // deleted one.
    instance_ = nullptr;
}

bool NotificationCenter::hasObserver(const void* target, const std::string& name) const {
    return std::any_of(observers_.begin(), observers_.end(),
                       [&](const std::shared_ptr<Observer>& o) { return o->target == target && o->name == name; });
}

void NotificationCenter::addObserver(const void* target, const std::string& name, const Callback& callback) {
    if (hasObserver(target, name)) return;
    observers_.push_back(std::make_shared<Observer>(Observer{target, name, callback}));
}

void NotificationCenter::removeObserver(const void* target, const std::string& name) {
    auto it = std::find_if(observers_.begin(), observers_.end(),
                           [&](const std::shared_ptr<Observer>& o) { return o->target == target && o->name == name; });
    if (it == observers_.end()) return;
    (*it)->removed = true;
    // A post in progress may still share this observer through its snapshot; there the flag just
    // set stops the call.
    observers_.erase(it);
}

int NotificationCenter::removeAllObservers(const void* target) {
    int removed = 0;
    for (auto& observer : observers_) {
        if (observer->target == target) {
            observer->removed = true;
            ++removed;
        }
    }
    observers_.erase(std::remove_if(observers_.begin(), observers_.end(),
                                    [](const std::shared_ptr<Observer>& o) { return o->removed; }),
                     observers_.end());
    return removed;
}

void NotificationCenter::postNotification(const std::string& name, Ref* object) {
    // The snapshot keeps each callback alive while it runs, even when it
    // removes itself.
    std::vector<std::shared_ptr<Observer>> matching;
    for (const auto& observer : observers_)
        if (observer->name == name) matching.push_back(observer);
    if (matching.empty()) return;
    // A callback may drop the last other reference to the object; this one keeps it alive for the
    // observers still to come.
    RefPtr<Ref> keep(object);
    for (const auto& observer : matching)
        if (!observer->removed) observer->callback(object);
}

std::size_t NotificationCenter::getObserverCount() const { return observers_.size(); }

}  // namespace engine
