/*
 * Checks the text helpers: numbers to strings, printf-style formatting, joining and splitting,
 * prefixes and case, UTF-8 length and readable type names. The expected values fix the edge cases,
 * such as empty input, cut-off characters and overlapping delimiters.
 */
#include "common/StringUtil.h"

#include <gtest/gtest.h>

#include <cmath>
#include <limits>

#include "common/Exception.h"
#include "common/Format.h"

namespace ebrin {
namespace {

using Strings = std::vector<std::string>;

TEST(ToString, IntegersInEachRadix) {
  EXPECT_EQ(toString(255, 16), "0xff");
  EXPECT_EQ(toString(8, 8), "010");
  EXPECT_EQ(toString(-42), "-42");
  // Radix 0 means decimal.
  EXPECT_EQ(toString(-42, 0), "-42");
  // Hexadecimal shows the bits of a negative int: -1 has all 32 set, which makes eight f digits.
  EXPECT_EQ(toString(-1, 16), "0xffffffff");
  // Character types print as numbers, not as letters. This result relies on char being signed.
  EXPECT_EQ(toString(static_cast<char>(0xFF)), "-1");
  EXPECT_EQ(toString(static_cast<signed char>(-5)), "-5");
  EXPECT_EQ(toString(static_cast<unsigned char>(0xFF)), "255");
  EXPECT_EQ(toString(4000000000u), "4000000000");
  EXPECT_EQ(toString(-3L), "-3");
  EXPECT_EQ(toString(std::numeric_limits<long long>::min()), "-9223372036854775808");
  EXPECT_EQ(toString(std::numeric_limits<unsigned long long>::max(), 16), "0xffffffffffffffff");
  EXPECT_EQ(toString(64ULL, 8), "0100");
}

TEST(ToString, UnknownRadixThrows) {
  try {
    toString(1, 2);
    FAIL() << "radix 2 accepted";
  } catch (const Exception& e) {
    // The message is compared letter by letter, so its spelling here must match the thrown text.
    EXPECT_EQ(e.msg(), "[BUG] Unknwon radix: 2");
  }
  EXPECT_THROW(toString(1ULL, 36), Exception);
}

TEST(ToString, FloatsAndBooleans) {
  EXPECT_EQ(toString(std::numeric_limits<float>::infinity()), "infinity");
  EXPECT_EQ(toString(-std::numeric_limits<double>::infinity()), "-infinity");
  EXPECT_EQ(toString(std::nanf("")), "nan");
  EXPECT_EQ(toString(1.5f), "1.500000");
  EXPECT_EQ(toString(-0.25), "-0.250000");
  EXPECT_EQ(toString(true), "true");
  EXPECT_EQ(toString(false), "false");
}

TEST(Format, PrintfRulesAndLengthLimit) {
  // 2.25 is exact in binary and lies halfway, so rounding to even gives 2.2 and not 2.3.
  EXPECT_EQ(format("%s-%03d-%.1f", "a", 7, 2.25), "a-007-2.2");
  EXPECT_EQ(format(std::string("%d/%d"), 1, 2), "1/2");
  EXPECT_EQ(format(std::string("50% %s")), "50% %s");  // no values: the text as it is
  const std::string big(10000, 'x');
  // Longer output is cut to 8191 characters without an error.
  EXPECT_EQ(format("%s", big.c_str()).size(), 8191u);
  // %c with 0 writes a null character, and the result ends there.
  EXPECT_EQ(format("ab%cd", 0), "ab");
}

TEST(Join, WithAndWithoutSeparator) {
  EXPECT_EQ(join({"a", "b", "c"}, ", "), "a, b, c");
  EXPECT_EQ(join({"a", "b", "c"}), "abc");
  EXPECT_EQ(join({}, ", "), "");
  EXPECT_EQ(join({"only"}, ", "), "only");
}

TEST(StringHelpers, PrefixesSuffixesAndCase) {
  // The result is the length of the common beginning: both start with "ab", so 2.
  EXPECT_EQ(matchString("abcd", "abxy"), 2u);
  EXPECT_EQ(matchString("ab", "abcd"), 2u);
  EXPECT_EQ(matchString("", "abc"), 0u);
  EXPECT_TRUE(startsWith("abc", ""));
  EXPECT_TRUE(startsWith("abc", "ab"));
  EXPECT_FALSE(startsWith("ab", "abc"));
  EXPECT_TRUE(endsWith("file.webp", ".webp"));
  EXPECT_FALSE(endsWith("p", ".webp"));
  EXPECT_TRUE(endsWith("x", ""));
  // Case changes for ASCII letters alone; the two bytes of an accented letter pass through as they
  // are.
  EXPECT_EQ(toLower("AbC-\xC3\x89"), "abc-\xC3\x89");
  EXPECT_EQ(toUpper("abc-\xC3\xA9z"), "ABC-\xC3\xA9Z");
}

TEST(RandomString, DrawsFromTheAlphabet) {
  const std::string s = randomString(200);
  ASSERT_EQ(s.size(), 200u);
  for (char c : s) {
    // The cast keeps a negative char from reaching isalnum, where it would be undefined behaviour.
    EXPECT_TRUE(std::isalnum(static_cast<unsigned char>(c))) << c;
  }
  EXPECT_EQ(randomString(0), "");
}

TEST(StrlenUTF8, CountsCharacters) {
  struct Case {
    std::string text;
    std::size_t count;
  };
  const Case cases[] = {
      {"", 0},
      {"abc", 3},
      {"\xE3\x81\x82\xE3\x81\x84\xE3\x81\x86", 3},              // three hiragana
      {"\xEF\xBB\xBF\xE3\x81\x82\xE3\x81\x84\xE3\x81\x86", 3},  // with a byte-order mark
      {"\xEF\xBB", 1},                                          // too short to be a mark
      {"a\xC3\xA9z", 3},
      {"\xF0\x9F\x98\x80!", 2},  // four-byte character
      {"\x80\x80", 2},           // stray continuation bytes
      {"a\xE3\x81", 2},          // cut short at the end
  };
  for (const auto& c : cases) {
    EXPECT_EQ(strlenUTF8(c.text), c.count) << c.text;
  }
}

TEST(Split, DropsEmptyPieces) {
  EXPECT_EQ(split(",a,,b,", ","), (Strings{"a", "b"}));
  EXPECT_EQ(split("a::b::::c", "::"), (Strings{"a", "b", "c"}));
  EXPECT_EQ(split("abc", ","), (Strings{"abc"}));
  EXPECT_EQ(split("", ","), Strings{});
  EXPECT_EQ(split("abc", ""), Strings{});
  // The three bytes are the ideographic space. The literal is broken before "b", which would
  // otherwise be read as another hex digit of \x80.
  EXPECT_EQ(splitSpace("a\xE3\x80\x80" "b c"), (Strings{"a", "b", "c"}));
  EXPECT_EQ(splitSpace("  \xE3\x80\x80 "), Strings{});
  EXPECT_EQ(splitLine("one\r\ntwo\n\nthree\rfour\n"), (Strings{"one", "two", "three", "four"}));
}

TEST(Split, EarliestDelimiterWinsAndTiesGoToTheFirst) {
  const std::string delimiters[] = {"bc", "b", ""};
  // At index 1 both "bc" and "b" match, and the first listed wins, leaving "a" and "dbe". The
  // later "b" then parts "d" from "e". The empty delimiter matches nothing.
  EXPECT_EQ(internal::split("abcdbe", delimiters, 3), (Strings{"a", "d", "e"}));
  const std::string reversed[] = {"b", "bc"};
  // With "b" listed first, the "c" stays in the next piece.
  EXPECT_EQ(internal::split("abcd", reversed, 2), (Strings{"a", "cd"}));
}

TEST(Demangle, GivesReadableNames) {
  EXPECT_EQ(demangle(typeid(int)), "int");
  // Just the beginning is checked, since the rest of the name depends on the standard library.
  EXPECT_EQ(demangle(typeid(std::vector<int>)).rfind("std::vector<int", 0), 0u);
}

}  // namespace
}  // namespace ebrin
