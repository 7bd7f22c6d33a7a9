#pragma once

#include <cstddef>
#include <string>

#include "common/ObjPtr.h"
#include "engine/render/Label.h"
#include "engine/render/LayerColor.h"
#include "engine/ui/Control.h"
#include "engine/ui/EditBox.h"
#include "engine/ui/SwitchControl.h"
#include "engine/ui/TableView.h"
#include "io/Lang.h"
#include "view/Dismissable.h"

// The settings screen over the reading scene: a scrolling list of eight rows
// (text speed, language, name, voice, music and sound-effect volumes, tilt
// parallax, a tap completing the line). Sliders and switches store their
// preference at once through ConfigCenter, which announces it, so the
// reading scene and the sound follow while the screen is open. The language row opens a picker: a choice is
// stored and the application returns to the title scene, built again in the
// new language. The name row opens an editor; an accepted name is stored and
// sent to the API server.
//
// The reading scene freezes itself and adds the screen at z-order 100;
// `close` unfreezes it and removes the screen. The screen swallows the
// touches that reach it. Main thread only; the reading scene owns the screen,
// the screen its table view and popups (children).
class SettingScene : public engine::LayerColor,
                     public engine::TableViewDataSource,
                     public engine::TableViewDelegate,
                     public engine::EditBoxDelegate,
                     public ebrin::Dismissable {
 public:
  // TapCompletesLine: a tap while a line enters shows the rest of it at once
  // ("kTapCompletesLineKey", off by default).
  enum Row : std::size_t { TextSpeed, Language, Name, Voice, Music, SoundEffect, Parallax, TapCompletesLine, RowCount };

  static SettingScene* create();
  bool init() override;
  ~SettingScene() override;

  // The close button's callback.
  void close(engine::Ref* sender);
  // Escape (or Back): as the close button.
  bool dismiss() override;

  // The controls' callbacks: the slider's tag names its key (0 "kTextSpeedKey",
  // 3 "kVoiceKey", 4 "kBGMKey", 5 "kEffectKey"; other tags are ignored).
  void sliderCallBack(engine::Ref* sender, engine::Control::EventType event);
  void switchCallback(engine::Ref* sender, engine::Control::EventType event);
  void onButtonTouched(engine::Ref* sender);
  void offButtonTouched(engine::Ref* sender);

  // What a tap on the language row's list does: stores the language, shows
  // it on the row, closes the picker and returns to the title scene.
  void chooseLanguage(ebrin::Lang lang);
  // The name editor's Return and OK: an acceptable name is stored, shown and
  // sent; any other shows the name error notice. Returns whether it was accepted.
  bool commitName(const std::string& name);

  std::size_t numberOfCells(engine::TableView* table) override;
  engine::Size cellSize(engine::TableView* table, std::size_t index) override;
  engine::TableViewCell* cellAtIndex(engine::TableView* table, std::size_t index) override;
  void onCellTouched(engine::TableView* table, engine::TableViewCell* cell) override;

  void onEditingBegan(engine::EditBox* box) override;
  void onEditingEnded(engine::EditBox* box) override;
  void onTextChanged(engine::EditBox* box, const std::string& text) override;
  void onReturn(engine::EditBox* box) override;

  bool onTouchBegan(engine::Touch* touch, engine::Event* event) override;

  engine::TableView* getTableView() const { return tableView; }
  engine::Label* getLanguageLabel() const { return languageLabel.get(); }
  engine::Label* getNameLabel() const { return nameLabel.get(); }
  engine::SwitchControl* getParallaxSwitch() const { return parallaxSwitch.get(); }
  engine::SwitchControl* getTapCompletesLineSwitch() const { return tapCompletesLineSwitch.get(); }

  const char* getKind() const override { return "SettingScene"; }

 private:
  void showLanguagePicker();
  void showNameEditor();

  engine::TableView* tableView = nullptr;  // child
  // Rows leave the table when they scroll out of sight; the screen keeps
  // what it updates later, so that it never points at a row gone meanwhile.
  ebrin::ObjPtr<engine::Label> languageLabel;
  ebrin::ObjPtr<engine::Label> nameLabel;
  ebrin::ObjPtr<engine::SwitchControl> parallaxSwitch;
  ebrin::ObjPtr<engine::SwitchControl> tapCompletesLineSwitch;
};
