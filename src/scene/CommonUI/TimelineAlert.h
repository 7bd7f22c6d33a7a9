#pragma once
// The restart dialog of the timeline gallery: "read again from here?" with
// OK and cancel over a dimmed copy of the menu background. While it is shown
// nothing under it reacts. OK restarts reading at the point, which closes
// the gallery and this dialog with it; cancel (or Escape) only removes the
// dialog.
// Main thread. The gallery's host owns the dialog; the dialog keeps its own
// copy of the point.

#include "engine/core/Layer.h"
#include "scene/NovelScene/TimelineItem.h"
#include "view/Dismissable.h"

namespace ebrin {

class TapButton;
class TimelineAdapter;

class TimelineAlert : public engine::Layer, public Dismissable {
 public:
  static constexpr int kBackgroundTag = 9054890;
  static constexpr int kTextTag = 398509348;

  // `delegate` (the reading scene) is not owned.
  static TimelineAlert* create(TimelineAdapter* delegate, const TimelineItem& point);
  TimelineAlert(TimelineAdapter* delegate, TimelineItem point);
  ~TimelineAlert() override;
  bool init() override;

  // Lays the dialog out over its parent, which must be a layer.
  void onEnter() override;

  // Claims every touch, so nothing under the dialog reacts.
  bool onTouchBegan(engine::Touch* touch, engine::Event* event) override;

  // OK: reading restarts at the point once the tap is over (the restart
  // removes the dialog and the button that was tapped).
  virtual void onTap();
  // Cancel: the dialog goes; the gallery stays as it was.
  virtual void onClose();
  // As cancel; once OK is tapped the restart is under way and this does nothing.
  bool dismiss() override;

  TapButton* getOkButton() const { return okButton; }
  TapButton* getCancelButton() const { return cancelButton; }
  const TimelineItem& getPoint() const { return point; }

  const char* getKind() const override { return "TimelineAlert"; }

 private:
  void layOut();

  TimelineAdapter* delegate;
  TimelineItem point;
  TapButton* okButton = nullptr;  // children once laid out
  TapButton* cancelButton = nullptr;
  bool restarting = false;
};

}  // namespace ebrin
