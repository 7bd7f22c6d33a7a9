// Finding the node a script names: front first as the tree is drawn, only
// what a reader could see, by kind, tag, text or picture.
#include "app/NodeSelector.h"
#include "app/SceneDump.h"

#include "engine/core/Layer.h"
#include "engine/render/ClippingNode.h"
#include "engine/render/Label.h"
#include "engine/render/LayerColor.h"
#include "engine/render/Sprite.h"
#include "engine/render/MenuItem.h"
#include "engine/testing/EngineTest.h"
#include "engine/ui/ScrollView.h"
#include "view/Button.h"
#include "view/HitTest.h"

#include <gtest/gtest.h>

namespace ebrin::app {
namespace {

class NodeSelectorTest : public engine::testing::EngineTest {
protected:
    engine::Node* find(const std::string& selector, engine::Node* root) {
        NodeSelector s;
        std::string error;
        EXPECT_TRUE(NodeSelector::parse(selector, &s, &error)) << error;
        return s.findFrontmost(root);
    }
};

TEST_F(NodeSelectorTest, TheFrontmostVisibleRunningMatchWins) {
    engine::Scene* scene = runScene();
    // Drawn in this order: behind (z -1, under its parent), parent, middle (z 0), front (z 2).
    engine::Node* parent = engine::Layer::create();
    engine::Node* behind = engine::Layer::create();
    engine::Node* middle = engine::Layer::create();
    engine::Node* front = engine::Layer::create();
    for (engine::Node* n : {parent, behind, middle, front}) n->setTag(7);
    parent->addChild(front, 2);
    parent->addChild(middle, 0);
    parent->addChild(behind, -1);
    scene->addChild(parent);

    EXPECT_EQ(find("tag=7", scene), front);
    front->setVisible(false);
    EXPECT_EQ(find("tag=7", scene), middle);
    middle->removeFromParent();
    EXPECT_EQ(find("tag=7", scene), parent) << "a node is drawn over its children below zero";
    parent->setTag(8);
    EXPECT_EQ(find("tag=7", scene), behind);
    // A hidden parent hides what it holds; a node off stage is not there.
    parent->setVisible(false);
    EXPECT_EQ(find("tag=7", scene), nullptr);
    engine::Node* offStage = engine::Layer::create();
    offStage->setTag(7);
    EXPECT_EQ(find("tag=7", offStage), nullptr);
    EXPECT_EQ(find("kind=Scene", scene), scene);
}

TEST_F(NodeSelectorTest, TextContainsAndPictureEndsWith) {
    engine::Scene* scene = runScene();
    engine::Label* label = engine::Label::createWithSystemFont("“Sure, lead the way!”", "Arial", 24);
    engine::Sprite* sprite = engine::Sprite::create(std::string(EBRIN_SOURCE_DIR) + "/tests/fixtures/render/two_halves.webp");
    ASSERT_NE(sprite, nullptr);
    scene->addChild(label);
    scene->addChild(sprite);
    stepFrames();

    EXPECT_EQ(find("text=lead the way", scene), label);
    EXPECT_EQ(find("text=Sure, lead the way!”", scene), label) << "spaces and punctuation are part of the text";
    EXPECT_EQ(find("text=LEAD", scene), nullptr);
    EXPECT_EQ(find("picture=render/two_halves.webp", scene), sprite);
    EXPECT_EQ(find("picture=two_halves", scene), nullptr) << "the path's end, not a part of it";
    EXPECT_EQ(find("kind=Label", scene), label);
    EXPECT_EQ(find("kind=Sprite", scene), sprite);
    EXPECT_EQ(find("kind=Sprit", scene), nullptr);
}

// Where tap-node taps: on what the node shows, whatever its own rectangle.
TEST_F(NodeSelectorTest, TheTapLandsOnWhatTheNodeShows) {
    engine::Scene* scene = runScene();
    const std::string picture = std::string(EBRIN_SOURCE_DIR) + "/tests/fixtures/render/two_halves.webp";
    // A button's picture is centred on its origin, beside its own rectangle;
    // scaled as on a 800 by 600 screen, the rectangle's middle is the
    // picture's corner give or take a rounding.
    Button* button = Button::create(picture, picture, [](engine::Ref*) {});
    ASSERT_NE(button, nullptr);
    button->setScale(0.9375f);
    button->setPosition(engine::Vec2(751, 346.875f));
    scene->addChild(button);
    // A picture of its own, and a carousel item: a point at its picture's middle.
    engine::Sprite* sprite = engine::Sprite::create(picture);
    sprite->setPosition(engine::Vec2(200, 150));
    scene->addChild(sprite);
    engine::Node* item = engine::Layer::create();
    item->setContentSize(engine::Size());
    item->setPosition(engine::Vec2(400, 300));
    engine::Sprite* itemPicture = engine::Sprite::create(picture);
    itemPicture->setPosition(engine::Vec2(0, 0));
    item->addChild(itemPicture);
    scene->addChild(item);
    stepFrames();

    const engine::Rect shown = screenBox(*button->getItem());
    EXPECT_EQ(tapPoint(*button), engine::Vec2(shown.getMidX(), shown.getMidY()));
    EXPECT_TRUE(isHit(button->getItem(), tapPoint(*button)));
    EXPECT_EQ(tapPoint(*sprite), engine::Vec2(200, 150));
    EXPECT_EQ(tapPoint(*item), engine::Vec2(400, 300));
}

// What a scroll view or a clipping node cuts away is not on the screen: a
// node wholly outside is not found, and one partly inside is tapped on its shown part.
TEST_F(NodeSelectorTest, WhatAClipCutsAwayIsNotThereAndAPartlyShownNodeIsTappedOnItsShownPart) {
    engine::Scene* scene = runScene();
    // A window 100 high on a column of three rows 80 high, each with a 60 by 60 square.
    engine::Node* column = engine::Node::create();
    column->setContentSize(engine::Size(100, 240));
    std::vector<engine::Node*> squares;
    for (int row = 0; row < 3; ++row) {
        engine::LayerColor* square = engine::LayerColor::create(engine::Color4B(255, 0, 0, 255), 60, 60);
        square->setTag(7);
        square->setPosition(engine::Vec2(20, 10 + 80 * row));
        column->addChild(square);
        squares.push_back(square);
    }
    engine::ScrollView* window = engine::ScrollView::create(engine::Size(100, 100), column);
    window->setPosition(engine::Vec2(0, 300));
    scene->addChild(window);
    // Scrolled to the top: row 2 shows whole, row 1 its top 10, row 0 lies below the window.
    window->setContentOffset(window->getMinContainerOffset());
    ASSERT_FLOAT_EQ(window->getContentOffset().y, -140);
    EXPECT_EQ(find("tag=7", scene), squares[2]);
    squares[2]->setTag(8);
    EXPECT_EQ(find("tag=7", scene), squares[1]) << "row 1 shows partly";
    EXPECT_EQ(tapPoint(*squares[1]), engine::Vec2(50, 305));
    squares[1]->setTag(8);
    EXPECT_EQ(find("tag=7", scene), nullptr) << "row 0 is scrolled out of the window";
    window->setContentOffset(window->getMaxContainerOffset());
    EXPECT_EQ(find("tag=7", scene), squares[0]);
    window->setClippingToBounds(false);
    squares[2]->setTag(7);
    EXPECT_EQ(find("tag=7", scene), squares[2]) << "a window that does not clip hides nothing";

    // A clipping node shows its children inside its stencil only.
    engine::ClippingNode* clip = engine::ClippingNode::create(engine::LayerColor::create(engine::Color4B(), 100, 100));
    clip->setPosition(engine::Vec2(500, 0));
    engine::Label* inside = engine::Label::createWithSystemFont("inside", "Arial", 24);
    inside->setPosition(engine::Vec2(50, 50));
    engine::Label* outside = engine::Label::createWithSystemFont("outside", "Arial", 24);
    outside->setPosition(engine::Vec2(300, 50));
    clip->addChild(inside);
    clip->addChild(outside);
    scene->addChild(clip);
    stepFrames();
    EXPECT_EQ(find("text=inside", scene), inside);
    EXPECT_EQ(find("text=outside", scene), nullptr);
    EXPECT_EQ(find("kind=Label", scene), inside);
    clip->setStencil(nullptr);
    EXPECT_EQ(find("text=outside", scene), outside) << "without a stencil nothing is clipped";
}

}  // namespace
}  // namespace ebrin::app
