// Keys and the mouse without a button: who hears a press, a release, a
// pointer move and a wheel turn, and in which order.
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "engine/core/Layer.h"
#include "engine/input/EventDispatcher.h"
#include "engine/input/Keyboard.h"
#include "engine/render/Menu.h"
#include "engine/render/MenuItem.h"
#include "engine/testing/EngineTest.h"

namespace engine {
namespace {

using Lines = std::vector<std::string>;

// Gives each test a running scene and one journal shared by all listeners, so the order of the
// entries is the order of delivery. Taking the journal also empties it, so an expectation sees
// only what arrived since the one before.
class KeyAndMouseDispatchTest : public testing::EngineTest {
protected:
    void SetUp() override {
        EngineTest::SetUp();
        scene_ = runScene();
    }
    EventDispatcher* dispatcher() { return director()->getEventDispatcher(); }

    // A layer at `z` whose listeners journal what they hear; `uses` says
    // whether it uses presses and wheel turns.
    Layer* listening(const std::string& name, int z, bool uses) {
        Layer* layer = Layer::create();
        scene_->addChild(layer, z);
        KeyboardListener* keys = KeyboardListener::create();
        // name and uses are captured by value because the lambda outlives this call.
        keys->onKeyPressed = [this, name, uses](const KeyEvent& key, Event* event) {
            EXPECT_EQ(event->getType(), Event::Type::Keyboard);
            journal_.push_back(name + ".press " + keyName(key.code) + (key.modifiers.ctrl ? "+ctrl" : ""));
            // True marks the press as used, which keeps it from listeners further back.
            return uses;
        };
        // Returns nothing, so a release cannot be held back from the others.
        keys->onKeyReleased = [this, name](const KeyEvent& key, Event*) {
            journal_.push_back(name + ".release " + keyName(key.code));
        };
        // Ties the listener to the layer: the layer's place in the drawing order decides its turn,
        // and off the stage it hears nothing.
        dispatcher()->addKeyboardListener(keys, layer);
        MouseListener* mouse = MouseListener::create();
        mouse->onMouseMoved = [this, name](const Vec2& p, Event*) {
            journal_.push_back(name + ".move " + std::to_string(static_cast<int>(p.x)));
        };
        mouse->onMouseScrolled = [this, name, uses](const MouseScroll& scroll, Event*) {
            // Only the sign of dy is noted; zero would also be written as down.
            journal_.push_back(name + (scroll.dy > 0 ? ".wheel up" : ".wheel down"));
            return uses;
        };
        dispatcher()->addMouseListener(mouse, layer);
        return layer;
    }
    Lines take() {
        Lines out;
        out.swap(journal_);
        return out;
    }

    Scene* scene_ = nullptr;
    Lines journal_;
};

TEST_F(KeyAndMouseDispatchTest, PressesAndWheelTurnsGoFrontFirstUntilUsedWhileReleasesAndMovesReachEveryone) {
    listening("back", 0, true);
    Layer* front = listening("front", 5, false);

    // The middle modifier flag is ctrl, hence the +ctrl in the entries below.
    KeyEvent space{KeyCode::Space, {false, true, false}, false};
    // front declines, so the press goes on to back, which uses it. The dispatch returns true
    // because one of them did.
    EXPECT_TRUE(dispatcher()->dispatchKeyPressed(space));
    EXPECT_EQ(take(), (Lines{"front.press Space+ctrl", "back.press Space+ctrl"}));
    dispatcher()->dispatchKeyReleased(space);
    EXPECT_EQ(take(), (Lines{"front.release Space", "back.release Space"}));

    EXPECT_TRUE(dispatcher()->dispatchMouseScrolled(MouseScroll{-1, Vec2(10, 10), {}}));
    EXPECT_EQ(take(), (Lines{"front.wheel down", "back.wheel down"}));
    dispatcher()->dispatchMouseMoved(Vec2(42, 7));
    EXPECT_EQ(take(), (Lines{"front.move 42", "back.move 42"}));

    // A node off the stage hears nothing; with nobody left to use it, a press is unused.
    scene_->removeChild(front, true);
    Layer* alone = listening("alone", 1, false);
    // Clears back off the stage too. alone survives its removal because the pool still holds it,
    // as no frame ends before it is added again.
    scene_->removeAllChildren();
    scene_->addChild(alone);
    EXPECT_FALSE(dispatcher()->dispatchKeyPressed(KeyEvent{KeyCode::Escape, {}, false}));
    EXPECT_EQ(take(), (Lines{"alone.press Escape"}));
}

TEST_F(KeyAndMouseDispatchTest, AListenerRemovedDuringADeliveryIsNotCalledAgain) {
    Layer* back = listening("back", 0, false);
    Layer* front = Layer::create();
    scene_->addChild(front, 3);
    KeyboardListener* remover = KeyboardListener::create();
    remover->onKeyPressed = [&](const KeyEvent&, Event*) {
        // front has z 3 and is asked first, so back's turn is still to come when it is removed.
        // Returning false leaves the removal as the only thing that can keep the press from back.
        scene_->removeChild(back, true);
        journal_.push_back("front.press");
        return false;
    };
    dispatcher()->addKeyboardListener(remover, front);
    EXPECT_FALSE(dispatcher()->dispatchKeyPressed(KeyEvent{KeyCode::Return, {}, false}));
    EXPECT_EQ(take(), (Lines{"front.press"}));
}

TEST_F(KeyAndMouseDispatchTest, KeyNamesRoundTrip) {
    for (KeyCode code : {KeyCode::Space, KeyCode::PageDown, KeyCode::KeypadEnter, KeyCode::F11, KeyCode::LeftCtrl})
        EXPECT_EQ(keyCodeFromName(keyName(code)), code);
    // A name without a key gives Unknown, so callers can test for that value.
    EXPECT_EQ(keyCodeFromName("F13"), KeyCode::Unknown);
    EXPECT_TRUE(isCtrlKey(KeyCode::RightCtrl));
    EXPECT_FALSE(isCtrlKey(KeyCode::RightShift));
}

// An item that journals its hover state.
class HoverItem : public MenuItem {
public:
    static HoverItem* create(Lines* journal, const std::string& name) {
        // The null goes to the inherited init. The journal has to be set before the first hover
        // change, as setHovered writes through the pointer unchecked.
        auto* item = createAutoreleased<HoverItem>(nullptr);
        item->journal_ = journal;
        item->setName(name);
        item->setContentSize(Size(200, 60));
        return item;
    }
    void setHovered(bool hovered) override {
        MenuItem::setHovered(hovered);
        // Written on every call, changed or not, so a menu that repeats itself would show up in
        // the journal.
        journal_->push_back(getName() + (hovered ? " on" : " off"));
    }

private:
    Lines* journal_ = nullptr;
};

TEST_F(KeyAndMouseDispatchTest, AMenuWithHoverTellsTheItemUnderThePointerUntilItLeaves) {
    HoverItem* top = HoverItem::create(&journal_, "top");
    HoverItem* bottom = HoverItem::create(&journal_, "bottom");
    Menu* menu = Menu::create({top, bottom});
    menu->alignItemsVertically();  // top 327.5..387.5, bottom 262.5..322.5 on the screen
    scene_->addChild(menu);
    dispatcher()->dispatchMouseMoved(Vec2(568, 360));
    EXPECT_TRUE(take().empty()) << "hover is off by default";

    menu->setHoverEnabled(true);
    // y 360 lies in top, 300 in bottom and 600 above both. The old item is told off before the new
    // one is told on, and leaving both gives an off alone.
    dispatcher()->dispatchMouseMoved(Vec2(568, 360));
    dispatcher()->dispatchMouseMoved(Vec2(570, 361));  // the same item: no news
    dispatcher()->dispatchMouseMoved(Vec2(568, 300));
    dispatcher()->dispatchMouseMoved(Vec2(568, 600));
    EXPECT_EQ(take(), (Lines{"top on", "top off", "bottom on", "bottom off"}));
    EXPECT_EQ(menu->getHoveredItem(), nullptr);

    dispatcher()->dispatchMouseMoved(Vec2(568, 300));
    // The journal is read only after the moves below, so the single off may come from the
    // disabling or from the next move; the test accepts both.
    bottom->setEnabled(false);
    dispatcher()->dispatchMouseMoved(Vec2(568, 301));  // a disabled item is not hovered
    menu->setVisible(false);
    dispatcher()->dispatchMouseMoved(Vec2(568, 360));  // nor anything of a hidden menu
    EXPECT_EQ(take(), (Lines{"bottom on", "bottom off"}));
    menu->setVisible(true);
    dispatcher()->dispatchMouseMoved(Vec2(568, 360));
    // Switching hover off tells the hovered item at once, with no pointer move needed.
    menu->setHoverEnabled(false);
    EXPECT_EQ(take(), (Lines{"top on", "top off"}));
}

}  // namespace
}  // namespace engine
