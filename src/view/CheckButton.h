#pragma once

#include <functional>
#include <string>

#include "engine/core/Layer.h"

namespace ebrin {

// A two-state toggle of five pictures: a background and a mark for each
// state and a label, with the tap button's tracking rules (the look of the
// state a release would give is previewed while the finger is on it). A tap
// toggles the state. Placed by its lower-left corner; does not swallow.
class CheckButton : public engine::Layer {
 public:
  // Node tags of the five pictures.
  enum class Tag : int { OffBackground = 0, OnBackground = 1, OnMark = 2, OffMark = 3, Label = 4 };

  using CheckChangedHandler = std::function<void(bool)>;
  using TapHandler = std::function<void(engine::Touch*, engine::Node*)>;

  // The picture files are used as given; none when one is missing.
  static CheckButton* create(const std::string& onBackground, const std::string& offBackground,
                             const std::string& onMark, const std::string& offMark, const std::string& label,
                             float markOffset);
  using engine::Layer::init;
  bool init(const std::string& onBackground, const std::string& offBackground, const std::string& onMark,
            const std::string& offMark, const std::string& label, float markOffset);

  // The checked look; release() the unchecked one. Neither changes the state.
  void press();
  void release();

  // Shows the look of `value`, stores it and tells the handler, even when
  // the state does not change.
  void setChecked(bool value);
  bool isChecked() const { return checked; }

  void setOnCheckChangedHandler(CheckChangedHandler handler);
  void removeOnCheckChangedHandler();
  void setOnTapHandler(TapHandler handler);
  void removeOnTapHandler();

  engine::Node* getPicture(Tag tag) const { return getChildByTag(static_cast<int>(tag)); }

  bool onTouchBegan(engine::Touch* touch, engine::Event* event) override;
  void onTouchMoved(engine::Touch* touch, engine::Event* event) override;
  void onTouchEnded(engine::Touch* touch, engine::Event* event) override;
  void onTouchCancelled(engine::Touch* touch, engine::Event* event) override;

  const char* getKind() const override { return "CheckButton"; }

 protected:
  virtual void onTap() {}
  virtual void onCheckChanged(bool) {}
  void registerChild(Tag tag, engine::Node* node, int zOrder);

 private:
  void showLook(bool checkedLook);
  void showCurrentLook() { showLook(checked); }

  bool checked = false;
  float markOffset = 0;
  CheckChangedHandler onCheckChangedHandler;
  TapHandler onTapHandler;
  float moved = 0;
  bool tracking = false;
};

}  // namespace ebrin
