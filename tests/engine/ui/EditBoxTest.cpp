/*
 * Drives an EditBox with taps, TextInput calls and hand-built SDL events, and checks its text,
 * composition, focus and delegate calls. makeBox puts a ready field into a running scene; a tap on
 * a field must come before typing, because text goes to the box that is being edited. The box
 * reports to a Recorder, which keeps one list of strings, so a single comparison covers the
 * content, the order and the absence of extra calls.
 */
#include <gtest/gtest.h>

#include <cstring>

#include "engine/render/Image.h"
#include "engine/render/Texture.h"
#include "engine/testing/EngineTest.h"
#include "engine/ui/EditBox.h"
#include "engine/ui/Utf8.h"

namespace engine {
namespace {

class Recorder : public EditBoxDelegate {
 public:
  void onEditingBegan(EditBox*) override { calls.push_back("began"); }
  void onEditingEnded(EditBox*) override { calls.push_back("ended"); }
  void onTextChanged(EditBox*, const std::string& text) override { calls.push_back("changed " + text); }
  // The text is read from the box at the moment of the call, so the entry also proves what the box
  // holds by then.
  void onReturn(EditBox* box) override { calls.push_back("return " + box->getText()); }
  std::vector<std::string> calls;
};

SDL_Event textEvent(const char* text) {
  SDL_Event e{};
  e.type = SDL_TEXTINPUT;
  // The event is zero-filled and the copy stops one byte short of the array, so the text stays
  // terminated. Longer text would be cut at a byte, not at a character.
  std::strncpy(e.text.text, text, sizeof e.text.text - 1);
  return e;
}

SDL_Event keyEvent(SDL_Keycode key) {
  SDL_Event e{};
  e.type = SDL_KEYDOWN;
  e.key.keysym.sym = key;
  return e;
}

class EditBoxTest : public testing::EngineTest {
 protected:
  // A 400 x 60 field centred at (568, 320): x 368..768, y 290..350.
  EditBox* makeBox(Recorder& recorder, int maxLength = 10) {
    Scene* scene = runScene();
    SurfacePtr surface = makeSurface(30, 30);
    // A null rectangle fills the whole surface.
    SDL_FillRect(surface.get(), nullptr, 0xffffffffu);
    EditBox* box = EditBox::create(
        Size(400, 60), NineSliceSprite::createWithTexture(Texture::create(std::move(surface), "field")));
    box->setPosition(568, 320);
    box->setMaxLength(maxLength);
    box->setFontColor(Color3B::black());
    box->setPlaceHolder("name");
    box->setReturnType(EditBox::ReturnType::Done);
    box->setDelegate(&recorder);
    scene->addChild(box);
    return box;
  }
  TextInput& input() { return *TextInput::getInstance(); }

  // Members, so that they outlive the scene: boxes still editing at tear-down tell them.
  Recorder recorder;
  // A log of its own for the second field, so that the calls of two boxes cannot mix.
  Recorder second;
};

TEST_F(EditBoxTest, TheLimitCountsCharactersNotBytes) {
  EditBox* box = makeBox(recorder);
  tap(Vec2(568, 320));
  ASSERT_TRUE(box->isEditing());
  input().typeText("あいうえおかきくけこさ");  // eleven three-byte characters
  // Ten characters are 30 bytes; a limit counted in bytes would have stopped after three of them.
  // Only the surplus character is dropped, not the whole input.
  EXPECT_EQ(box->getText(), "あいうえおかきくけこ");
  EXPECT_EQ(utf8::length(box->getText()), 10u);
  input().typeText("x");  // full: nothing more goes in, nothing changes
  EXPECT_EQ(box->getText(), "あいうえおかきくけこ");
  input().pressBackspace();  // one character, all three bytes of it
  EXPECT_EQ(box->getText(), "あいうえおかきくけ");
  // Nine characters leave room for one: "a" goes in, "b" is dropped.
  input().typeText("ab");
  EXPECT_EQ(box->getText(), "あいうえおかきくけa");

  box->setText("12345678901");  // set text obeys the limit too
  EXPECT_EQ(box->getText(), "1234567890");
  // Zero lifts the limit: ten digits and two more characters make twelve.
  box->setMaxLength(0);
  input().typeText("😀é");
  EXPECT_EQ(box->getText(), "1234567890😀é");
  EXPECT_EQ(utf8::length(box->getText()), 12u);
}

TEST_F(EditBoxTest, DelegateHearsBeginChangeEndAndReturnInOrder) {
  EditBox* box = makeBox(recorder);
  input().typeText("lost");  // nobody has the focus yet
  // Inside the field but away from its centre.
  tap(Vec2(400, 300));
  EXPECT_TRUE(input().handleEvent(textEvent("Ab")));
  EXPECT_TRUE(input().handleEvent(keyEvent(SDLK_BACKSPACE)));
  // Return ends the editing first and is reported after that, so "ended" comes before "return A".
  EXPECT_TRUE(input().handleEvent(keyEvent(SDLK_RETURN)));
  EXPECT_FALSE(box->isEditing());
  EXPECT_FALSE(input().handleEvent(textEvent("z")));  // no focus: not consumed
  tap(Vec2(400, 300));
  // Escape ends the second session without a "return" entry, and the text stays.
  input().pressEscape();
  EXPECT_EQ(recorder.calls, (std::vector<std::string>{"began", "changed Ab", "changed A", "ended", "return A",
                                                      "began", "ended"}));
  EXPECT_EQ(box->getText(), "A");
}

TEST_F(EditBoxTest, ImeCompositionIsShownButNotTextUntilCommitted) {
  EditBox* box = makeBox(recorder);
  tap(Vec2(568, 320));
  input().compose("にほ", 2);
  EXPECT_EQ(box->getText(), "");
  EXPECT_EQ(box->getComposition(), "にほ");
  input().pressBackspace();  // the IME's own while it composes (arrives as a key)
  SDL_Event key = keyEvent(SDLK_BACKSPACE);
  // The key is consumed although it changes nothing in the box.
  EXPECT_TRUE(input().handleEvent(key));
  EXPECT_EQ(box->getComposition(), "にほ");
  input().typeText("日本");  // the committed result ends the composition
  EXPECT_EQ(box->getText(), "日本");
  EXPECT_EQ(box->getComposition(), "");
  // A single change is reported: composing by itself sends none.
  EXPECT_EQ(recorder.calls, (std::vector<std::string>{"began", "changed 日本"}));
}

TEST_F(EditBoxTest, PastedLineBreaksAndControlsAreDropped) {
  // No limit here, since the expected eleven characters would not fit into the default ten.
  EditBox* box = makeBox(recorder, 0);
  tap(Vec2(568, 320));
  input().typeText("one\ntwo\tthree\r\x1b");
  EXPECT_EQ(box->getText(), "onetwothree");
}

TEST_F(EditBoxTest, FocusMovesAwayOnAnotherFieldOrAClickOutside) {
  Recorder& first = recorder;
  EditBox* a = makeBox(first);
  EditBox* b = EditBox::create(Size(400, 60), nullptr);
  b->setPosition(568, 100);
  b->setDelegate(&second);
  director()->getRunningScene()->addChild(b);

  tap(Vec2(568, 320));
  tap(Vec2(568, 100));
  EXPECT_FALSE(a->isEditing());
  EXPECT_TRUE(b->isEditing());
  input().typeText("b");
  EXPECT_EQ(a->getText(), "");
  EXPECT_EQ(b->getText(), "b");

  // Clicks arrive in frame points from the top left: (568, 540) is b itself.
  SDL_Event click{};
  click.type = SDL_MOUSEBUTTONDOWN;
  click.button.x = 568;
  // The frame is 640 high, so 540 from the top is 640 - 540 = 100 from the bottom.
  click.button.y = 540;
  EXPECT_FALSE(input().handleEvent(click));
  EXPECT_TRUE(b->isEditing());
  // 640 - 20 = 620 from the bottom, outside both fields.
  click.button.y = 20;
  EXPECT_FALSE(input().handleEvent(click));  // the click itself goes on to the scene
  EXPECT_FALSE(b->isEditing());
  EXPECT_EQ(first.calls, (std::vector<std::string>{"began", "ended"}));
  EXPECT_EQ(second.calls, (std::vector<std::string>{"began", "changed b", "ended"}));
}

TEST_F(EditBoxTest, DisabledOrRemovedBoxesStopEditing) {
  EditBox* box = makeBox(recorder);
  box->setEnabled(false);
  tap(Vec2(568, 320));
  EXPECT_FALSE(box->isEditing());
  box->setEnabled(true);
  tap(Vec2(568, 320));
  box->setEnabled(false);
  EXPECT_FALSE(box->isEditing());
  box->setEnabled(true);
  tap(Vec2(568, 320));
  // From here on the test asks input() and no longer uses box, which the scene has let go.
  box->removeFromParent();
  stepFrames(1);
  EXPECT_EQ(input().getReceiver(), nullptr);
  input().typeText("nobody");
  // One pair comes from disabling and one from removal; the tap on the disabled box left no entry.
  EXPECT_EQ(recorder.calls, (std::vector<std::string>{"began", "ended", "began", "ended"}));
}

}  // namespace
}  // namespace engine
