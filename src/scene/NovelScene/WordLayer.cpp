/*
 * Lays out the reading text, the speaker's name and the frame behind them, and appends a line's
 * pieces as their actions run. Sizes derive from the visible size and the margins: the frame width
 * gives the text width, which gives the font size. configureLabels applies the font and
 * setFullScreen then places the labels for the chosen mode, so a change of margins needs both
 * again, in that order. clearWord begins a line, and the actions for its pieces must be created
 * after it, because each remembers the line number current at its creation.
 */
#include "scene/NovelScene/WordLayer.h"

#include "engine/core/Actions.h"
#include "engine/core/Director.h"
#include "engine/core/Log.h"
#include "engine/render/Label.h"
#include "engine/render/Sprite.h"
#include "io/ConfigCenter.h"

namespace ebrin {

namespace {

// "●●": where the reader's name goes.
const std::string kNamePlaceholder = "\xE2\x97\x8F\xE2\x97\x8F";

// Back to front: the frame must lie under the name and the text.
constexpr int kBackgroundZ = 0;
constexpr int kSpeakerZ = 1;
constexpr int kTextZ = 2;

engine::Size visibleSize() { return engine::Director::getInstance()->getVisibleSize(); }

}  // namespace

void strReplace(std::string& s, const std::string& from, const std::string& to) {
  // An empty search text is found at every position, so the loop would never end.
  if (from.empty()) {
    return;
  }
  for (std::string::size_type at = s.find(from); at != std::string::npos; at = s.find(from, at + to.size())) {
    s.replace(at, from.size(), to);
  }
}

std::string WordLayer::replaceName(const char* text) {
  if (text == nullptr) {
    return std::string();
  }
  std::string out = text;
  // The configuration is asked for the name only when the placeholder occurs.
  if (out.find(kNamePlaceholder) != std::string::npos) {
    strReplace(out, kNamePlaceholder, ConfigCenter::getInstance()->getUsername());
  }
  return out;
}

WordLayer* WordLayer::create() { return engine::createAutoreleased<WordLayer>(); }

WordLayer::~WordLayer() = default;

bool WordLayer::init() {
  if (!engine::LayerColor::init(engine::Color4B(0, 0, 0, 0), 0, 0)) {
    return false;
  }
  textLabel = engine::Label::createWithSystemFont(" ", "", 11);
  speakerLabel = engine::Label::createWithSystemFont(" ", "", 11);
  if (textLabel == nullptr || speakerLabel == nullptr) {
    return false;
  }
  // Both calls use the two labels, so these must exist by now. setFullScreen comes second because
  // it replaces the text height set by configureLabels.
  configureLabels();
  setFullScreen(false);
  addChild(speakerLabel, kSpeakerZ);
  addChild(textLabel, kTextZ);
  text.clear();
  return true;
}

// On a 1136 x 640 screen the ratio is 1.775, so the width is 960 whatever the side margins; the
// text width is then 902.4 and the font size about 27.3. A 1024 x 768 screen has ratio 1.33 and
// gives 1024 less the margins.
double WordLayer::frameWidth() const {
  const engine::Size size = visibleSize();
  if (size.width / size.height >= 1.5f) {
    return 1.5 * size.height;
  }
  return size.width - marginLeft - marginRight;
}

double WordLayer::textWidth() const { return frameWidth() * (1 - insetLeft - insetRight); }

double WordLayer::fontSize() const { return textWidth() / 33; }

void WordLayer::configureLabels() {
  const auto t = static_cast<float>(textWidth());
  const auto f = static_cast<float>(fontSize());
  engine::logDebug("fontsize: %f", f);
  for (engine::Label* label : {textLabel, speakerLabel}) {
    label->setSystemFontSize(f);
    label->setAlignment(engine::TextHAlignment::Left, engine::TextVAlignment::Top);
  }
  textLabel->setDimensions(t, 3.6f * f);
  speakerLabel->setDimensions(t, 1.5f * f);
  textLabel->setColor(engine::Color3B::black());
}

void WordLayer::setFullScreen(bool on) {
  const engine::Size size = visibleSize();
  const auto t = static_cast<float>(textWidth());
  const auto f = static_cast<float>(fontSize());
  // With a height of 640 and no margins this is 1040: the text's bottom edge stands at 9.36, and
  // the name 31.2 plus the text's height above the screen's bottom, about 21.8 clear of the text.
  const double stage = size.height - marginBottom - marginTop + 400;
  setOpacity(0);
  if (on) {
    setColor(engine::Color3B::black());
    speakerLabel->setVisible(false);
    textLabel->setDimensions(t, 8 * f);
    textLabel->setColor(engine::Color3B::black());
    textLabel->setVerticalAlignment(engine::TextVAlignment::Center);
    textLabel->setAnchorPoint(engine::Vec2(0.5f, 0.5f));
    textLabel->setPosition(engine::Vec2(size.width / 2, size.height / 2));
  } else {
    textLabel->setDimensions(t, 6.8f * f);
    textLabel->setVerticalAlignment(engine::TextVAlignment::Top);
    textLabel->setAnchorPoint(engine::Vec2(0.5f, 0));
    textLabel->setPosition(
        engine::Vec2(size.width / 2, static_cast<float>(marginBottom + stage * 0.3 * lineGap)));
    textLabel->setColor(engine::Color3B::black());
    speakerLabel->setAnchorPoint(engine::Vec2(0.5f, 0));
    // The text's height is read here, so its dimensions must already be those of window mode.
    speakerLabel->setPosition(engine::Vec2(
        size.width / 2,
        static_cast<float>(marginBottom + textLabel->getContentSize().height + stage * lineGap)));
    speakerLabel->setVisible(true);
  }
  // The frame is not touched here; it follows the new mode at the next setBackGroundVisible call,
  // which clearWord and getWordAction make.
  fullScreen = on;
}

void WordLayer::setBackGround(engine::Sprite* sprite, float scale) {
  if (background != nullptr) {
    removeChild(background, true);
    background = nullptr;
  }
  if (sprite == nullptr) {
    return;
  }
  const engine::Size size = visibleSize();
  background = sprite;
  // The stage's scale makes a frame drawn for 16:9 wider than a 4:3 screen,
  // whose rounded ends and name plate it would cut off: such a frame is
  // scaled down to the width between the side margins, keeping its shape.
  const double room = size.width - marginLeft - marginRight;
  const float pictureWidth = sprite->getContentSize().width;
  // A picture 960 wide at scale 1.2 would take 1152; with 1024 of room it is scaled by about 1.07
  // on both axes, and the given scale is ignored.
  if (pictureWidth * scale > room && pictureWidth > 0) {
    const auto fit = static_cast<float>(room / pictureWidth);
    background->setScale(fit);
  } else {
    background->setScaleX(scale);
    background->setScaleY(size.width / size.height > 1.5f ? scale : size.height / 640);
  }
  background->setAnchorPoint(engine::Vec2(0.5f, 0));
  background->setPosition(engine::Vec2(size.width / 2, static_cast<float>(marginBottom)));
  addChild(background, kBackgroundZ);
}

void WordLayer::setBackGroundVisible(bool visible) {
  if (background != nullptr) {
    background->setVisible(visible && !fullScreen);
  }
}

void WordLayer::setSpeaker(const char* name, const engine::Color3B& color) {
  speakerLabel->setColor(color);
  speakerLabel->setString(replaceName(name));
}

void WordLayer::clearWord() {
  // Actions made for the previous line no longer match and append nothing. Only equality is
  // tested, so wrapping round to 0 does no harm.
  ++line;
  setBackGroundVisible(false);
  text.clear();
  textLabel->setString(text);
}

// The piece must not be null; getWordAction ensures this by passing a string of its own.
void WordLayer::appendWord(const char* piece) {
  text += piece;
  textLabel->setString(text);
}

engine::FiniteTimeAction* WordLayer::getWordAction(const char* piece) {
  std::string substituted = replaceName(piece);
  setBackGroundVisible(!substituted.empty());
  // The action holds a reference, so the layer outlives any piece still waiting to run. The name
  // is substituted now, so a later change of name does not reach this piece.
  engine::RefPtr<WordLayer> self(this);
  return engine::CallFunc::create([self, forLine = line, substituted = std::move(substituted)] {
    // A piece made while line was 4 is dropped if clearWord has made it 5 by the time it runs.
    if (self->line == forLine) {
      self->appendWord(substituted.c_str());
    }
  });
}

// Only stores the values; the frame takes them up when setBackGround places it.
void WordLayer::setMargins(double top, double bottom, double left, double right) {
  marginTop = top;
  marginBottom = bottom;
  marginLeft = left;
  marginRight = right;
}

}  // namespace ebrin
