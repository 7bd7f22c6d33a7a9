/*
 * Checks that an exception carries its file, line and formatted message, both when built directly
 * and when thrown by the macro.
 */
#include "common/Exception.h"

#include <gtest/gtest.h>

#include <string>

namespace ebrin {
namespace {

TEST(Exception, CarriesLocationAndFormattedMessage) {
  const Exception e("f", 12, "boom");
  EXPECT_STREQ(e.what(), "(in f:12): boom");
  EXPECT_EQ(e.msg(), "boom");
  EXPECT_EQ(e.file(), "f");
  EXPECT_EQ(e.line(), 12);

  const Exception formatted("a.cpp", 3, std::string("%s has %d items"), "list", 4);
  EXPECT_STREQ(formatted.what(), "(in a.cpp:3): list has 4 items");

  // A message held in a string is text, whatever it contains.
  const Exception text("c.cpp", 1, std::string("100% of %s %n"));
  // Without further arguments the string is not used as a format, so its percent signs ask for no
  // values.
  EXPECT_EQ(text.msg(), "100% of %s %n");

  const Exception bare("b.cpp", 7);
  EXPECT_STREQ(bare.what(), "(in b.cpp:7): ");
  EXPECT_EQ(bare.msg(), "");
}

TEST(Exception, ThrowMacroNamesTheThrowSite) {
  // The throw must stay exactly two lines below this one, or the expected number is wrong.
  const int expectedLine = __LINE__ + 2;
  try {
    EBRIN_THROW("missing %s", "ui/x.webp");
  } catch (const Exception& e) {
    EXPECT_EQ(e.file(), __FILE__);
    EXPECT_EQ(e.line(), expectedLine);
    EXPECT_EQ(e.msg(), "missing ui/x.webp");
    // Leaving here skips the failure below, which is reached when nothing was thrown.
    return;
  }
  FAIL() << "nothing was thrown";
}

TEST(Exception, IsCaughtAsStdException) {
  try {
    EBRIN_THROW("x");
  } catch (const std::exception& e) {
    EXPECT_TRUE(std::string(e.what()).find("): x") != std::string::npos);
  }
}

}  // namespace
}  // namespace ebrin
