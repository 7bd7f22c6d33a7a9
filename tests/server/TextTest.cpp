/*
 * Checks the server's text helpers as plain functions, with no server or store running: counting
 * characters, validating UTF-8, parsing integers and versions, escaping HTML, hiding secrets in
 * request targets and decoding forms. Most tests walk a table of inputs and print the failing one.
 * Form builds on the same ideas, with limits in characters and strict integers, and reports bad
 * input by throwing Refusal.
 */
#include "server/Form.h"
#include "server/Refusal.h"
#include "server/Store.h"
#include "server/Text.h"

#include <gtest/gtest.h>

#include <limits>

namespace ebrin::server {
namespace {

TEST(ServerTextTest, CharactersAreCountedAsTheReaderCountsThem) {
    // A code point counts as one however many bytes it takes: the four-byte emoji and "!" make 2.
    // A leading byte order mark adds nothing.
    const std::vector<std::pair<std::string, std::size_t>> cases{
        {"", 0},
        {"abc", 3},
        {"あいう", 3},
        {"\xEF\xBB\xBF" "あいう", 3},
        {"\xEF\xBB\xBF", 0},
        {"\xF0\x9F\x98\x80!", 2},
        {"\x80\x80", 2},      // stray continuation bytes count one each
        {"\xE3\x81", 1},      // a character cut short still counts
    };
    for (const auto& [text, count] : cases) {
        EXPECT_EQ(countCharacters(text), count) << text;
    }
}

TEST(ServerTextTest, OnlyWellFormedUtf8IsValid) {
    for (const char* good : {"", "plain", "日本語", "\xF0\x9F\x98\x80", "\xEF\xBB\xBF"}) {
        EXPECT_TRUE(isValidUtf8(good)) << good;
    }
    // In order: a lead byte without its continuation, a character cut short, a lone continuation
    // byte, an overlong "/", the surrogate U+D800, U+110000 just past the last code point, and a
    // byte UTF-8 never uses.
    for (const char* bad : {"\xC3\x28", "\xE3\x81", "\x80", "\xC0\xAF", "\xED\xA0\x80", "\xF4\x90\x80\x80", "\xFF"}) {
        EXPECT_FALSE(isValidUtf8(bad)) << bad;
    }
}

TEST(ServerTextTest, IntegersAreStrictDecimal) {
    constexpr auto max = std::numeric_limits<std::int64_t>::max();
    constexpr auto min = std::numeric_limits<std::int64_t>::min();
    EXPECT_EQ(parseInteger("0", 0, 10), 0);
    EXPECT_EQ(parseInteger("10", 0, 10), 10);
    EXPECT_EQ(parseInteger("-3", -5, 5), -3);
    EXPECT_EQ(parseInteger("9223372036854775807", 0, max), max);
    EXPECT_EQ(parseInteger("-9223372036854775808", min, max), min);
    for (const char* bad : {"", "-", "+1", " 1", "1 ", "01", "1.0", "1e3", "0x10", "11", "9223372036854775808",
                            "99999999999999999999"}) {
        // "11" is well formed, so it gets an upper limit of 10 and fails by range. The std::string
        // makes this compare text, not pointers.
        EXPECT_FALSE(parseInteger(bad, min, bad == std::string("11") ? 10 : max)) << bad;
    }
}

TEST(ServerTextTest, HtmlIsEscaped) {
    EXPECT_EQ(escapeHtml("<a href=\"x\">Tom & 'Jerry'</a>"),
              "&lt;a href=&quot;x&quot;&gt;Tom &amp; &#39;Jerry&#39;&lt;/a&gt;");
}

TEST(ServerTextTest, SecretsAreRedactedFromTargets) {
    // Names are percent-decoded before they are compared, so %73ecret counts as secret. A name
    // that cannot be decoded has its value hidden too.
    const std::vector<std::pair<std::string, std::string>> cases{
        {"/api/lineup.php", "/api/lineup.php"},
        {"/p?project_id=36&language=en&secret=abc", "/p?project_id=36&language=en&secret=[redacted]"},
        {"/p?secret=abc&x=1", "/p?secret=[redacted]&x=1"},
        {"/p?%73ecret=abc", "/p?%73ecret=[redacted]"},
        {"/p?%zz=abc", "/p?%zz=[redacted]"},
        {"/p?secretary=ok&secret", "/p?secretary=ok&secret"},
    };
    for (const auto& [target, redacted] : cases) {
        EXPECT_EQ(redactTarget(target), redacted) << target;
    }
}

TEST(ServerTextTest, FormsAreDecodedAndRepeatsRefused) {
    // Fields are split before decoding, so %26 becomes an "&" inside b and does not begin a new
    // field.
    const Form form = Form::parse("a=1&b=x+y%26z&empty=&flag&&c=%E3%81%82");
    EXPECT_EQ(form.find("a"), "1");
    EXPECT_EQ(form.find("b"), "x y&z");
    EXPECT_EQ(form.find("empty"), "");
    EXPECT_EQ(form.find("flag"), "");
    EXPECT_EQ(form.find("c"), "あ");
    EXPECT_FALSE(form.find("d"));
    // find() tells an empty field from an absent one, but text() refuses both.
    EXPECT_THROW(form.text("empty", 10), Refusal);
    EXPECT_THROW(form.text("d", 10), Refusal);
    EXPECT_THROW(form.integer("b", 0, 10), Refusal);
    // The limit counts characters: "あ" is three bytes and fits in 1, while "x y&z" has five and
    // exceeds 4.
    EXPECT_EQ(form.utf8("c", 1), "あ");
    EXPECT_THROW(form.utf8("b", 4), Refusal);

    for (const char* bad : {"a=%", "a=%4", "a=%GG", "a=1&a=2", "%=1"}) {
        EXPECT_THROW(Form::parse(bad), Refusal) << bad;
    }
}

TEST(ServerTextTest, VersionsCompareByParts) {
    EXPECT_TRUE(versionLess("1", "1.2"));
    EXPECT_TRUE(versionLess("1.9", "1.10"));
    // A missing part counts as zero, so 1.0 is not older than 1.
    EXPECT_FALSE(versionLess("1.0", "1"));
    EXPECT_FALSE(versionLess("2", "1.99"));
    EXPECT_TRUE(isVersion("1.2.3.4"));
    EXPECT_FALSE(isVersion("1..2"));
    EXPECT_FALSE(isVersion("v1"));
}

}  // namespace
}  // namespace ebrin::server
