/*
 * Implements the retained containers on top of a vector and a map of RefPtr, so storing an object
 * takes a reference and removing it gives that reference up. Copies are shallow: the container is
 * new, the objects are shared. Bad indices and absent keys are tolerated rather than treated as
 * errors, while adding a null object to an Array is logged and ignored.
 */
#include "engine/core/Value.h"

#include <algorithm>

#include "engine/core/Log.h"

namespace engine {

Array* Array::createWithArray(const Array* other) { return createAutoreleased<Array>(other); }

bool Array::init(const Array* other) {
    if (!other) return false;
    objects_ = other->objects_;
    return true;
}

Ref* Array::getObjectAtIndex(std::size_t index) const {
    return index < objects_.size() ? objects_[index].get() : nullptr;
}

void Array::addObject(Ref* object) {
    if (!object) {
        logError("Array::addObject: no object given");
        return;
    }
    objects_.emplace_back(object);
}

void Array::insertObject(Ref* object, std::size_t index) {
    if (!object) {
        logError("Array::insertObject: no object given");
        return;
    }
    // An index past the end is clamped, so inserting at 10 into three objects appends. Clamping
    // first keeps the iterator arithmetic within the vector.
    objects_.emplace(objects_.begin() + static_cast<std::ptrdiff_t>(std::min(index, objects_.size())), object);
}

void Array::removeObjectAtIndex(std::size_t index) {
    if (index < objects_.size()) objects_.erase(objects_.begin() + static_cast<std::ptrdiff_t>(index));
}

bool Array::removeObject(Ref* object) {
    const std::size_t index = indexOfObject(object);
    if (index == npos) return false;
    removeObjectAtIndex(index);
    return true;
}

// Compares addresses, not contents: two Integer objects that both hold 5 are different here. The
// search is linear and finds the first match.
std::size_t Array::indexOfObject(const Ref* object) const {
    for (std::size_t i = 0; i < objects_.size(); ++i)
        if (objects_[i].get() == object) return i;
    return npos;
}

Dictionary* Dictionary::createWithDictionary(const Dictionary* other) {
    return createAutoreleased<Dictionary>(other);
}

bool Dictionary::init(const Dictionary* other) {
    if (!other) return false;
    entries_ = other->entries_;
    return true;
}

void Dictionary::setObject(Ref* object, const std::string& key) {
    // Storing null means removal, so entries made through this method never hold null and a null
    // from objectForKey means the key is absent.
    if (!object) {
        entries_.erase(key);
        return;
    }
    entries_[key] = object;
}

Ref* Dictionary::objectForKey(const std::string& key) const {
    auto it = entries_.find(key);
    return it == entries_.end() ? nullptr : it->second.get();
}

// The keys are copies in sorted order, so a caller can loop over them while adding or removing
// entries, which is risky with the dictionary's own iterators.
std::vector<std::string> Dictionary::allKeys() const {
    std::vector<std::string> keys;
    keys.reserve(entries_.size());
    for (const auto& entry : entries_) keys.push_back(entry.first);
    return keys;
}

}  // namespace engine
