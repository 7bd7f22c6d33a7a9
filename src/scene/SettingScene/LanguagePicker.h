#pragma once

#include <functional>
#include <vector>

#include "scene/SettingScene/SettingPopup.h"
#include "io/Lang.h"

class M2DTableView;
namespace engine {
class Sprite;
}

namespace ebrin {

// The settings screen's language list: an alert over the screen with the
// five languages by their own names, a close button, and dismissal by a
// touch outside the panel. A tapped row is reported with its language; the
// caller decides what follows. Main thread only; owned by its parent.
class LanguagePicker : public SettingPopup {
 public:
  using SettingPopup::init;
  using Chosen = std::function<void(Lang lang)>;

  // The picker's languages, in list order.
  static const std::vector<Lang>& languages();
  // The language of a row; rows outside the list give English.
  static Lang languageAt(std::size_t row);

  static LanguagePicker* create(Chosen onChosen);
  bool init(Chosen onChosen);

  M2DTableView* getList() const { return list; }
  engine::Sprite* getScrollHint() const { return scrollHint; }

  const char* getKind() const override { return "LanguagePicker"; }

 private:
  Chosen onChosen;
  M2DTableView* list = nullptr;  // children of the panel
  engine::Sprite* scrollHint = nullptr;
};

}  // namespace ebrin
