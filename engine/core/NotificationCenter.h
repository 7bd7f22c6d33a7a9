#pragma once

#include <functional>
#include <memory>
#include <string>
#include <vector>

namespace engine {

class Ref;

// Named broadcasts on the main thread. An observer is a (target, name) pair
// with a callback that receives the posted object (or nullptr). A post calls
// the observers of its name at once, in the order they were added; observers
// added during a post hear the next one, observers removed during a post are
// not called any more.
class NotificationCenter {
public:
    using Callback = std::function<void(Ref*)>;

    static NotificationCenter* getInstance();
    static void destroyInstance();

    // A second observer for the same (target, name) is ignored.
    void addObserver(const void* target, const std::string& name, const Callback& callback);
    void removeObserver(const void* target, const std::string& name);
    // Returns how many observers were removed.
    int removeAllObservers(const void* target);
    void postNotification(const std::string& name, Ref* object = nullptr);
    bool hasObserver(const void* target, const std::string& name) const;
    std::size_t getObserverCount() const;

private:
    struct Observer {
        const void* target;
        std::string name;
        Callback callback;
        bool removed = false;
    };

    NotificationCenter() = default;
    static NotificationCenter* instance_;
    std::vector<std::shared_ptr<Observer>> observers_;
};

}  // namespace engine
