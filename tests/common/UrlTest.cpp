/*
 * Checks the percent and form codecs against literal strings, then against each other by round
 * trip. The percent pair leaves '+' and the reserved URL characters alone, while the form pair
 * swaps spaces for '+' and escapes punctuation.
 */
#include "common/Url.h"

#include <gtest/gtest.h>

#include "common/Exception.h"

namespace ebrin {
namespace {

TEST(Url, EncodePercentKeepsReservedAndUnreserved) {
  EXPECT_EQ(url::encodePercent("a b&c"), "a%20b&c");
  const std::string kept = "AZaz09-._~:/?#[]@!$&'()*+,;=";
  EXPECT_EQ(url::encodePercent(kept), kept);
  EXPECT_EQ(url::encodePercent("\"<>\\^`{|}%\x01\xE3\x81\x82"),
            "%22%3C%3E%5C%5E%60%7B%7C%7D%25%01%E3%81%82");
  EXPECT_EQ(url::encodeURL("a b"), url::encodePercent("a b"));
}

TEST(Url, EncodeFormKeepsOnlyLettersAndDigits) {
  EXPECT_EQ(url::encodeForm("a b&c"), "a+b%26c");
  EXPECT_EQ(url::encodeForm("-._~+"), "%2D%2E%5F%7E%2B");
  EXPECT_EQ(url::encodeForm("\xE3\x81\x82"), "%E3%81%82");
}

TEST(Url, DecodeRoundTripsAndEdgeCases) {
  EXPECT_EQ(url::decodeForm("a+b%26c"), "a b&c");
  EXPECT_EQ(url::decodePercent("a+b%26c"), "a+b&c");
  // A cut-off escape is no error: the '%' is dropped and what follows is kept, so "ab%4" gives
  // "ab4".
  EXPECT_EQ(url::decodePercent("ab%4"), "ab4");
  EXPECT_EQ(url::decodePercent("ab%"), "ab");
  EXPECT_EQ(url::decodePercent("%e3%81%82"), "\xE3\x81\x82");
  const std::string text = "name=\xE5\xA4\xAA\xE9\x83\x8E & co/100%";
  EXPECT_EQ(url::decodeForm(url::encodeForm(text)), text);
  EXPECT_EQ(url::decodePercent(url::encodePercent(text)), text);
}

TEST(Url, BadEscapeThrowsWithTheWholeInput) {
  // "% f" and "%+f" are here because number parsers such as strtol skip blanks and accept a sign.
  for (const std::string bad : {"%zz", "x%4g", "% f", "%+f"}) {
    try {
      url::decodePercent(bad);
      ADD_FAILURE() << bad << " decoded";
    } catch (const Exception& e) {
      EXPECT_EQ(e.msg(), "Failed to decode percent: " + bad);
    }
  }
}

}  // namespace
}  // namespace ebrin
