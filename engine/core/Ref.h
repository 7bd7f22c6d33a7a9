#pragma once

#include <cstddef>
#include <new>
#include <utility>
#include <vector>

namespace engine {

// Base of every engine object: an intrusive reference count.
//
// A new object starts with one reference, owned by whoever constructed it.
// `autorelease()` hands that reference to the autorelease pool, which drops it
// at the end of the current frame; whoever wants the object to live longer
// retains it (a parent node does so for its children, RefPtr does so for any
// holder). Objects are used on the main thread only; the count is not atomic.
class Ref {
public:
    Ref(const Ref&) = delete;
    Ref& operator=(const Ref&) = delete;
    virtual ~Ref();

    void retain();
    // Drops one reference; the object deletes itself when none is left.
    void release();
    // Schedules one release for the end of the frame; returns this.
    Ref* autorelease();
    unsigned int referenceCount() const { return references_; }

protected:
    Ref() = default;

private:
    unsigned int references_ = 1;
};

// The objects whose release is pending until the end of the frame. The
// Director drains it after each frame; tests drain it between steps.
class AutoreleasePool {
public:
    static AutoreleasePool& instance();

    void add(Ref* object);
    // Releases every pending object, including those autoreleased by the
    // destructors that run while draining.
    void drain();
    bool contains(const Ref* object) const;
    std::size_t size() const { return objects_.size(); }

private:
    AutoreleasePool() = default;
    std::vector<Ref*> objects_;
    std::vector<Ref*> draining_;
};

// The body of every `create()`: construct, run `initialise(object)`, and hand
// the object to the autorelease pool; when it fails the object is deleted and
// nullptr returned. For initialisers with their own names (initWithFile, …).
template <class T, class Initialise>
T* createAutoreleasedWith(Initialise&& initialise) {
    T* object = new (std::nothrow) T();
    if (object == nullptr) return nullptr;
    if (!initialise(*object)) {
        delete object;
        return nullptr;
    }
    object->autorelease();
    return object;
}

// The same with `init(args...)`.
template <class T, class... Args>
T* createAutoreleased(Args&&... args) {
    return createAutoreleasedWith<T>([&](T& object) { return object.init(std::forward<Args>(args)...); });
}

// Holds one reference to an engine object for as long as it lives. It calls
// Ref's own retain and release, so a class that names a release() of its own
// (a button's released look, say) is still let go.
template <class T>
class RefPtr {
public:
    RefPtr() = default;
    RefPtr(std::nullptr_t) {}
    RefPtr(T* object) : object_(object) {
        if (object_) object_->Ref::retain();
    }
    RefPtr(const RefPtr& other) : RefPtr(other.object_) {}
    RefPtr(RefPtr&& other) noexcept : object_(other.object_) { other.object_ = nullptr; }
    template <class U>
    RefPtr(const RefPtr<U>& other) : RefPtr(other.get()) {}
    ~RefPtr() {
        if (object_) object_->Ref::release();
    }

    RefPtr& operator=(const RefPtr& other) {
        reset(other.object_);
        return *this;
    }
    RefPtr& operator=(RefPtr&& other) noexcept {
        if (this != &other) {
            T* old = object_;
            object_ = other.object_;
            other.object_ = nullptr;
            if (old) old->Ref::release();
        }
        return *this;
    }
    RefPtr& operator=(T* object) {
        reset(object);
        return *this;
    }

    void reset(T* object = nullptr) {
        // Retain first: the new object may be owned only by the old one.
        if (object) object->Ref::retain();
        T* old = object_;
        object_ = object;
        if (old) old->Ref::release();
    }

    T* get() const { return object_; }
    T* operator->() const { return object_; }
    T& operator*() const { return *object_; }
    explicit operator bool() const { return object_ != nullptr; }

    friend bool operator==(const RefPtr& a, const RefPtr& b) { return a.object_ == b.object_; }
    friend bool operator!=(const RefPtr& a, const RefPtr& b) { return a.object_ != b.object_; }
    friend bool operator==(const RefPtr& a, const T* b) { return a.object_ == b; }
    friend bool operator!=(const RefPtr& a, const T* b) { return a.object_ != b; }

private:
    T* object_ = nullptr;
};

}  // namespace engine
