// Known scenes drawn headless, checked by pixels at known places, plus menus
// under touch, clipping, the cross-fade and the dirty-frame skip.
#include "engine/core/Director.h"
#include "engine/core/Scene.h"
#include "engine/render/ClippingNode.h"
#include "engine/render/Label.h"
#include "engine/render/LayerColor.h"
#include "engine/render/Menu.h"
#include "engine/render/NineSliceSprite.h"
#include "engine/render/SdlRenderer.h"
#include "engine/render/Sprite.h"
#include "engine/render/TextureCache.h"
#include "engine/render/TransitionCrossFade.h"
#include "engine/testing/DrawnEngineTest.h"

#include <gtest/gtest.h>

#include <fstream>
#include <functional>
#include <iterator>
#include <vector>

namespace engine {
namespace {

// Channels are plain ints, so they print as numbers in a failure message and can be compared with
// a tolerance without wrapping round at 0 or 255.
struct Rgb {
    int r, g, b;
};

// A w × h texture of one colour, given as 0xAARRGGBB. The pitch counts bytes, so each row is found
// on a Uint8 pointer before the cast to 32-bit pixels; adding it to a Uint32 pointer would step
// four times too far.
TexturePtr solid(int w, int h, Uint32 argb) {
    SurfacePtr s = makeSurface(w, h);
    for (int y = 0; y < h; ++y)
        for (int x = 0; x < w; ++x) reinterpret_cast<Uint32*>(static_cast<Uint8*>(s->pixels) + y * s->pitch)[x] = argb;
    return Texture::create(std::move(s), "solid");
}

class DrawablesTest : public testing::DrawnEngineTest {
protected:
    // The frame as the Director draws it now.
    void capture() {
        // Visits whichever scene is running at this moment, so during a transition this is not
        // simply the old or the new scene. The identity transform leaves node positions equal to
        // frame points.
        frame = device->captureFrame([&] { director()->getRunningScene()->visit(*device, AffineTransform::identity()); });
        ASSERT_TRUE(frame);
    }
    // Reads one pixel of the last capture. Tests count y upwards as nodes do, while surface rows
    // run downwards: in a frame 640 high, yUp 0 is row 639 and yUp 639 is row 0. Nothing checks
    // the range, so the point must lie inside the frame and capture() must have run first.
    Rgb at(int x, int yUp) const {
        const Uint32 p = reinterpret_cast<const Uint32*>(static_cast<const Uint8*>(frame->pixels) +
                                                         (frame->h - 1 - yUp) * frame->pitch)[x];
        return {static_cast<int>((p >> 16) & 0xff), static_cast<int>((p >> 8) & 0xff), static_cast<int>(p & 0xff)};
    }
    // Each channel is checked separately, so a failure names every channel that is off. The
    // tolerance absorbs rounding; callers widen it where blending or text edges are involved.
    void expectColor(int x, int y, Rgb want, int tolerance = 4) const {
        const Rgb got = at(x, y);
        EXPECT_NEAR(got.r, want.r, tolerance) << "at " << x << "," << y;
        EXPECT_NEAR(got.g, want.g, tolerance) << "at " << x << "," << y;
        EXPECT_NEAR(got.b, want.b, tolerance) << "at " << x << "," << y;
    }

    // Replaced by each capture(); at() and expectColor() read only this copy, so a change to the
    // scene shows up here only after another capture.
    SurfacePtr frame;
};

TEST_F(DrawablesTest, LayersSpritesAndFadesLandWhereTheTreeSays) {
    Scene* scene = runScene();
    scene->addChild(LayerColor::create(Color4B(0, 0, 255, 255)));
    Sprite* red = Sprite::createWithTexture(solid(100, 50, 0xffff0000u));
    red->setPosition(Vec2(200, 100));  // centred there: covers 150..250 × 75..125
    scene->addChild(red, 1);
    Sprite* faded = Sprite::createWithTexture(solid(100, 100, 0xff00ff00u));
    faded->setAnchorPoint(Vec2(0, 0));
    faded->setPosition(Vec2(600, 300));
    faded->setScale(2);  // 600..800 × 300..500, scaled about its corner
    faded->setOpacity(128);
    scene->addChild(faded, 2);
    // White, and added after the blue layer at the same order, so it would show at (1000, 600) if
    // visibility were ignored.
    Sprite* hidden = Sprite::createWithTexture(solid(50, 50, 0xffffffffu));
    hidden->setPosition(Vec2(1000, 600));
    hidden->setVisible(false);
    scene->addChild(hidden);
    capture();
    expectColor(200, 100, {255, 0, 0});
    // Ten points left of the red sprite's edge at 150, so the background must show.
    expectColor(140, 100, {0, 0, 255});
    // Near the far corner: scaling about the centre instead would cover only 550..750 × 250..450
    // and miss this point. Green at opacity 128 over blue gives 255 × 128/255 = 128 green and 255
    // × 127/255 = 127 blue.
    expectColor(790, 490, {0, 128, 127}, 6);
    expectColor(1000, 600, {0, 0, 255});
}

TEST_F(DrawablesTest, WebpSpriteFromBytes) {
    std::ifstream in(std::string(EBRIN_TEST_FIXTURES) + "/render/two_halves.webp", std::ios::binary);
    const std::vector<char> bytes{std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>()};
    Scene* scene = runScene();
    Sprite* sprite = Sprite::createWithImageData(bytes.data(), bytes.size());
    ASSERT_TRUE(sprite);
    EXPECT_EQ(sprite->getContentSize(), Size(8, 4));
    // Bytes that are no picture give a null sprite, not an empty one.
    EXPECT_EQ(Sprite::createWithImageData("nope", 4), nullptr);
    sprite->setAnchorPoint(Vec2(0, 0));
    sprite->setScale(20);  // 160 × 80 from the origin; blue half at alpha 128 over black
    scene->addChild(sprite);
    capture();
    // The halves meet at x = 80 once scaled: 40 falls in texel column 2, and 140 below in column
    // 7.
    expectColor(40, 40, {255, 0, 0});
    expectColor(140, 40, {0, 0, 128}, 6);
}

TEST_F(DrawablesTest, NineSliceKeepsItsCorners) {
    Scene* scene = runScene();
    // 30 × 30: a 10-texel white border around a black centre.
    SurfacePtr s = makeSurface(30, 30);
    for (int y = 0; y < 30; ++y)
        for (int x = 0; x < 30; ++x)
            reinterpret_cast<Uint32*>(static_cast<Uint8*>(s->pixels) + y * s->pitch)[x] =
                (x >= 10 && x < 20 && y >= 10 && y < 20) ? 0xff000000u : 0xffffffffu;
    // The Rect is the part that stretches, in texels; the 10 texels left on each side keep their
    // size.
    NineSliceSprite* panel = NineSliceSprite::createWithTexture(Texture::create(std::move(s)), Rect(10, 10, 10, 10));
    ASSERT_TRUE(panel);
    panel->setPreferredSize(Size(300, 100));
    panel->setAnchorPoint(Vec2(0, 0));
    panel->setPosition(Vec2(100, 100));
    scene->addChild(panel);
    capture();
    expectColor(105, 105, {255, 255, 255});   // corner
    expectColor(250, 105, {255, 255, 255});   // bottom edge, still 10 high
    // The panel spans 100..400 × 100..200, so its centre starts at y = 110. Had the whole picture
    // been stretched, the border would be about 33 high and this point would still be white.
    expectColor(250, 115, {0, 0, 0});         // stretched centre
    expectColor(395, 150, {255, 255, 255});   // right edge
}

TEST_F(DrawablesTest, LabelDrawsItsColourAndRebuildsOnlyOnChange) {
    Scene* scene = runScene();
    scene->addChild(LayerColor::create(Color4B(255, 255, 255, 255)));
    // Solid block glyphs give large filled areas, so a pixel inside one shows the pure text colour
    // rather than a smoothed edge.
    Label* label = Label::createWithSystemFont("■■■■", "", 60);
    label->setColor(Color3B(255, 0, 0));
    label->setAnchorPoint(Vec2(0, 0));
    label->setPosition(Vec2(100, 100));
    scene->addChild(label);
    stepFrames(3);
    EXPECT_EQ(label->getTextureBuilds(), 1u);
    capture();
    const Size size = label->getContentSize();
    // An eighth of the width is the middle of the first of four equal glyphs.
    expectColor(100 + static_cast<int>(size.width / 8), 100 + static_cast<int>(size.height / 2), {255, 0, 0}, 10);

    label->setPosition(Vec2(120, 100));  // moving does not redraw the text
    stepFrames(2);
    EXPECT_EQ(label->getTextureBuilds(), 1u);
    // New text does need a new texture: the build count goes up by exactly one, and half the
    // glyphs make a narrower label.
    label->setString("■■");
    stepFrames(2);
    EXPECT_EQ(label->getTextureBuilds(), 2u);
    EXPECT_LT(label->getContentSize().width, size.width);
}

TEST_F(DrawablesTest, MenuCentresItemsPressesWhileHeldAndCallsOnReleaseInside) {
    Scene* scene = runScene();
    int taps = 0;
    // Each call makes separate blue (normal) and red (pressed) sprites; all three items count into
    // the same taps.
    auto make = [&] {
        return MenuItemSprite::create(Sprite::createWithTexture(solid(200, 60, 0xff0000ffu)),
                                      Sprite::createWithTexture(solid(200, 60, 0xffff0000u)),
                                      [&](Ref*) { ++taps; });
    };
    MenuItemSprite* a = make();
    MenuItemSprite* b = make();
    MenuItemSprite* c = make();
    Menu* menu = Menu::create({a, b, c});
    menu->alignItemsVertically();
    scene->addChild(menu);
    // Three items of 60 with 5 between: 190 high, centred on the screen.
    EXPECT_FLOAT_EQ(a->getPosition().y, 65);
    EXPECT_FLOAT_EQ(b->getPosition().y, 0);
    EXPECT_FLOAT_EQ(c->getPosition().y, -65);
    // Item positions are relative to the menu at the screen's centre, so b is here at y = 320 and
    // a is 65 higher, at 385.
    const Vec2 middle(568, 320);

    touchBegan(middle);
    stepFrames(1);
    EXPECT_TRUE(b->isSelected());
    EXPECT_TRUE(b->getSelectedImage()->isVisible());
    EXPECT_FALSE(b->getNormalImage()->isVisible());
    capture();
    expectColor(568, 320, {255, 0, 0});
    // The item above keeps its normal blue picture: only the touched one changes.
    expectColor(568, 385, {0, 0, 255});

    // The top item ends at 385 + 30 = 415, so 500 is clear of all three.
    touchMoved(Vec2(568, 500));  // off every item: nothing pressed, no tap on release
    EXPECT_FALSE(b->isSelected());
    touchEnded(Vec2(568, 500));
    EXPECT_EQ(taps, 0);

    tap(Vec2(568, 385));
    EXPECT_EQ(taps, 1);
    EXPECT_FALSE(a->isSelected());
    a->setEnabled(false);
    tap(Vec2(568, 385));
    EXPECT_EQ(taps, 1);
    menu->setVisible(false);
    // Item b is still enabled, so only the menu's being hidden can keep this tap from counting.
    tap(middle);
    EXPECT_EQ(taps, 1);
}

TEST_F(DrawablesTest, ClippingShowsChildrenOnlyWhereTheStencilIsOpaqueEnough) {
    Scene* scene = runScene();
    // Stencil: a 100 × 40 bar, opaque in its middle 60 columns, faint elsewhere.
    SurfacePtr s = makeSurface(100, 40);
    for (int y = 0; y < 40; ++y)
        for (int x = 0; x < 100; ++x)
            reinterpret_cast<Uint32*>(static_cast<Uint8*>(s->pixels) + y * s->pitch)[x] =
                (x >= 20 && x < 80) ? 0xffffffffu : 0x30ffffffu;
    Sprite* bar = Sprite::createWithTexture(Texture::create(std::move(s)));
    bar->setAnchorPoint(Vec2(0, 0));
    bar->setPosition(Vec2(100, 100));
    bar->setScale(2);  // 100..300 × 100..180; opaque part 140..260
    ClippingNode* clip = ClippingNode::create(bar);
    clip->setAlphaThreshold(0.5f);
    scene->addChild(clip);
    // Larger than the stencil on every side, so any black point in the capture was cut away by the
    // clip.
    LayerColor* content = LayerColor::create(Color4B(0, 255, 0, 255), 1136, 640);
    clip->addChild(content);
    capture();
    expectColor(200, 140, {0, 255, 0});
    // Inside the bar but in its faint part: alpha 0x30 is 48/255, about 0.19, below the 0.5
    // threshold. Black also shows that the stencil itself is not painted, as faint white would
    // leave a grey of about 48.
    expectColor(120, 140, {0, 0, 0});
    expectColor(200, 200, {0, 0, 0});

    // A threshold of 1 does not demand full opacity: the faint columns now let the content through
    // as well.
    clip->setAlphaThreshold(1.f);  // the whole picture rectangle
    capture();
    expectColor(120, 140, {0, 255, 0});
}

TEST_F(DrawablesTest, CrossFadeBlendsTheScenesOverItsTime) {
    Scene* first = runScene();
    first->addChild(LayerColor::create(Color4B(255, 0, 0, 255)));
    Scene* second = Scene::create();
    second->addChild(LayerColor::create(Color4B(0, 0, 255, 255)));
    director()->replaceScene(TransitionCrossFade::create(1.0f, second));
    // Halfway through the one-second fade both colours should be near 128; the margin of 20 leaves
    // room for where the frame steps fall.
    stepSeconds(0.5);
    capture();
    const Rgb mid = at(568, 320);
    EXPECT_NEAR(mid.r, 128, 20);
    EXPECT_NEAR(mid.b, 128, 20);
    // 1.1 seconds in all, past the end of the fade, when the second scene itself must be the
    // running one.
    stepSeconds(0.6);
    EXPECT_EQ(director()->getRunningScene(), second);
    capture();
    expectColor(568, 320, {0, 0, 255});
}

// Pictures scaled by uneven factors (a 4:3 screen) that are placed edge to
// edge show no line of the background between them: a bar and its button, a
// picture over a colour band, the pieces of a stretched nine-slice.
TEST_F(DrawablesTest, ScaledPicturesThatMeetLeaveNoGap) {
    struct Case {
        const char* what;
        std::function<void(Scene*)> build;
        SDL_Rect covered;  // frame points, y up: every pixel of it is drawn white
    };
    const TexturePtr white = solid(96, 10, 0xffffffffu);
    // Places the shared 96 × 10 white picture, so a wanted width is passed as width / 96 and a
    // height as height / 10.
    auto sprite = [&](Scene* scene, Vec2 anchor, Vec2 at, float sx, float sy) {
        Sprite* s = Sprite::createWithTexture(white);
        s->setAnchorPoint(anchor);
        s->setPosition(at);
        s->setScaleX(sx);
        s->setScaleY(sy);
        scene->addChild(s);
    };
    const std::vector<Case> cases = {
        {"a bar ending where its button begins",
         [&](Scene* scene) {
             // The comment bar's numbers at 1024x768: 105.6 to 918.4, then the button.
             sprite(scene, Vec2(1, 1), Vec2(918.4f, 600), 812.8f / 96, 1.2f);
             // The button's left edge is 1024 - 105.6 = 918.4, exactly where the bar ends, so the
             // seam falls inside pixel column 918 rather than between two columns.
             sprite(scene, Vec2(1, 1), Vec2(1024, 600), 105.6f / 96, 1.2f);
         },
         SDL_Rect{106, 590, 917, 8}},
        {"a picture standing on a band",
         [&](Scene* scene) {
             // The band's top and the picture's bottom share y = 95.5493, which puts the seam
             // within row 95.
             scene->addChild(LayerColor::create(Color4B(255, 255, 255, 255), 1024, 95.5493f));
             sprite(scene, Vec2(0, 0), Vec2(0, 95.5493f), 1024.f / 96, 298.667f / 10);
         },
         SDL_Rect{10, 10, 1000, 380}},
        {"a nine-slice stretched by a fraction",
         [&](Scene* scene) {
             // Fixed sides of 40 texels and a fractional scale put the inner seams off whole
             // pixels: the left one is at 114.4 + 40 × 1.06667, about 157.07.
             NineSliceSprite* field = NineSliceSprite::createWithTexture(white, Rect(40, 3, 16, 4));
             field->setAnchorPoint(Vec2(0, 0));
             field->setPosition(Vec2(114.4f, 142.8f));
             field->setPreferredSize(Size(612.5f, 108));
             field->setScale(1.06667f);
             scene->addChild(field);
         },
         SDL_Rect{116, 144, 650, 112}},
    };
    for (const Case& c : cases) {
        Scene* scene = runScene();
        c.build(scene);
        capture();
        // Every pixel short of near-white counts as a gap, but only the first is reported with its
        // place, so a whole missing line does not flood the output.
        int gaps = 0;
        for (int y = c.covered.y; y < c.covered.y + c.covered.h; ++y)
            for (int x = c.covered.x; x < c.covered.x + c.covered.w; ++x)
                if (at(x, y).r < 250 && gaps++ == 0) ADD_FAILURE() << c.what << ": background at " << x << "," << y;
        EXPECT_EQ(gaps, 0) << c.what;
    }
}

TEST_F(DrawablesTest, UnchangedFramesAreNotDrawnAgain) {
    Scene* scene = runScene();
    Sprite* sprite = Sprite::createWithTexture(solid(10, 10, 0xffffffffu));
    scene->addChild(sprite);
    stepFrames(2);
    // The baseline is taken after two frames, once the new scene has been drawn.
    const auto drawn = device->stats().frames;
    stepFrames(30);
    EXPECT_EQ(device->stats().frames, drawn);
    sprite->setPosition(Vec2(50, 50));
    stepFrames(1);
    // Exactly one more: the move makes the next frame be drawn, so skipping does not lose a
    // change.
    EXPECT_EQ(device->stats().frames, drawn + 1);
}

}  // namespace
}  // namespace engine
