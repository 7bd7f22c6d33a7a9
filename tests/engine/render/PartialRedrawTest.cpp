// Frames drawn in part look exactly as drawn whole: scenes in motion (comments
// flowing over a line, a cross-fade, a menu sliding in, a carousel gliding
// after a flick, a line fading in) are played frame by frame, and every frame
// the device shows is compared, pixel for pixel, with the same frame drawn
// whole. Pictures are patterned and scaled by uneven factors, as on a 4:3
// screen, so that a sampling shift of a part drawn alone would show.
#include "engine/core/Actions.h"
#include "engine/core/Director.h"
#include "engine/core/Scene.h"
#include "engine/render/ClippingNode.h"
#include "engine/render/Label.h"
#include "engine/render/LayerColor.h"
#include "engine/render/Menu.h"
#include "engine/render/MenuItem.h"
#include "engine/render/NineSliceSprite.h"
#include "engine/render/SdlRenderer.h"
#include "engine/render/Sprite.h"
#include "engine/render/TransitionCrossFade.h"
#include "engine/testing/DrawnEngineTest.h"
#include "engine/ui/ScrollView.h"

#include <gtest/gtest.h>

#include <cstring>
#include <functional>
#include <string>
#include <vector>

namespace engine {
namespace {

// A picture of small squares of changing colours, its outer ring of pixels
// half transparent (where filtering pulls in what lies beside a picture).
TexturePtr pattern(int w, int h, Uint32 seed) {
    SurfacePtr s = makeSurface(w, h);
    for (int y = 0; y < h; ++y)
        for (int x = 0; x < w; ++x) {
            const Uint32 cell = (static_cast<Uint32>(x / 3) * 73856093u) ^ (static_cast<Uint32>(y / 3) * 19349663u) ^ seed;
            const Uint32 alpha = x == 0 || y == 0 || x == w - 1 || y == h - 1 ? 0x80u : 0xffu;
            reinterpret_cast<Uint32*>(static_cast<Uint8*>(s->pixels) + y * s->pitch)[x] =
                alpha << 24 | ((cell * 2654435761u) & 0xffffffu);
        }
    return Texture::create(std::move(s), "pattern");
}

// What a reading scene has under whatever moves: a background scaled to the
// frame, a bar along the top, a text frame cut in nine and a line of text.
void stage(Scene* scene) {
    Sprite* back = Sprite::createWithTexture(pattern(1024, 600, 1));
    back->setPosition(Vec2(568, 320));
    back->setScaleX(1136.f / 1024);
    back->setScaleY(640.f / 600);
    scene->addChild(back);
    Sprite* bar = Sprite::createWithTexture(pattern(333, 21, 2));
    bar->setAnchorPoint(Vec2(0, 1));
    bar->setPosition(Vec2(0, 640));
    bar->setScaleX(1136.f / 333);
    bar->setScaleY(1.7f);
    scene->addChild(bar, 1);
    NineSliceSprite* frame = NineSliceSprite::createWithTexture(pattern(60, 40, 3), Rect(20, 12, 20, 16));
    frame->setContentSize(Size(903.3f, 187.7f));
    frame->setPosition(Vec2(568.4f, 110.2f));
    scene->addChild(frame, 1);
    Label* line = Label::createWithSystemFont("The rain had not stopped since morning.", "", 27.35f);
    line->setPosition(Vec2(568, 120));
    scene->addChild(line, 2);
}

class PartialRedrawTest : public testing::DrawnEngineTest {
protected:
    // Plays `frames` frames, each compared with the same frame drawn whole.
    // Returns how many of them were drawn in part.
    unsigned long play(const char* what, int frames, const std::function<void(int)>& everyFrame = nullptr) {
        const unsigned long partialBefore = device->stats().partialFrames;
        for (int f = 0; f < frames; ++f) {
            if (everyFrame) everyFrame(f);
            stepFrames(1);
            const SurfacePtr shown = device->readFrame();
            const SurfacePtr whole = device->captureLastFrame();
            if (!shown || !whole) {
                ADD_FAILURE() << what << ": frame " << f << " cannot be read";
                break;
            }
            if (!sameFrame(what, f, shown.get(), whole.get())) break;
        }
        return device->stats().partialFrames - partialBefore;
    }

    static bool sameFrame(const char* what, int f, SDL_Surface* shown, SDL_Surface* whole) {
        long differ = 0;
        int firstX = -1, firstY = -1;
        for (int y = 0; y < shown->h; ++y) {
            const auto* a = reinterpret_cast<const Uint32*>(static_cast<const Uint8*>(shown->pixels) + y * shown->pitch);
            const auto* b = reinterpret_cast<const Uint32*>(static_cast<const Uint8*>(whole->pixels) + y * whole->pitch);
            if (std::memcmp(a, b, static_cast<std::size_t>(shown->w) * 4) == 0) continue;
            for (int x = 0; x < shown->w; ++x)
                if (a[x] != b[x] && differ++ == 0) {
                    firstX = x;
                    firstY = y;
                }
        }
        if (differ == 0) return true;
        ADD_FAILURE() << what << ": frame " << f << " differs from the whole frame in " << differ
                      << " pixels, the first at " << firstX << "," << firstY << " (y down)";
        return false;
    }
};

TEST_F(PartialRedrawTest, CommentsFlowingOverALine) {
    Scene* scene = runScene();
    stage(scene);
    // The strip the comments flow in, cut by a stencil as the reading scene does.
    LayerColor* shape = LayerColor::create(Color4B(255, 255, 255, 255), 1136, 120);
    shape->setPosition(Vec2(0, 480));
    ClippingNode* strip = ClippingNode::create(shape);
    scene->addChild(strip, 3);
    const char* texts[] = {"first!", "this scene again…", "雨の音がいい", "wait for it", "so calm"};
    auto launch = [&](int i) {
        Label* comment = Label::createWithSystemFont(texts[i % 5], "", 24.3f);
        comment->setAnchorPoint(Vec2(0, 0.5f));
        comment->setPosition(Vec2(1140.f + (i % 3) * 7.3f, 500.f + (i % 4) * 27.1f));
        comment->runAction(Sequence::create({MoveBy::create(3.1f + (i % 3) * 0.7f, Vec2(-1500.3f, 0)), RemoveSelf::create()}));
        strip->addChild(comment);
    };
    stepFrames(2);
    const unsigned long partial = play("comments flowing", 240, [&](int f) {
        if (f % 23 == 0) launch(f / 23);
    });
    EXPECT_GT(partial, 200u);
    // A frame of them draws the strip again, not the screen.
    EXPECT_LT(device->stats().redrawnPixels, 1136ul * 200);
}

TEST_F(PartialRedrawTest, ACrossFadeBetweenScenes) {
    Scene* first = runScene();
    stage(first);
    stepFrames(2);
    Scene* second = Scene::create();
    Sprite* other = Sprite::createWithTexture(pattern(800, 450, 9));
    other->setPosition(Vec2(568.5f, 320.5f));
    other->setScale(1.42f);
    second->addChild(other);
    director()->replaceScene(TransitionCrossFade::create(0.5f, second));
    // Every frame of it changes everything: drawn whole.
    EXPECT_EQ(play("cross-fade", 40), 0u);
    EXPECT_EQ(director()->getRunningScene(), second);
    play("after the cross-fade", 3);
}

TEST_F(PartialRedrawTest, AMenuSlidingIn) {
    Scene* scene = runScene();
    stage(scene);
    // The page under it, dimmed.
    scene->addChild(LayerColor::create(Color4B(0, 0, 0, 160)), 4);
    std::vector<MenuItem*> items;
    for (int i = 0; i < 4; ++i) {
        Sprite* normal = Sprite::createWithTexture(pattern(190, 43, 20 + i));
        Sprite* selected = Sprite::createWithTexture(pattern(190, 43, 30 + i));
        normal->setScale(1.137f);
        selected->setScale(1.137f);
        MenuItemSprite* item = MenuItemSprite::create(normal, selected);
        item->setPosition(Vec2(0, 90.f - i * 61.3f));
        items.push_back(item);
    }
    Menu* menu = Menu::createWithArray(items);
    menu->setPosition(Vec2(1400, 330));
    scene->addChild(menu, 5);
    stepFrames(2);
    menu->runAction(EaseInOut::create(MoveTo::create(0.45f, Vec2(900.3f, 330.6f)), 2));
    // Once in the frame, every frame of its way is drawn in part.
    EXPECT_GT(play("menu sliding in", 40), 12u);
}

TEST_F(PartialRedrawTest, ACarouselGlidingAfterAFlick) {
    Scene* scene = runScene();
    stage(scene);
    ScrollView* carousel = ScrollView::create(Size(900.5f, 210.3f));
    carousel->setDirection(ScrollView::Direction::Horizontal);
    carousel->setPosition(Vec2(118.2f, 260.4f));
    Node* cards = carousel->getContainer();
    for (int i = 0; i < 12; ++i) {
        Sprite* card = Sprite::createWithTexture(pattern(160, 120, 40 + i));
        card->setAnchorPoint(Vec2(0, 0));
        card->setScale(1.613f);
        card->setFlippedX(i % 3 == 1);
        card->setPosition(Vec2(12.5f + i * 283.3f, 6.1f));
        cards->addChild(card);
    }
    carousel->setContainerSize(Size(12 * 283.3f + 12.5f, 210.3f));
    scene->addChild(carousel, 3);
    stepFrames(2);
    drag(Vec2(900, 360), Vec2(500, 362), 0.12);
    EXPECT_TRUE(carousel->isMoving());
    const auto drawn = device->stats().frames;
    const auto partial = play("carousel gliding", 90);
    // Every frame of the glide is drawn in part.
    EXPECT_GT(partial, 8u);
    EXPECT_EQ(partial, device->stats().frames - drawn);
    EXPECT_FALSE(carousel->isMoving());
}

TEST_F(PartialRedrawTest, ALineFadingIn) {
    Scene* scene = runScene();
    stage(scene);
    Label* next = Label::createWithSystemFont("「いらっしゃいませ」と、彼女は静かに言った。", "", 27.35f);
    next->setPosition(Vec2(568.7f, 80.3f));
    next->setOpacity(0);
    scene->addChild(next, 2);
    Sprite* face = Sprite::createWithTexture(pattern(210, 300, 50));
    face->setPosition(Vec2(300.4f, 380.8f));
    face->setScale(0.913f);
    scene->addChild(face, 1);
    stepFrames(2);
    next->runAction(FadeIn::create(0.5f));
    face->runAction(FadeOut::create(0.4f));
    EXPECT_GT(play("line fading in", 40), 25u);
}

}  // namespace
}  // namespace engine
