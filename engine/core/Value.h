/*
 * Wraps plain values and collections as reference-counted objects, so that code which passes Ref
 * pointers can carry them. Each create function builds the object through createAutoreleased,
 * which hands its arguments on to a matching init. Array and Dictionary hold their contents
 * through RefPtr and therefore keep them alive, and readers recover the concrete type with a cast
 * such as objectForKeyAs.
 */
#pragma once

#include <map>
#include <string>
#include <vector>

#include "engine/core/Ref.h"

namespace engine {

// Boxed values: what notifications and containers carry.
template <class T>
class Boxed : public Ref {
public:
    // Calling this again replaces the value in place, which everyone who shares the object then
    // sees.
    bool init(const T& value) {
        value_ = value;
        return true;
    }
    const T& getValue() const { return value_; }

private:
    // Value-initialised, so a number is 0 and a bool false until init runs.
    T value_{};
};

class String : public Boxed<std::string> {
public:
    static String* create(const std::string& value) { return createAutoreleased<String>(value); }
    // The pointer belongs to the stored string: it is valid only while this object lives and its
    // value is not replaced.
    const char* getCString() const { return getValue().c_str(); }
};

class Integer : public Boxed<int> {
public:
    static Integer* create(int value) { return createAutoreleased<Integer>(value); }
};

class Float : public Boxed<float> {
public:
    static Float* create(float value) { return createAutoreleased<Float>(value); }
};

class Double : public Boxed<double> {
public:
    static Double* create(double value) { return createAutoreleased<Double>(value); }
};

class Bool : public Boxed<bool> {
public:
    static Bool* create(bool value) { return createAutoreleased<Bool>(value); }
};

// An ordered list of retained objects.
class Array : public Ref {
public:
    static Array* create() { return createAutoreleased<Array>(); }
    // A new array holding the same objects.
    static Array* createWithArray(const Array* other);
    bool init() { return true; }
    bool init(const Array* other);

    std::size_t count() const { return objects_.size(); }
    bool empty() const { return objects_.empty(); }
    // nullptr past the end.
    Ref* getObjectAtIndex(std::size_t index) const;
    // The pointer is borrowed: a caller that needs the object after it leaves the array must
    // retain it.
    Ref* getLastObject() const { return objects_.empty() ? nullptr : objects_.back().get(); }
    void addObject(Ref* object);
    void insertObject(Ref* object, std::size_t index);
    void removeObjectAtIndex(std::size_t index);
    // Removes the first occurrence; false when absent.
    bool removeObject(Ref* object);
    void removeAllObjects() { objects_.clear(); }
    bool containsObject(const Ref* object) const { return indexOfObject(object) != npos; }
    std::size_t indexOfObject(const Ref* object) const;
    // The largest size_t, returned by indexOfObject when nothing matches. It is past any real
    // index, so passing it to getObjectAtIndex gives nullptr.
    static constexpr std::size_t npos = static_cast<std::size_t>(-1);

    using const_iterator = std::vector<RefPtr<Ref>>::const_iterator;
    // Iterators go straight to the vector, so adding or removing objects inside a range-for over
    // the array invalidates them.
    const_iterator begin() const { return objects_.begin(); }
    const_iterator end() const { return objects_.end(); }

private:
    std::vector<RefPtr<Ref>> objects_;
};

// Retained objects by string key, iterated in key order.
class Dictionary : public Ref {
public:
    static Dictionary* create() { return createAutoreleased<Dictionary>(); }
    // A new dictionary with the same entries (the values are shared).
    static Dictionary* createWithDictionary(const Dictionary* other);
    bool init() { return true; }
    bool init(const Dictionary* other);

    std::size_t count() const { return entries_.size(); }
    void setObject(Ref* object, const std::string& key);
    // nullptr when absent.
    Ref* objectForKey(const std::string& key) const;
    // Gives nullptr both for an absent key and for an object of another type. Nothing is
    // converted: an Integer asked for as Float yields nullptr. T must be a class that dynamic_cast
    // can reach from Ref.
    template <class T>
    T* objectForKeyAs(const std::string& key) const {
        return dynamic_cast<T*>(objectForKey(key));
    }
    // Tells whether there was an entry to remove.
    bool removeObjectForKey(const std::string& key) { return entries_.erase(key) > 0; }
    void removeAllObjects() { entries_.clear(); }
    std::vector<std::string> allKeys() const;

    using const_iterator = std::map<std::string, RefPtr<Ref>>::const_iterator;
    const_iterator begin() const { return entries_.begin(); }
    const_iterator end() const { return entries_.end(); }

private:
    std::map<std::string, RefPtr<Ref>> entries_;
};

}  // namespace engine
