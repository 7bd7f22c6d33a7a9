// Which names the name entry and the name editor accept: 1 to 10 characters,
// counted as characters, not bytes.
#include "scene/SettingScene/UserName.h"

#include <gtest/gtest.h>

namespace ebrin {
namespace {

TEST(UserName, OneToTenCharactersAreAName) {
  struct Case {
    const char* name;
    bool accepted;
  };
  for (const Case& c : {Case{"", false}, Case{"A", true}, Case{"éééééééééé", true}, Case{"ひかりひかりひかりひ", true},
                        Case{"abcdefghijk", false}, Case{"ひかりひかりひかりひか", false}}) {
    EXPECT_EQ(isAcceptableName(c.name), c.accepted) << c.name;
  }
}

}  // namespace
}  // namespace ebrin
