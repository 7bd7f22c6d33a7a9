#include "scene/SettingScene/LanguagePicker.h"

#include <utility>

#include "engine/render/Label.h"
#include "engine/render/Sprite.h"
#include "io/Babel.h"
#include "view/M2DTableView.h"

namespace ebrin {

namespace {

const engine::Size kListSize(700, 300);
const engine::Size kRowSize(400, 90);
// The panel is light: the names are written dark on it.
const engine::Color3B kNameColor(58, 46, 66);
// The scroll hint is light, for the dark screens it marks elsewhere; on this
// panel it takes the dark caramel of the panel's border.
const engine::Color3B kScrollHintColor(150, 101, 72);

}  // namespace

const std::vector<Lang>& LanguagePicker::languages() {
  static const std::vector<Lang> list = {Lang::English, Lang::Japanese, Lang::Korean, Lang::ChineseSimplified,
                                         Lang::ChineseTraditional};
  return list;
}

Lang LanguagePicker::languageAt(std::size_t row) {
  return row < languages().size() ? languages()[row] : Lang::English;
}

LanguagePicker* LanguagePicker::create(Chosen onChosen) {
  return engine::createAutoreleased<LanguagePicker>(std::move(onChosen));
}

bool LanguagePicker::init(Chosen chosen) {
  if (!SettingPopup::init()) {
    return false;
  }
  onChosen = std::move(chosen);
  const engine::Size& panel = getPanelSize();

  list = M2DTableView::create(
      kListSize, static_cast<unsigned>(languages().size()), kRowSize,
      [](engine::TableView* table, std::size_t index) {
        engine::TableViewCell* cell = table->dequeueCell();
        if (cell == nullptr) {
          cell = engine::TableViewCell::create();
        }
        cell->removeAllChildrenWithCleanup(true);
        engine::Label* name = engine::Label::createWithSystemFont(langToString(languageAt(index)), "Helvetica", 38,
                                                                  engine::Size(), engine::TextHAlignment::Left);
        name->setColor(kNameColor);
        name->setPosition(engine::Vec2(360, 45));
        cell->addChild(name);
        return cell;
      },
      [this](engine::TableView*, engine::TableViewCell* cell) {
        if (onChosen) {
          onChosen(languageAt(cell->getIdx()));
        }
      });
  if (list == nullptr) {
    return false;
  }
  const float listY = (panel.height - kListSize.height) / 2 - 100;
  list->setPosition(engine::Vec2((panel.width - kListSize.width) / 2, listY));
  getBaseLayer()->addChild(list);

  // Right beside the list: at the panel's very edge it would lie across the panel's border.
  scrollHint = engine::Sprite::create(Babel::getInstance()->find("common_ui/pseudo_scroll.webp"));
  scrollHint->setColor(kScrollHintColor);
  scrollHint->setPosition(engine::Vec2(list->getPositionX() + kListSize.width + scrollHint->getContentSize().width / 2,
                                       panel.height / 2 - 60));
  getBaseLayer()->addChild(scrollHint);

  addTitle("ui/settings_popup_lang.webp", listY + kListSize.height);
  return true;
}

}  // namespace ebrin
