#pragma once

namespace engine {

class Node;

// What a listener is told along with a touch or a reading.
class Event {
public:
    enum class Type { Touch, Acceleration, Keyboard, Mouse };

    explicit Event(Type type) : type_(type) {}

    Type getType() const { return type_; }
    // The node of the listener being called.
    Node* getCurrentTarget() const { return currentTarget_; }
    void setCurrentTarget(Node* node) { currentTarget_ = node; }

private:
    Type type_;
    Node* currentTarget_ = nullptr;
};

}  // namespace engine
