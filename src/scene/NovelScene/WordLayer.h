#pragma once

#include <string>

#include "engine/core/Types.h"
#include "engine/render/LayerColor.h"

namespace engine {
class FiniteTimeAction;
class Label;
class Sprite;
}  // namespace engine

namespace ebrin {

// Replaces every occurrence of `from` in `s`, left to right; the search goes
// on after the inserted text, so inserted text is never searched again.
void strReplace(std::string& s, const std::string& from, const std::string& to);

// The text window of the reading scene: a frame picture with the speaker's
// name over it and the line's text, in window mode (frame, name and text at
// the bottom) or full-screen mode (no frame, no name, the text centred).
//
// A line arrives piece by piece: one call-function action per text piece
// (getWordAction), run in the line's action sequence, so each piece appears
// at once when its turn comes and the stage directions between pieces set
// the pace.
//
// Layout, from the visible size W x H and the stage's letterbox margins:
// frame width B = 1.5 H on screens at least 3:2, else W less the side
// margins; text width T = 0.94 B; font size F = T / 33, so a text line holds
// 33 full-width characters.
class WordLayer : public engine::LayerColor {
 public:
  static WordLayer* create();
  bool init() override;
  ~WordLayer() override;

  // The reader's name ("kUsernameKey", "???" when none) in place of every
  // "●●"; a null text gives the empty text.
  static std::string replaceName(const char* text);

  void setFullScreen(bool on);
  bool isFullScreen() const { return fullScreen; }
  void configureLabels();

  // Installs the frame picture (replacing the previous one), scaled by
  // `scale` across and, on screens narrower than 3:2, by H / 640 upwards;
  // a frame that would then be wider than the room between the side margins
  // is scaled to that width instead, on both axes.
  void setBackGround(engine::Sprite* sprite, float scale);
  // Visible when asked and not in full-screen mode.
  void setBackGroundVisible(bool visible);

  void setSpeaker(const char* name, const engine::Color3B& color);
  // Hides the frame and empties the text: a new line begins.
  void clearWord();
  void appendWord(const char* piece);
  // The action that appends the piece (name substituted) when it runs. The
  // frame's visibility follows the piece at once: shown when it is not empty.
  // A piece whose line has been replaced by a newer one (auto mode moves on
  // while a line's stage actions still play) appends nothing.
  engine::FiniteTimeAction* getWordAction(const char* piece);

  // The stage's letterbox margins, in points; lay out again afterwards.
  void setMargins(double top, double bottom, double left, double right);

  const std::string& getText() const { return text; }
  engine::Label* getTextLabel() const { return textLabel; }
  engine::Label* getSpeakerLabel() const { return speakerLabel; }
  engine::Sprite* getBackGround() const { return background; }

  // The layout terms of the current visible size and margins.
  double frameWidth() const;
  double textWidth() const;
  double fontSize() const;

  const char* getKind() const override { return "WordLayer"; }

 private:
  std::string text;
  // Counts the lines begun (clearWord), so that late pieces of an old line stay out.
  unsigned line = 0;
  engine::Label* textLabel = nullptr;  // children
  engine::Label* speakerLabel = nullptr;
  engine::Sprite* background = nullptr;
  bool fullScreen = false;
  double insetLeft = 0.03;
  double insetRight = 0.03;
  double lineGap = 0.03;
  double marginTop = 0;
  double marginBottom = 0;
  double marginLeft = 0;
  double marginRight = 0;
};

}  // namespace ebrin
