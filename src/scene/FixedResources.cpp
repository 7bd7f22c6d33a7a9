/*
 * Holds one hand-written table of resource names, grouped by the screen that uses them and by
 * kind, and gives it out in two forms. fixedResources() passes the table through expand(), which
 * turns a numbered name into one entry per number and gives every entry the kind and screen of its
 * group. fixedResourceNames() reads the same table but leaves the names as written. A name added
 * to a group thus reaches both forms without any other change.
 */
#include "scene/FixedResources.h"

#include "common/Format.h"
#include "scene/SplashScene/RouletteLayer.h"

namespace ebrin {

namespace {

using Kind = FixedResourceKind;

// The kind belongs to the whole group, so a screen with both sound and pictures takes two groups,
// as the title screen does. The screen text is copied as a pointer into each expanded entry, so it
// has to live as long as the program, as a string literal does.
struct Group {
  const char* screen;
  Kind kind;
  std::vector<const char*> names;
};

// By screen; a picture that several screens show stands with the first.
const std::vector<Group>& groups() {
  // Built on the first call and then shared; C++ runs the initialization of a local static once
  // even when threads meet here. The order of groups, and of names within a group, is the order
  // callers see.
  static const std::vector<Group> all = {
      {"the interface texts and the story",
       Kind::Document,
       {"text.xml", "xml/collection.xml", "xml/definition.xml", "xml/scenario.xml"}},
      {"the title screen", Kind::Sound, {"asset/sound/bgm/or_milktea.m4a"}},
      {"the title screen",
       Kind::Picture,
       {"asset/image/bg/bg_title.webp", "project/rn_tolvan/title.webp", "common_ui/logo.webp",
        "common_ui/button_next.webp", "common_ui/button_next_on.webp", "common_ui/name_button_ok.webp",
        "common_ui/name_button_ok_on.webp", "common_ui/name_input.webp", "common_ui/clear.webp", "ui/name_desc.webp",
        "ui/name_parallax.webp"}},
      {"the notices",
       Kind::Picture,
       {"common_ui/notice_base.webp", "common_ui/notice_button_upper.webp", "common_ui/notice_button_upper_on.webp",
        "common_ui/notice_button_upper_ok.webp", "common_ui/notice_button_lower.webp",
        "common_ui/notice_button_lower_on.webp", "common_ui/notice_button_lower_cancel.webp",
        "ui/notice_desc_welcome.webp", "ui/notice_desc_welcomeback.webp", "ui/notice_desc_welcomefirst.webp",
        "ui/notice_desc_update.webp", "ui/notice_desc_errorconnect.webp", "ui/notice_desc_errorname.webp",
        "ui/notice_desc_didcomment.webp", "ui/notice_desc_report.webp", "ui/notice_desc_didreport.webp"}},
      {"the daily roulette",
       Kind::Picture,
       {"common_ui/bg_roulette.webp", "common_ui/roulette_focus%02d.webp", "common_ui/roulette_num.webp",
        "ui/roulette_button_01.webp", "ui/roulette_button_02.webp", "ui/roulette_button_02_on.webp",
        "ui/roulette_button_03.webp"}},
      {"the text window", Kind::Picture, {"common_ui/frame.webp"}},
      {"the choices",
       Kind::Picture,
       {"common_ui/menu-bg.webp", "common_ui/bg_choice_text.webp", "common_ui/bg_choice_text_selected.webp",
        "ui/choice_text_.webp"}},
      {"the ending",
       Kind::Picture,
       {"asset/image/parts/bg_end.webp", "ui/novel_end_button_lu.webp", "ui/novel_end_button_lu_on.webp",
        "ui/novel_end_button_tl.webp", "ui/novel_end_button_tl_on.webp"}},
      {"the menu",
       Kind::Picture,
       {"common_ui/button_menu.webp",
        "common_ui/button_menu_on.webp",
        "common_ui/bg_menu_bg.webp",
        "common_ui/bg_menu_shadow.webp",
        "common_ui/menu_itembg.webp",
        "common_ui/menu_itembg_on.webp",
        "common_ui/menu_item_icon_album.webp",
        "common_ui/menu_item_icon_credits.webp",
        "common_ui/menu_item_icon_help.webp",
        "common_ui/menu_item_icon_history.webp",
        "common_ui/menu_item_icon_logo.webp",
        "common_ui/menu_item_icon_off.webp",
        "common_ui/menu_item_icon_on.webp",
        "common_ui/menu_item_icon_settings.webp",
        "common_ui/menu_item_icon_timeline.webp",
        "ui/menu_item_menutext_album.webp",
        "ui/menu_item_menutext_auto.webp",
        "ui/menu_item_menutext_comment.webp",
        "ui/menu_item_menutext_credits.webp",
        "ui/menu_item_menutext_history.webp",
        "ui/menu_item_menutext_lineup.webp",
        "ui/menu_item_menutext_settings.webp",
        "ui/menu_item_menutext_skip.webp",
        "ui/menu_item_menutext_support.webp",
        "ui/menu_item_menutext_timeline.webp",
        "common_ui/menu_jewel_bg.webp",
        "ui/menu_jewel_jeweltext.webp"}},
      {"the covering screens",
       Kind::Picture,
       {"common_ui/button_close.webp", "common_ui/button_close_on.webp", "common_ui/pseudo_scroll.webp"}},
      {"the comments",
       Kind::Picture,
       {"common_ui/bar_comment_straight.webp", "common_ui/bar_comment_straight_on.webp",
        "common_ui/bar_comment_round.webp", "common_ui/bar_comment_round_on.webp", "common_ui/button_comment.webp",
        "common_ui/button_comment_on.webp", "common_ui/comment_icon.webp", "common_ui/comment_icon_on.webp",
        "common_ui/commnet_input_round_l.webp", "common_ui/commnet_input_round_r.webp",
        "common_ui/commnet_input_straight.webp", "ui/comment_send.webp", "ui/comment_send_on.webp",
        "ui/comment_footer.webp"}},
      {"the settings",
       Kind::Picture,
       {"common_ui/settings_control.webp", "common_ui/settings_progress_bg.webp", "common_ui/switch_mask.webp",
        "common_ui/switch_off.webp", "common_ui/switch_on.webp", "common_ui/bg_popup.webp", "ui/settings_bgm.webp",
        "ui/settings_se.webp", "ui/settings_voice.webp", "ui/settings_textspeed.webp", "ui/settings_tapcompletes.webp",
        "ui/settings_parallax.webp", "ui/settings_name.webp", "ui/settings_language.webp",
        "ui/settings_popup_name.webp", "ui/settings_popup_lang.webp"}},
      {"the timeline",
       Kind::Picture,
       {"common_ui/circle_center_ok.webp", "common_ui/circle_center_ok_on.webp", "common_ui/circle_center_cancel.webp",
        "common_ui/circle_center_cancel_on.webp", "ui/circle_timeline_overlaytext_restart.webp"}},
      {"the album",
       Kind::Picture,
       {"common_ui/circle_side_album_locked.webp", "common_ui/still_footer.webp", "common_ui/button_share_tw.webp",
        "common_ui/button_share_tw_on.webp", "common_ui/button_share_fb.webp", "common_ui/button_share_fb_on.webp"}},
      {"the lineup",
       Kind::Picture,
       {"common_ui/circle_center_lu_badge_new.webp", "common_ui/circle_center_lu_badge_hot.webp",
        "common_ui/footer_lu_rating_star_full.webp", "common_ui/footer_lu_rating_star_half.webp",
        "common_ui/footer_lu_rating_star_none.webp", "common_ui/footer_lu_soon.webp"}},
  };
  return all;
}

// The one numbered name: a highlight per segment of the wheel, from 01.
constexpr const char* kNumbered = "%02d";
// Taken from the wheel itself, so that a change to its number of segments changes the number of
// expected highlight pictures with it.
constexpr int kNumberedCount = RouletteLayer::kSegments;

// Walks the groups in order and appends to one flat list: a plain name gives one entry, a numbered
// name gives kNumberedCount entries in its place. Nothing is sorted or deduplicated, so a name
// written in two groups would be listed twice.
std::vector<FixedResource> expand() {
  std::vector<FixedResource> all;
  for (const Group& group : groups()) {
    for (const std::string name : group.names) {
      const std::size_t at = name.find(kNumbered);
      if (at == std::string::npos) {
        all.push_back({name, group.kind, group.screen});
        continue;
      }
      // Counts from 1 up to and including the last segment, since the picture names start at 01
      // and not at 00.
      for (int i = 1; i <= kNumberedCount; ++i) {
        // For "common_ui/roulette_focus%02d.webp" the marker is found at 24: the first 24
        // characters, "01" and the rest from 28 on give "common_ui/roulette_focus01.webp". The 4
        // is the length of kNumbered, and the format repeats its text, so the three have to change
        // together. The first marker in a name is the one replaced.
        all.push_back({name.substr(0, at) + format("%02d", i) + name.substr(at + 4), group.kind, group.screen});
      }
    }
  }
  return all;
}

}  // namespace

// The expansion runs on the first call alone; the reference stays good until the program ends, so
// callers may keep it.
const std::vector<FixedResource>& fixedResources() {
  static const std::vector<FixedResource> all = expand();
  return all;
}

// Unlike fixedResources(), builds a new vector on each call, which the caller owns; inserting the
// range makes a std::string from each C string of the table.
std::vector<std::string> fixedResourceNames() {
  std::vector<std::string> names;
  for (const Group& group : groups()) names.insert(names.end(), group.names.begin(), group.names.end());
  return names;
}

}  // namespace ebrin
