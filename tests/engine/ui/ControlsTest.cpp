#include <gtest/gtest.h>

#include "engine/render/Image.h"
#include "engine/render/SdlRenderer.h"
#include "engine/render/Texture.h"
#include "engine/testing/DrawnEngineTest.h"
#include "engine/testing/EngineTest.h"
#include "engine/ui/SliderControl.h"
#include "engine/ui/SwitchControl.h"
#include "engine/ui/TableView.h"

namespace engine {
namespace {

Sprite* picture(int width, int height, Uint32 argb = 0xffffffffu) {
  SurfacePtr surface = makeSurface(width, height);
  for (int y = 0; y < height; ++y) {
    auto* row = reinterpret_cast<Uint32*>(static_cast<Uint8*>(surface->pixels) + y * surface->pitch);
    for (int x = 0; x < width; ++x) row[x] = argb;
  }
  return Sprite::createWithTexture(Texture::create(std::move(surface), "picture"));
}

struct Events {
  std::vector<Control::EventType> seen;
  std::vector<float> values;
};

class ControlsTest : public testing::EngineTest {
 protected:
  // A 200 x 20 track with a 30 x 30 thumb, centred at (400, 300), range 0..1.
  SliderControl* makeSlider(Events& events) {
    Scene* scene = runScene();
    SliderControl* slider = SliderControl::create(picture(200, 20), picture(200, 20), picture(30, 30));
    slider->setPosition(400, 300);
    scene->addChild(slider);
    slider->addHandler(Control::EventType::ValueChanged,
                       [&events, slider](Ref* sender, Control::EventType e) {
                         EXPECT_EQ(sender, slider);
                         events.seen.push_back(e);
                         events.values.push_back(slider->getValue());
                       });
    return slider;
  }

  // The colour (0xRRGGBB) a frame of `scene` shows at (x, yUp), y up.
  static Uint32 colourAt(SdlRenderer& device, Scene* scene, int x, int yUp) {
    SurfacePtr frame = device.captureFrame([&] { scene->visit(device, AffineTransform::identity()); });
    const Uint32 p = reinterpret_cast<const Uint32*>(static_cast<const Uint8*>(frame->pixels) +
                                                     (frame->h - 1 - yUp) * frame->pitch)[x];
    return p & 0xffffffu;
  }

  // A 100 x 40 mask with a 40 x 40 thumb, centred at (400, 300).
  SwitchControl* makeSwitch(Events& events) {
    Scene* scene = runScene();
    SwitchControl* control =
        SwitchControl::create(picture(100, 40), picture(100, 40), picture(100, 40), picture(40, 40));
    control->setPosition(400, 300);
    scene->addChild(control);
    control->addHandler(Control::EventType::ValueChanged, [&events, control](Ref*, Control::EventType e) {
      events.seen.push_back(e);
      events.values.push_back(control->isOn() ? 1.0f : 0.0f);
    });
    return control;
  }
};

TEST_F(ControlsTest, SliderValueFollowsTheFingerWithinItsRange) {
  Events events;
  SliderControl* slider = makeSlider(events);
  EXPECT_EQ(slider->getContentSize(), Size(200, 30));
  slider->setValue(0.5f);
  EXPECT_FLOAT_EQ(slider->getThumbSprite()->getPositionX(), 100);
  EXPECT_FLOAT_EQ(slider->getProgressSprite()->getContentSize().width, 100);  // cut at the thumb

  touchBegan(Vec2(350, 300));  // a quarter of the way along the track
  EXPECT_FLOAT_EQ(slider->getValue(), 0.25f);
  touchMoved(Vec2(600, 310));  // past the right end
  EXPECT_FLOAT_EQ(slider->getValue(), 1.0f);
  touchMoved(Vec2(200, 290));  // past the left end
  EXPECT_FLOAT_EQ(slider->getValue(), 0.0f);
  EXPECT_FALSE(slider->getProgressSprite()->isVisible());
  touchEnded(Vec2(200, 290));
  EXPECT_EQ(events.values, (std::vector<float>{0.5f, 0.25f, 1.0f, 0.0f}));

  slider->setValue(0.0f);         // no change, no event
  slider->setMinimumValue(0.2f);  // the value comes inside the new range
  EXPECT_FLOAT_EQ(slider->getValue(), 0.2f);
  EXPECT_EQ(events.values.size(), 5u);
}

TEST_F(ControlsTest, SliderIgnoresTouchesWhenDisabledHiddenOrOutside) {
  Events events;
  SliderControl* slider = makeSlider(events);
  tap(Vec2(400, 400));  // above it
  slider->setEnabled(false);
  tap(Vec2(350, 300));
  slider->setEnabled(true);
  slider->setTouchEnabled(false);
  tap(Vec2(350, 300));
  EXPECT_EQ(slider->getColor(), Color3B::white());  // not dimmed: only deaf
  slider->setTouchEnabled(true);
  slider->setVisible(false);
  tap(Vec2(350, 300));
  EXPECT_TRUE(events.values.empty());
  slider->setVisible(true);
  tap(Vec2(450, 300));
  EXPECT_EQ(events.values, (std::vector<float>{0.75f}));
}

TEST_F(ControlsTest, SwitchSetWithoutAnimationJumpsWithAnimationSlides) {
  Events events;
  SwitchControl* control = makeSwitch(events);
  EXPECT_TRUE(control->isOn());
  EXPECT_FLOAT_EQ(control->getThumbSprite()->getPositionX(), 80);  // at the right end

  control->setOn(false, false);
  EXPECT_FALSE(control->isOn());
  EXPECT_FLOAT_EQ(control->getThumbPosition(), 0.0f);
  EXPECT_FLOAT_EQ(control->getThumbSprite()->getPositionX(), 20);

  control->setOn(true, true);
  EXPECT_TRUE(control->isOn());  // the state changes at once, the thumb follows
  stepFrames(6);
  EXPECT_GT(control->getThumbPosition(), 0.0f);
  EXPECT_LT(control->getThumbPosition(), 1.0f);
  stepSeconds(SwitchControl::kSlideDuration);
  EXPECT_FLOAT_EQ(control->getThumbPosition(), 1.0f);
  EXPECT_FALSE(control->isAnimating());

  control->setOn(true, true);  // no change, no event
  EXPECT_EQ(events.values, (std::vector<float>{0.0f, 1.0f}));

  // Turned back a quarter of the way, the thumb takes a quarter of a slide home.
  control->setOn(false, true);
  stepFrames(3);
  EXPECT_NEAR(control->getThumbPosition(), 0.75f, 1e-4f);
  control->setOn(true, true);
  stepFrames(4);
  EXPECT_FLOAT_EQ(control->getThumbPosition(), 1.0f);
  EXPECT_FALSE(control->isAnimating());
}

TEST_F(ControlsTest, SwitchTogglesOnATapAndTakesTheNearerSideAfterADrag) {
  Events events;
  SwitchControl* control = makeSwitch(events);
  tap(Vec2(400, 300));
  EXPECT_FALSE(control->isOn());
  stepSeconds(SwitchControl::kSlideDuration);
  EXPECT_FLOAT_EQ(control->getThumbPosition(), 0.0f);

  // Drag the thumb two thirds of the way: on.
  touchBegan(Vec2(370, 300));
  touchMoved(Vec2(410, 300));
  EXPECT_NEAR(control->getThumbPosition(), 40.0f / 60.0f, 1e-4);
  touchEnded(Vec2(410, 300));
  EXPECT_TRUE(control->isOn());
  stepSeconds(SwitchControl::kSlideDuration);
  EXPECT_FLOAT_EQ(control->getThumbPosition(), 1.0f);

  // A small drag back that stays on the "on" side changes nothing.
  touchBegan(Vec2(430, 300));
  touchMoved(Vec2(415, 300));
  touchEnded(Vec2(415, 300));
  stepSeconds(SwitchControl::kSlideDuration);
  EXPECT_TRUE(control->isOn());
  EXPECT_EQ(events.values, (std::vector<float>{0.0f, 1.0f}));
}

TEST_F(ControlsTest, SwitchShowsTheOnPictureWhenOnAndTheOffPictureWhenOff) {
  std::string error;
  auto device = testing::createHeadlessRenderer(&error);
  ASSERT_TRUE(device) << error;
  Scene* scene = runScene();
  // Green "on", red "off", a blue thumb; the mask's transparent right quarter hides what lies there.
  SurfacePtr mask = makeSurface(100, 40);
  SDL_FillRect(mask.get(), nullptr, 0x00000000u);
  SDL_Rect shape{0, 0, 75, 40};
  SDL_FillRect(mask.get(), &shape, 0xffffffffu);
  SwitchControl* control = SwitchControl::create(
      Sprite::createWithTexture(Texture::create(std::move(mask), "mask")), picture(100, 40, 0xff00ff00u),
      picture(100, 40, 0xffff0000u), picture(20, 40, 0xff0000ffu));
  control->setPosition(400, 300);  // x 350..450, y 280..320
  scene->addChild(control);
  auto colour = [&](int x, int yUp) { return colourAt(*device, scene, x, yUp); };
  EXPECT_EQ(colour(380, 300), 0x00ff00u);  // on: green left of the thumb at the right end
  EXPECT_EQ(colour(440, 300), 0x0000ffu);  // the thumb, over the mask's hidden quarter
  control->setOn(false);
  EXPECT_EQ(colour(360, 300), 0x0000ffu);  // the thumb at the left end
  EXPECT_EQ(colour(400, 300), 0xff0000u);  // off: red right of it
  EXPECT_EQ(colour(435, 300), 0x000000u);  // outside the mask's shape: nothing
}

TEST_F(ControlsTest, SwitchAtRestShowsOnlyTheFaceOfItsStateAroundTheThumb) {
  std::string error;
  auto device = testing::createHeadlessRenderer(&error);
  ASSERT_TRUE(device) << error;
  Scene* scene = runScene();
  // A thumb lower than the track, as a round knob is: the track shows above
  // it and beside it. Green "on", red "off", a blue thumb.
  SwitchControl* control = SwitchControl::create(picture(100, 40), picture(100, 40, 0xff00ff00u),
                                                 picture(100, 40, 0xffff0000u), picture(20, 20, 0xff0000ffu));
  control->setPosition(400, 300);  // x 350..450, y 280..320
  scene->addChild(control);
  auto colour = [&](int x, int yUp) { return colourAt(*device, scene, x, yUp); };
  const struct {
    bool on;
    int thumbLeft;  // the thumb spans 20 from here, at y 290..310
  } states[] = {{true, 430}, {false, 350}};
  for (const auto& state : states) {
    control->setOn(state.on);
    const Uint32 face = state.on ? 0x00ff00u : 0xff0000u;
    EXPECT_EQ(colour(state.thumbLeft + 10, 300), 0x0000ffu) << state.on;
    for (const int x : {state.thumbLeft + 2, state.thumbLeft + 10, state.thumbLeft + 18}) {
      EXPECT_EQ(colour(x, 316), face) << state.on << " above the thumb at x " << x;
      EXPECT_EQ(colour(x, 284), face) << state.on << " below the thumb at x " << x;
    }
    EXPECT_EQ(colour(400, 300), face) << state.on;
  }
  // On the way, each face shows on its own side of the thumb.
  control->setOn(true, true);
  stepFrames(6);
  ASSERT_NEAR(control->getThumbPosition(), 0.5f, 0.2f);
  EXPECT_EQ(colour(355, 300), 0x00ff00u);
  EXPECT_EQ(colour(445, 300), 0xff0000u);
}

// A control in a cell that is scrolled out of the table's window cannot be touched there.
class OneCell : public TableViewDataSource {
 public:
  std::size_t numberOfCells(TableView*) override { return 3; }
  Size cellSize(TableView*, std::size_t) override { return Size(400, 100); }
  TableViewCell* cellAtIndex(TableView* table, std::size_t index) override {
    TableViewCell* cell = table->dequeueCell();
    if (cell == nullptr) cell = TableViewCell::create();
    cell->removeAllChildren();
    if (index == 0) {
      slider = SliderControl::create(picture(200, 20), picture(200, 20), picture(30, 30));
      slider->setPosition(200, 20);  // its lower part hangs below the cell... and the window
      cell->addChild(slider);
    }
    return cell;
  }
  SliderControl* slider = nullptr;
};

TEST_F(ControlsTest, ControlsInsideATableAnswerOnlyWithinItsWindow) {
  Scene* scene = runScene();
  OneCell source;
  TableView* table = TableView::create(&source, Size(400, 100));
  table->setPosition(100, 100);  // window 100..200 high; cell 0 fills it
  scene->addChild(table);
  table->reloadData();
  ASSERT_NE(source.slider, nullptr);
  Events events;
  source.slider->addHandler(Control::EventType::ValueChanged, [&](Ref*, Control::EventType) {
    events.values.push_back(source.slider->getValue());
  });
  tap(Vec2(250, 95));  // on the slider, but below the window
  EXPECT_TRUE(events.values.empty());
  tap(Vec2(250, 110));  // on the slider, inside the window
  EXPECT_EQ(events.values.size(), 1u);
  EXPECT_FALSE(table->isMoving());  // the slider took the touch, not the table
}

}  // namespace
}  // namespace engine
