#pragma once

#include <cstdint>
#include <string>

#include "common/Onsho.h"
#include "engine/core/Scene.h"
#include "engine/render/LayerColor.h"
#include "engine/ui/Control.h"
#include "engine/ui/EditBox.h"
#include "io/Json.h"
#include "scene/SplashScene/RouletteLayerDelegate.h"

namespace ebrin {
struct StartAnswer;
}

// The title scene, the first screen. It plays the title music and fades in
// the title picture, then the background (in a tilt-parallax layer) and the
// logo; meanwhile it reports the start to the API server ("/api/start.php"),
// whose answer may ask for an update, restores the reader's name and whether
// the reader has been here before, hands out presents (jewels) and gives the
// server's time. When the background is in, a reader whose last roulette day
// is older than the server's gets the login roulette; then a welcome notice
// slides down. A reader without a name is asked for one (with a tilt-parallax
// switch); a reader with one gets the "next" arrow. The arrow, the name
// entry's OK or, once the arrow is shown, a touch anywhere push the reading
// scene. The title stays at the bottom of the scene stack: a language change
// returns to it and its sequence runs again (the start is not reported again).
//
// A failed or invalid start answer shows the connection notice, whose OK
// ends the application; an update answer shows the update notice, whose OK
// opens the store page and ends the application.
//
// Node tags (z-order): 10000 title picture (2); 2 background, inside a
// tilt-parallax layer tagged 2 (1); 10006 logo (2); 10 welcome notice (10);
// 10001 the arrow's menu (5); 10002 name description (11); 10003 name OK
// button (11); 10004 name field frame (10); 10005 name field (13); 10007
// parallax description (15); 10008 parallax switch (16).
//
// Main thread only. The engine scene of `scene()` owns the layer; the
// pending start request holds a reference to it until its answer is handled.
class SplashScene : public engine::LayerColor, public engine::EditBoxDelegate, public RouletteLayerDelegate {
 public:
  enum Tag {
    kBackgroundTag = 2,
    kWelcomeTag = 10,
    kTitleTag = 10000,
    kArrowTag = 10001,
    kNameDescriptionTag = 10002,
    kNameOkTag = 10003,
    kNameFrameTag = 10004,
    kNameFieldTag = 10005,
    kLogoTag = 10006,
    kParallaxDescriptionTag = 10007,
    kParallaxSwitchTag = 10008,
  };

  // A new engine scene holding a new title layer at z-order 0.
  static engine::Scene* scene();
  static SplashScene* create();
  // The title layer of an engine scene, or nullptr.
  static SplashScene* of(engine::Scene* scene);
  // Back to the title: every scene above a title at the bottom of the stack
  // is popped; without one there, a new title takes the running scene's place.
  static void returnToTitle();

  bool init() override;
  ~SplashScene() override;
  void onEnter() override;
  void onEnterTransitionDidFinish() override;
  void onExit() override;
  bool onTouchBegan(engine::Touch* touch, engine::Event* event) override;

  void onEditingBegan(engine::EditBox* box) override;
  void onEditingEnded(engine::EditBox* box) override;
  void onTextChanged(engine::EditBox* box, const std::string& text) override;
  void onReturn(engine::EditBox* box) override;
  void rouletteDidRemoveFromParent() override;

  // The steps of the title sequence.
  void showTitle(float dt);
  void showBackground();
  void checkLoginRoolette();
  void showLoginRoolette();
  void showWelcomeAlert();
  void showNameTextField(engine::Node* sender);
  void showArrow(engine::Node* sender);
  void dismissWelcomeAlert(engine::Node* sender);

  // Starts reading.
  void arrowButtonPressed(engine::Ref* sender);
  // The name entry's OK: a name typed since the last Return is checked and
  // stored as Return does, then reading starts.
  void nameOkPressed(engine::Ref* sender);
  void switchCallback(engine::Ref* sender, engine::Control::EventType event);
  void onButtonTouched(engine::Ref* sender);
  void offButtonTouched(engine::Ref* sender);

  // What the start request's callback does with its result.
  void onStartAnswer(const ebrin::Onsho<ebrin::Json>& result);

  // The server's time of the start answer in seconds; 0 until it has arrived.
  std::uint32_t getServerTime() const { return serverTime; }
  bool isArrowShown() const { return arrowShown; }

  const char* getKind() const override { return "SplashScene"; }

 private:
  void sendStart();
  void apply(const ebrin::StartAnswer& answer);
  // Shows the reading scene unless it is on its way already.
  void startReading();

  std::uint32_t serverTime = 0;
  bool arrowShown = false;
  bool reading = false;
};
