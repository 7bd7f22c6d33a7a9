/*
 * A single-line text field built from labels and thin colour layers inside a clipping node.
 * Keyboard calls change `text_` or `composition_`, and `refresh` lays the line out again from
 * those two. Editing starts in `openKeyboard` and stops in `endEditing`, which closing, disabling,
 * leaving the stage and the keyboard's own signals all go through. Typed changes are reported to
 * the delegate through `changed`, while `setText` updates the box without a report.
 */
#include "engine/ui/EditBox.h"

#include <algorithm>
#include <cmath>

#include "engine/core/Director.h"
#include "engine/ui/Utf8.h"

namespace engine {
namespace {

const char* const kBlinkKey = "EditBox.caret";
constexpr float kBlinkInterval = 0.5f;
constexpr Color3B kPlaceholderColor(166, 166, 166);

// 15% of the height but at least 4: a height of 40 gives 6, and a height of 20 gives 4 instead of
// 3.
float padding(const Size& size) { return std::max(4.0f, size.height * 0.15f); }

}  // namespace

EditBox* EditBox::create(const Size& size, NineSliceSprite* background) {
  return createAutoreleased<EditBox>(size, background);
}

EditBox* EditBox::create(const Size& size, const std::string& backgroundFile) {
  NineSliceSprite* background = NineSliceSprite::create(backgroundFile);
  if (background == nullptr) return nullptr;
  return create(size, background);
}

bool EditBox::init(const Size& size, NineSliceSprite* background) {
  if (!Control::init()) return false;
  background_ = background;
  if (background_ != nullptr) {
    background_->setAnchorPoint(Vec2(0, 0));
    background_->setPosition(0, 0);
    addChild(background_, 0);
  }
  const float fontSize = std::max(1.0f, std::round(size.height * 0.5f));

  // The 1 by 1 size is temporary; `setContentSize` stretches the stencil to the padded area.
  stencil_ = LayerColor::create(Color4B(255, 255, 255, 255), 1, 1);
  clip_ = ClippingNode::create(stencil_);
  addChild(clip_, 1);
  line_ = Node::create();
  clip_->addChild(line_);

  textLabel_ = Label::createWithSystemFont("", "", fontSize);
  compositionLabel_ = Label::createWithSystemFont("", "", fontSize);
  placeholder_ = Label::createWithSystemFont("", "", fontSize);
  for (Label* label : {textLabel_, compositionLabel_, placeholder_}) label->setAnchorPoint(Vec2(0, 0.5f));
  underline_ = LayerColor::create(Color4B(255, 255, 255, 255), 1, 1);
  caret_ = LayerColor::create(Color4B(255, 255, 255, 255), 2, 1);
  caret_->setVisible(false);
  line_->addChild(textLabel_);
  line_->addChild(compositionLabel_);
  line_->addChild(underline_);
  line_->addChild(caret_);
  clip_->addChild(placeholder_);
  placeholder_->setColor(kPlaceholderColor);

  // Has to come after the children are made: it sizes the background and the stencil and does the
  // first layout, which earlier calls skip.
  setContentSize(size);
  setFontColor(fontColor_);
  return true;
}

// Text input was given `this` when editing began, so it must let go before the box is destroyed.
EditBox::~EditBox() { TextInput::getInstance()->detach(this); }

void EditBox::setContentSize(const Size& size) {
  Control::setContentSize(size);
  if (background_ == nullptr && stencil_ == nullptr) return;  // still being made
  if (background_ != nullptr) background_->setPreferredSize(size);
  if (stencil_ != nullptr) {
    const float pad = padding(size);
    stencil_->setPosition(pad, 0);
    stencil_->setContentSize(Size(std::max(0.0f, size.width - 2 * pad), size.height));
    refresh();
  }
}

void EditBox::setText(const std::string& text) {
  // Flattened to one line first, so the limit is applied to the text as it will be kept.
  std::string clean = utf8::singleLine(text);
  if (maxLength_ > 0) clean = utf8::prefix(clean, static_cast<std::size_t>(maxLength_));
  text_ = clean;
  refresh();
}

void EditBox::setPlaceHolder(const std::string& text) {
  placeholder_->setString(text);
  refresh();
}

void EditBox::setMaxLength(int characters) {
  maxLength_ = characters;
  // A limit of zero or less means no limit. Text that is already too long is cut by `setText`, so
  // the delegate is not told.
  if (maxLength_ > 0 && utf8::length(text_) > static_cast<std::size_t>(maxLength_)) setText(text_);
}

void EditBox::setFontName(const std::string& family) {
  for (Label* label : {textLabel_, compositionLabel_, placeholder_}) label->setSystemFontName(family);
  refresh();
}

void EditBox::setFontSize(float size) {
  for (Label* label : {textLabel_, compositionLabel_, placeholder_}) label->setSystemFontSize(size);
  refresh();
}

void EditBox::setFontColor(const Color3B& color) {
  fontColor_ = color;
  for (Node* node : std::initializer_list<Node*>{textLabel_, compositionLabel_, underline_, caret_}) {
    node->setColor(color);
  }
}

void EditBox::setPlaceholderFontColor(const Color3B& color) { placeholder_->setColor(color); }

// Lays the line out: text, then the composition, then the caret; shifted
// left when it is wider than the box, so the caret stays in sight.
void EditBox::refresh() {
  // `Control::init` and the setters can lead here before the labels exist.
  if (textLabel_ == nullptr) return;
  const Size& size = getContentSize();
  const float pad = padding(size);
  const float inner = std::max(0.0f, size.width - 2 * pad);
  const float middle = size.height / 2;

  textLabel_->setString(text_);
  compositionLabel_->setString(composition_);
  // An empty string counts as zero width whatever its label measures, so the caret starts at the
  // left edge.
  const float textWidth = text_.empty() ? 0.0f : textLabel_->getContentSize().width;
  const float composedWidth = composition_.empty() ? 0.0f : compositionLabel_->getContentSize().width;
  textLabel_->setPosition(0, middle);
  compositionLabel_->setPosition(textWidth, middle);
  compositionLabel_->setVisible(!composition_.empty());
  underline_->setVisible(!composition_.empty());
  underline_->setContentSize(Size(composedWidth, 1));
  const float fontSize = textLabel_->getSystemFontSize();
  underline_->setPosition(textWidth, middle - fontSize * 0.6f);
  const float caretHeight = fontSize * 1.1f;
  caret_->setContentSize(Size(2, caretHeight));
  const float end = textWidth + composedWidth;
  caret_->setPosition(end, middle - caretHeight / 2);

  // The 2 is the caret's width. In a box of 200 by 40 the padding is 6 and `inner` is 188; text
  // 180 wide with a composition of 20 ends at 200, so the overflow is 14 and the line sits at -8.
  // The caret then covers 192 to 194, just inside the right padding.
  const float overflow = std::max(0.0f, end + 2 - inner);
  line_->setPosition(pad - overflow, 0);
  placeholder_->setPosition(pad, middle);
  // Hidden during a composition too, even though `text_` is still empty then.
  placeholder_->setVisible(text_.empty() && composition_.empty() && !placeholder_->getString().empty());
}

void EditBox::changed() {
  // Laid out before the report, so the delegate finds the box up to date.
  refresh();
  if (delegate_ != nullptr) delegate_->onTextChanged(this, text_);
}

SDL_Rect EditBox::screenArea() const {
  // World y grows upwards and SDL's grows downwards, so the top edge is the frame height less the
  // box's highest y: in a frame 640 high, a box from 100 to 140 starts at 500.
  const Rect box = getNodeToWorldTransform().apply(Rect(Vec2(), getContentSize()));
  const float frameHeight = Director::getInstance()->getFrameSize().height;
  return SDL_Rect{static_cast<int>(std::floor(box.getMinX())),
                  static_cast<int>(std::floor(frameHeight - box.getMaxY())),
                  static_cast<int>(std::ceil(box.size.width)), static_cast<int>(std::ceil(box.size.height))};
}

// --- editing ---

void EditBox::openKeyboard() {
  // A second call while editing does nothing, so the delegate is not told twice.
  if (editing_ || !isEnabled()) return;
  editing_ = true;
  TextInput::getInstance()->attach(this, screenArea());
  caret_->setVisible(true);
  // The caret shows at once and then flips every half second, until `endEditing` removes the
  // schedule by its key.
  schedule([this](float) { caret_->setVisible(!caret_->isVisible()); }, kBlinkInterval, kBlinkKey);
  if (delegate_ != nullptr) delegate_->onEditingBegan(this);
}

void EditBox::closeKeyboard() { endEditing(false); }

void EditBox::endEditing(bool confirmed) {
  if (!editing_) return;
  // Cleared before anything else, so a call that comes back here from the detach or the delegate
  // returns at once.
  editing_ = false;
  TextInput::getInstance()->detach(this);
  unschedule(kBlinkKey);
  caret_->setVisible(false);
  // An unfinished composition is thrown away, not added to the text.
  if (!composition_.empty()) {
    composition_.clear();
    refresh();
  }
  RefPtr<EditBox> keep(this);  // a delegate may remove the box
  if (delegate_ != nullptr) delegate_->onEditingEnded(this);
  // The delegate is tested again because `onEditingEnded` may have cleared it.
  if (confirmed && delegate_ != nullptr) delegate_->onReturn(this);
}

void EditBox::onTouchEnded(Touch* touch, Event* event) {
  // Taken before the base class runs the handlers, which may move the box.
  const bool inside = isTouchInside(touch);
  Control::onTouchEnded(touch, event);
  if (inside) openKeyboard();
}

void EditBox::setEnabled(bool enabled) {
  if (!enabled) endEditing(false);
  Control::setEnabled(enabled);
}

void EditBox::onExit() {
  // Keeps the keyboard from staying attached to a box that has left the stage.
  endEditing(false);
  Control::onExit();
}

// --- what the keyboard sends ---

void EditBox::insertText(const std::string& utf8) {
  if (!editing_) return;
  std::string added = utf8::singleLine(utf8);
  if (maxLength_ > 0) {
    const std::size_t have = utf8::length(text_);
    // With a limit of 10 and 8 characters present there is room for 2, so a paste of 5 keeps its
    // first 2. Full text is handled apart because the unsigned subtraction would wrap to a huge
    // number.
    const std::size_t room = have >= static_cast<std::size_t>(maxLength_) ? 0 : maxLength_ - have;
    added = utf8::prefix(added, room);
  }
  // When nothing fits, the delegate hears of no change.
  if (added.empty()) return;
  text_ += added;
  changed();
}

void EditBox::setComposition(const std::string& utf8, int) {
  if (!editing_) return;
  // Each call replaces the whole composition. It is shown but not held to the length limit, which
  // applies once text is inserted.
  composition_ = utf8::singleLine(utf8);
  refresh();
}

void EditBox::deleteBackward() {
  if (!editing_ || text_.empty()) return;
  text_ = utf8::dropLast(text_);
  changed();
}

// The one caller that passes true, so `onReturn` follows `onEditingEnded` here and not after a
// cancel or a lost focus.
void EditBox::confirm() { endEditing(true); }

void EditBox::cancel() { endEditing(false); }

void EditBox::focusLost() { endEditing(false); }

}  // namespace engine
