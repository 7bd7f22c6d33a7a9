/*
 * Drives the start request end to end against a running server and checks the JSON answer: the
 * reader's personal data, the presents, the update notice and the refusals. The tests call
 * startServer() before touching store() or sending a request, then put presents straight into the
 * store and read them back through start(). State lives in the server between requests, so the
 * order of starts within a test matters: an earlier start decides what a later one with the same
 * key is given.
 */
#include "ServerFixture.h"

namespace ebrin::server::testing {
namespace {

// Adds nothing to StoreFixture; the TEST_P macros take the suite's name from this class.
class ServerStartTest : public StoreFixture {};

TEST_P(ServerStartTest, FirstIsFalseOnTheFirstStartAndTrueAfterwards) {
    startServer();
    const Reply first = start("reader-a");
    ASSERT_TRUE(first.ok()) << first.body;
    const json& data = first.data();
    EXPECT_EQ(data.at("update"), false);
    EXPECT_EQ(data.at("personal").at("first"), false);
    EXPECT_EQ(data.at("personal").at("name"), "");
    // Stops here if the time came as text, since get() below would throw on a value that is not a
    // number. The exact match needs a clock that stands still.
    ASSERT_TRUE(data.at("unixtime").is_number_unsigned());
    EXPECT_EQ(data.at("unixtime").get<std::int64_t>(), 1'700'000'000);
    EXPECT_TRUE(data.at("presents").is_array());

    const Reply again = start("reader-a");
    ASSERT_TRUE(again.ok());
    EXPECT_EQ(again.data().at("personal").at("first"), true);
    // Another install is new to the server.
    EXPECT_EQ(start("reader-b").data().at("personal").at("first"), false);
}

TEST_P(ServerStartTest, PresentsAreHandedOutOnceEachAcrossStarts) {
    startServer();
    const std::int64_t gift = store().addPresent(50, "welcome");
    const std::int64_t bonus = store().addPresent(20, "");
    EXPECT_EQ(gift, 2) << "the reader's present_id starts at 1, so ids start at 2";

    const Reply first = start("reader", "1");
    ASSERT_TRUE(first.ok());
    const json& presents = first.data().at("presents");
    ASSERT_EQ(presents.size(), 2u);
    // The presents are expected in the order they were added, with exactly these two fields: the
    // text "welcome" is not sent along.
    EXPECT_EQ(presents[0], (json{{"id", gift}, {"point", 50}}));
    EXPECT_EQ(presents[1], (json{{"id", bonus}, {"point", 20}}));
    EXPECT_TRUE(presents[0].at("id").is_number() && presents[0].at("point").is_number());

    // The reader sends back the last id it received: nothing more.
    EXPECT_TRUE(start("reader", std::to_string(bonus)).data().at("presents").empty());
    // A replayed old present_id does not pay the same presents twice.
    EXPECT_TRUE(start("reader", "1").data().at("presents").empty());

    // Added after the reader has been given the first two, so a start that reports bonus as its
    // last id gets this one alone.
    const std::int64_t later = store().addPresent(5, "");
    const Reply next = start("reader", std::to_string(bonus));
    ASSERT_EQ(next.data().at("presents").size(), 1u);
    EXPECT_EQ(next.data().at("presents")[0].at("id"), later);
    // A new install gets every present.
    EXPECT_EQ(start("newcomer", "1").data().at("presents").size(), 3u);
}

TEST_P(ServerStartTest, AnOldVersionIsAskedToUpdateAndGetsNothingElse) {
    // The settings are filled in before startServer(), so the server has them from its first
    // request.
    settings.minimumVersion = "1.2";
    settings.storeUrl = "https://store.example/ebrin";
    startServer();
    store().addPresent(50, "");

    const Reply old = start("reader", "1", "1.1");
    ASSERT_TRUE(old.ok()) << old.body;
    EXPECT_EQ(old.data().at("update"), true);
    EXPECT_EQ(old.data().at("store"), "https://store.example/ebrin");
    EXPECT_FALSE(old.data().contains("presents"));

    // Versions compare part by part: 1.10 is newer than 1.2 because 10 is above 2, though as text
    // or as a decimal it would come first.
    const Reply current = start("reader", "1", "1.10");
    EXPECT_EQ(current.data().at("update"), false);
    EXPECT_EQ(current.data().at("presents").size(), 1u) << "the present was kept for after the update";
}

TEST_P(ServerStartTest, TheRegisteredNameComesBack) {
    startServer();
    const std::string secret = reader("reader");
    // Ten characters but thirty bytes in UTF-8, so a length limit counted in bytes would show up
    // here.
    const std::string tenKanji = "あいうえおかきくけこ";
    ASSERT_TRUE(name(secret, tenKanji).ok());
    EXPECT_EQ(start(secret).data().at("personal").at("name"), tenKanji);
}

TEST_P(ServerStartTest, AnInstallWithoutAKeyStartsAsNobodyAndMayNotActUnderAName) {
    startServer();
    store().addPresent(50, "welcome");
    // The second round would report first as true if the first round had registered the empty key
    // as a reader.
    for (int round = 0; round < 2; ++round) {
        const Reply anonymous = start("");
        ASSERT_TRUE(anonymous.ok()) << anonymous.body;
        EXPECT_EQ(anonymous.data().at("personal"), (json{{"first", false}, {"name", ""}}));
        EXPECT_TRUE(anonymous.data().at("presents").empty());
        EXPECT_TRUE(anonymous.data().at("unixtime").is_number());
    }
    EXPECT_EQ(start("reader").data().at("presents").size(), 1u) << "the present is kept for readers with a key";
    // A real comment id, so that the abuse report below is not refused for naming a comment that
    // does not exist.
    const std::string id = say("reader", "hello").data().at("id");
    for (const Reply& refused : {name("", "Mio"), say("", "hello"), abuse("", id)}) {
        EXPECT_EQ(refused.status, 403) << refused.body;
        EXPECT_NE(refused.value.at("error").get<std::string>().find("no key"), std::string::npos) << refused.body;
    }
}

TEST_P(ServerStartTest, MalformedStartsAreRefused) {
    startServer();
    // A form the server accepts. The cases below change or drop one field of a fresh copy, so a
    // refusal can be traced to that field.
    const Fields good{{"kind", "android"}, {"language", "en"}, {"present_id", "1"},
                      {"project_id", "36"}, {"secret", "s"},     {"version", "1"}};
    const std::vector<std::pair<std::string, std::string>> cases{
        {"project_id", "37"},     {"present_id", "one"},
        {"present_id", "1.5"},    {"version", "one"},           {"language", "<script>"},
        {"kind", ""},             {"secret", std::string(257, 'k')},
    };
    for (const auto& [key, value] : cases) {
        Fields fields = good;
        fields[key] = value;
        const Reply reply = post("/api/start.php", fields);
        EXPECT_EQ(reply.status, 400) << key << "=" << value;
        EXPECT_EQ(reply.value.at("result"), false) << key << "=" << value;
        EXPECT_TRUE(reply.value.at("error").is_string());
    }
    for (const auto& missing : {"secret", "version", "present_id", "project_id"}) {
        Fields fields = good;
        fields.erase(missing);
        EXPECT_EQ(post("/api/start.php", fields).status, 400) << missing;
    }
    EXPECT_EQ(store().comments({}).size(), 0u);
    // This is the secret of the good form, so first would be true here if a refused request that
    // carried it had been recorded.
    EXPECT_EQ(start("s").data().at("personal").at("first"), false) << "no refused start registered the reader";
}

EBRIN_ON_BOTH_STORES(ServerStartTest);

}  // namespace
}  // namespace ebrin::server::testing
