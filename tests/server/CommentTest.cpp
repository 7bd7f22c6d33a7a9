/*
 * Posts, lists, reports and names through the HTTP API and checks both the answers and what the
 * store keeps. A test changes settings first, then calls startServer, then registers its readers,
 * since an unknown secret is refused. Time for the limits moves by advanceClock, so hours pass
 * without waiting. The first fixture covers limits per reader, the second limits per client
 * address, and both are instantiated at the end of the file.
 */
#include "ServerFixture.h"

#include <set>
#include <thread>

namespace ebrin::server::testing {
namespace {

// Adds nothing to StoreFixture; the separate type gives these tests their own suite name, which
// the instantiation at the end refers to.
class ServerCommentTest : public StoreFixture {};

// Keeps the order of the answer, so a comparison with a vector checks the order as well as the
// content.
std::vector<std::string> bodiesOf(const Reply& reply) {
    std::vector<std::string> out;
    for (const json& comment : reply.data()) {
        out.push_back(comment.at("body"));
    }
    return out;
}

TEST_P(ServerCommentTest, AChapterListsItsCommentsInPostingOrderAsStrings) {
    startServer();
    const std::string a = reader("reader-a");
    const std::string b = reader("reader-b");
    // After the secret and the body come the chapter, the scenario and the language. The comment
    // "second" with 1, 7, "2" must therefore come back with scenario_id "7" and language "2".
    const Reply first = say(a, "first", 1, 5, "0");
    ASSERT_TRUE(first.ok()) << first.body;
    ASSERT_TRUE(say(b, "second", 1, 7, "2").ok());
    ASSERT_TRUE(say(a, "elsewhere", 2, 5, "0").ok());
    ASSERT_TRUE(say(b, "third", 1, 5, "3").ok());

    const Reply listed = comments(1);
    ASSERT_TRUE(listed.ok()) << listed.body;
    ASSERT_EQ(listed.data().size(), 3u);
    EXPECT_EQ(bodiesOf(listed), (std::vector<std::string>{"first", "second", "third"}));
    EXPECT_EQ(listed.data()[0].at("id"), first.data().at("id"));
    // Comparing the whole object also fails on an extra member, so nothing about the author can
    // slip into the list unnoticed.
    EXPECT_EQ(listed.data()[1], (json{{"id", listed.data()[1].at("id")},
                                      {"scenario_id", "7"},
                                      {"language", "2"},
                                      {"body", "second"}}));
    for (const json& comment : listed.data()) {
        for (const char* member : {"id", "scenario_id", "language", "body"}) {
            EXPECT_TRUE(comment.at(member).is_string()) << member;
        }
    }
    EXPECT_EQ(bodiesOf(comments(2)), std::vector<std::string>{"elsewhere"});
    EXPECT_TRUE(comments(3).data().empty());
}

TEST_P(ServerCommentTest, BodiesAreCountedAsTheReaderCountsThem) {
    startServer();
    const std::string secret = reader("reader");
    // Sixty characters of three UTF-8 bytes each, 180 bytes in all: a limit counted in bytes would
    // refuse it.
    std::string sixty;
    for (int i = 0; i < 60; ++i) {
        sixty += "語";
    }
    EXPECT_TRUE(say(secret, sixty).ok());
    // The reader skips a leading byte-order mark when it counts.
    EXPECT_TRUE(say(secret, "\xEF\xBB\xBF" + sixty).ok());
    // One character more makes 61. The list below holds two comments, so the refused one left no
    // trace.
    EXPECT_EQ(say(secret, sixty + "!").status, 400);
    EXPECT_EQ(comments(1).data().size(), 2u);
}

TEST_P(ServerCommentTest, RefusedCommentsAreNotStored) {
    startServer();
    const std::string secret = reader("reader");
    const Fields good{{"body", "hello"},      {"chapter", "1"},       {"language", "0"},
                      {"project_id", "36"},   {"scenario_id", "2"},   {"secret", secret}};
    struct Case {
        std::string key, value;
        int status;
    };
    // Each case spoils one field of a good form, so the status can be traced to that field.
    // "\xC3\x28" is not valid UTF-8, a byte-order mark alone counts as an empty body, and
    // 2147483648 is one more than a signed 32-bit number holds. Malformed values give 400, while a
    // secret that belongs to no reader gives 403.
    const std::vector<Case> cases{
        {"body", "", 400},           {"body", "\xC3\x28", 400},     {"body", "\xEF\xBB\xBF", 400},
        {"chapter", "-1", 400},      {"chapter", "1e3", 400},       {"chapter", "2147483648", 400},
        {"scenario_id", "x", 400},   {"language", "en", 400},       {"project_id", "37", 400},
        {"secret", "", 403},         {"secret", "never-started", 403},
    };
    for (const Case& c : cases) {
        Fields fields = good;
        fields[c.key] = c.value;
        const Reply reply = post("/api/say.php", fields);
        EXPECT_EQ(reply.status, c.status) << c.key << "=" << c.value << ": " << reply.body;
        EXPECT_EQ(reply.value.at("result"), false);
    }
    EXPECT_TRUE(comments(1).data().empty());
}

TEST_P(ServerCommentTest, SqlAndHtmlAreStoredLiterally) {
    startServer();
    const std::string secret = reader("reader");
    // The last body is made of characters that form encoding itself uses. Its "%26" must come back
    // as those three characters, which fails if the server decodes twice.
    const std::vector<std::string> bodies{"'); DROP TABLE comments; --", "<script>alert(1)</script>",
                                          "\" OR 1=1 --", "a&b=c%26d+e"};
    for (const std::string& body : bodies) {
        ASSERT_TRUE(say(secret, body).ok()) << body;
    }
    EXPECT_EQ(bodiesOf(comments(1)), bodies);
}

TEST_P(ServerCommentTest, ACommentIsHiddenOnceEnoughDistinctReadersReportIt) {
    settings.limits.reportsToHide = 3;
    startServer();
    const std::string author = reader("author");
    const std::string target = say(author, "rude").data().at("id");
    ASSERT_TRUE(say(author, "kind").ok());
    const std::string r1 = reader("r1"), r2 = reader("r2"), r3 = reader("r3");

    ASSERT_TRUE(abuse(r1, target).ok());
    // The repeat is answered like a success but does not count: after r1, r1 and r2 there are two
    // distinct reporters, one short of the three needed.
    ASSERT_TRUE(abuse(r1, target).ok()) << "a second report by the same reader is accepted";
    ASSERT_TRUE(abuse(r2, target).ok());
    EXPECT_EQ(bodiesOf(comments(1)), (std::vector<std::string>{"rude", "kind"})) << "two readers are not enough";

    ASSERT_TRUE(abuse(r3, target).ok());
    EXPECT_EQ(bodiesOf(comments(1)), std::vector<std::string>{"kind"});
    // Three rows for four accepted requests, because the second report by r1 added none.
    EXPECT_EQ(store().reports(std::stoll(target)).size(), 3u);

    // Restoring brings the comment back into the list even though three readers have reported it.
    store().restoreComment(std::stoll(target));
    EXPECT_EQ(comments(1).data().size(), 2u);
}

TEST_P(ServerCommentTest, ReportsOfUnknownCommentsOrByUnknownReadersAreRefused) {
    startServer();
    const std::string secret = reader("reader");
    const std::string id = say(secret, "hello").data().at("id");
    // An id that is a number but names no comment gives 404, and one that is not a number gives
    // 400. An unknown reader gets 403 even for a comment that exists.
    EXPECT_EQ(abuse(secret, "999").status, 404);
    EXPECT_EQ(abuse(secret, "abc").status, 400);
    EXPECT_EQ(abuse(secret, "").status, 400);
    EXPECT_EQ(abuse("stranger", id).status, 403);
    EXPECT_TRUE(store().reports(std::nullopt).empty());
}

TEST_P(ServerCommentTest, PostingIsRateLimitedPerReader) {
    // Counted from the first comment, reader a is accepted at 0, 5000 and 10000 ms. At 15000 the
    // interval is satisfied but three comments fall within the hour, so the hourly limit refuses.
    // At 3615000 all three are more than an hour old.
    settings.limits.commentIntervalMs = 5000;
    settings.limits.commentsPerHour = 3;
    startServer();
    const std::string a = reader("reader-a");
    const std::string b = reader("reader-b");

    ASSERT_TRUE(say(a, "one").ok());
    const Reply tooSoon = say(a, "two");
    EXPECT_EQ(tooSoon.status, 429);
    EXPECT_EQ(tooSoon.value.at("result"), false);
    // The header is in seconds: 5000 ms give "5".
    EXPECT_EQ(tooSoon.header("Retry-After"), "5");
    EXPECT_TRUE(say(b, "other reader").ok()) << "the limit is per reader";

    advanceClock(4999);
    EXPECT_EQ(say(a, "still too soon").status, 429);
    advanceClock(1);
    // Accepted exactly 5000 ms after "one", although two attempts were refused in between: a
    // refusal does not start the interval again.
    EXPECT_TRUE(say(a, "two").ok());
    advanceClock(5000);
    EXPECT_TRUE(say(a, "three").ok());
    advanceClock(5000);
    EXPECT_EQ(say(a, "four").status, 429) << "three an hour";
    advanceClock(3600 * 1000);
    EXPECT_TRUE(say(a, "four").ok());

    EXPECT_EQ(bodiesOf(comments(1)), (std::vector<std::string>{"one", "other reader", "two", "three", "four"}));
}

TEST_P(ServerCommentTest, ReportingIsRateLimitedPerReader) {
    settings.limits.reportIntervalMs = 2000;
    startServer();
    const std::string author = reader("author");
    const std::string first = say(author, "one").data().at("id");
    const std::string second = say(author, "two").data().at("id");
    const std::string reporter = reader("reporter");

    ASSERT_TRUE(abuse(reporter, first).ok());
    EXPECT_EQ(abuse(reporter, second).status, 429);
    // The refused report was not stored, so the same reader can send it again once the 2000 ms
    // have passed.
    EXPECT_EQ(store().reports(std::nullopt).size(), 1u);
    advanceClock(2000);
    EXPECT_TRUE(abuse(reporter, second).ok());
}

TEST_P(ServerCommentTest, SixteenThreadsPostingAtOnceLoseNothing) {
    constexpr int kThreads = 16;
    constexpr int kEach = 100;
    // More server threads than clients, so all sixteen connections can be served at the same time.
    settings.threads = kThreads + 4;
    // Lifts the list limit, since the check at the end needs all 1600 comments in one answer.
    settings.limits.commentListLimit = 0;
    startServer();
    for (int t = 0; t < kThreads; ++t) {
        reader("reader-" + std::to_string(t));
    }
    std::vector<std::thread> threads;
    // Each thread appends only to its own inner vector, so no lock is needed. The outer vector has
    // its full size before the threads start and must not grow while they run.
    std::vector<std::vector<std::string>> ids(kThreads);
    for (int t = 0; t < kThreads; ++t) {
        threads.emplace_back([&, t] {
            // Each thread has its own client and connection, so the requests reach the server in
            // parallel instead of queuing for a shared one.
            httplib::Client client(baseUrl());
            client.set_read_timeout(60);
            for (int i = 0; i < kEach; ++i) {
                const auto result = client.Post("/api/say.php",
                                                encodeForm({{"body", std::to_string(t) + ":" + std::to_string(i)},
                                                            {"chapter", "9"},
                                                            {"language", "0"},
                                                            {"project_id", "36"},
                                                            {"scenario_id", "2"},
                                                            {"secret", "reader-" + std::to_string(t)}}),
                                                "application/x-www-form-urlencoded");
                if (result && result->status == 200) {
                    ids[t].push_back(json::parse(result->body).at("data").at("id"));
                } else {
                    ADD_FAILURE() << "thread " << t << " comment " << i << ": "
                                  << (result ? std::to_string(result->status) + " " + result->body
                                             : httplib::to_string(result.error()));
                }
            }
        });
    }
    for (std::thread& thread : threads) {
        thread.join();
    }
    // The set drops duplicates, so 1600 entries mean that no two comments were given the same id.
    std::set<std::string> distinct;
    for (const auto& list : ids) {
        EXPECT_EQ(list.size(), static_cast<std::size_t>(kEach));
        distinct.insert(list.begin(), list.end());
    }
    EXPECT_EQ(distinct.size(), static_cast<std::size_t>(kThreads * kEach));

    const Reply listed = comments(9);
    ASSERT_EQ(listed.data().size(), static_cast<std::size_t>(kThreads * kEach));
    // Each thread's comments keep their order within the chapter.
    std::vector<int> next(kThreads, 0);
    // Threads may interleave freely, but each waits for an answer before its next post. So "3:1"
    // must follow "3:0", with any number of other threads' comments in between. The number before
    // the colon selects the thread's counter.
    for (const json& comment : listed.data()) {
        const std::string body = comment.at("body");
        const int t = std::stoi(body.substr(0, body.find(':')));
        EXPECT_EQ(body, std::to_string(t) + ":" + std::to_string(next[t]++));
    }
}

TEST_P(ServerCommentTest, AnAnswerListsTheNewestComments) {
    settings.limits.commentListLimit = 3;
    startServer();
    const std::string secret = reader("reader");
    for (const char* body : {"a", "b", "c", "d", "e"}) {
        ASSERT_TRUE(say(secret, body).ok());
    }
    // The limit drops the oldest comments, and the three that remain still come in posting order,
    // not newest first.
    EXPECT_EQ(bodiesOf(comments(1)), (std::vector<std::string>{"c", "d", "e"}));
}

TEST_P(ServerCommentTest, NamesAreOneToTenCharacters) {
    startServer();
    const std::string secret = reader("reader");
    EXPECT_TRUE(name(secret, "Mio").ok());
    // Ten full-width letters take 30 bytes in UTF-8, so this passes only when characters are
    // counted; the next line adds an eleventh.
    EXPECT_TRUE(name(secret, "ａｂｃｄｅｆｇｈｉｊ").ok());
    EXPECT_EQ(name(secret, "ａｂｃｄｅｆｇｈｉｊｋ").status, 400);
    EXPECT_EQ(name(secret, "").status, 400);
    EXPECT_EQ(name(secret, "\xFF").status, 400);
    EXPECT_EQ(name("stranger", "Mio").status, 403);
    // A form without the secret field is malformed and gives 400, unlike a secret that is present
    // but unknown, which gives 403.
    const Reply noSecret = post("/api/name.php", {{"name", "Mio"}});
    EXPECT_EQ(noSecret.status, 400);
    // Starting again returns the stored name. It is the last accepted one, so the refused names
    // did not overwrite it.
    EXPECT_EQ(start(secret).data().at("personal").at("name"), "ａｂｃｄｅｆｇｈｉｊ");
}

TEST_P(ServerCommentTest, BlankCommentsAndNulCharactersAreRefused) {
    startServer();
    const std::string secret = reader("reader");
    // The explicit length 3 matters: built from the literal alone, the string would end at the NUL
    // and be the acceptable body "a". The name below passes its length 4 for the same reason.
    for (const std::string& body : {std::string("   "), std::string("\t\n"), std::string("\xE3\x80\x80\xE3\x80\x80"),
                                    std::string("\xEF\xBB\xBF "), std::string("a\0b", 3)}) {
        EXPECT_EQ(say(secret, body).status, 400) << body;
    }
    EXPECT_EQ(name(secret, std::string("Mi\0o", 4)).status, 400);
    EXPECT_TRUE(comments(1).data().empty());
    EXPECT_EQ(start(secret).data().at("personal").at("name"), "");
    EXPECT_TRUE(say(secret, " a ").ok()) << "white space around words is kept";
}

class ServerClientLimitTest : public StoreFixture {
protected:
    // A request that a trusted proxy on 127.0.0.1 passes on for `address`.
    Reply postFrom(const std::string& address, const std::string& path, const Fields& fields) {
        return toReply(client().Post(path.c_str(), {{"X-Forwarded-For", "198.51.100.7, " + address}},
                                     encodeForm(fields), "application/x-www-form-urlencoded"));
    }
    Reply startFrom(const std::string& client, const std::string& secret) {
        return postFrom(client, "/api/start.php", {{"kind", "android"}, {"language", "en"}, {"present_id", "1"},
                                                   {"project_id", "36"}, {"secret", secret}, {"version", "1"}});
    }
    Reply sayFrom(const std::string& client, const std::string& secret, const std::string& body) {
        return postFrom(client, "/api/say.php", {{"body", body}, {"chapter", "1"}, {"language", "0"},
                                                 {"project_id", "36"}, {"scenario_id", "2"}, {"secret", secret}});
    }
};

TEST_P(ServerClientLimitTest, NewReadersAndCommentsAreLimitedPerAddress) {
    settings.limits.registrationsPerHourPerClient = 3;
    settings.limits.commentsPerHourPerClient = 4;
    // Without this entry the header is not used, and all requests count against 127.0.0.1.
    settings.trustedProxies = {"127.0.0.1"};
    startServer();
    for (int i = 0; i < 3; ++i) {
        ASSERT_TRUE(startFrom("203.0.113.5", "fresh-" + std::to_string(i)).ok());
    }
    const Reply fourth = startFrom("203.0.113.5", "fresh-3");
    EXPECT_EQ(fourth.status, 429);
    // The wait is close to the full hour of 3600 seconds; the lower bound leaves room for
    // rounding.
    EXPECT_GE(std::stoi(fourth.header("Retry-After")), 3500);
    EXPECT_TRUE(startFrom("203.0.113.5", "fresh-0").ok()) << "a known reader still starts";
    EXPECT_TRUE(startFrom("203.0.113.6", "fresh-3").ok()) << "another address registers";
    // These addresses share their first 64 bits, 2001:db8:1:2, and differ only in the rest. The
    // three accepted ones use up the limit of 3, so the fourth is refused.
    EXPECT_EQ(startFrom("2001:db8:1:2::10", "six-a").status, 200);
    EXPECT_EQ(startFrom("2001:db8:1:2::11", "six-b").status, 200);
    EXPECT_EQ(startFrom("2001:db8:1:2:ffff::1", "six-c").status, 200);
    EXPECT_EQ(startFrom("2001:db8:1:2::12", "six-d").status, 429) << "an IPv6 /64 counts as one address";

    for (int i = 0; i < 4; ++i) {
        // The index i % 3 spreads four comments over three readers, so the limit reached is that
        // of the address and not of one reader.
        ASSERT_TRUE(sayFrom("203.0.113.5", "fresh-" + std::to_string(i % 3), "c" + std::to_string(i)).ok()) << i;
    }
    const Reply flooded = sayFrom("203.0.113.5", "fresh-0", "one more");
    EXPECT_EQ(flooded.status, 429);
    EXPECT_FALSE(flooded.header("Retry-After").empty());
    // The same reader gets through from another address, which shows that the count belongs to the
    // address. It is the fifth comment in the list checked next.
    EXPECT_TRUE(sayFrom("203.0.113.6", "fresh-0", "from elsewhere").ok());
    EXPECT_EQ(comments(1).data().size(), 5u);

    advanceClock(3600 * 1000 + 1);
    EXPECT_TRUE(startFrom("203.0.113.5", "fresh-4").ok()) << "the hour has passed";
    EXPECT_TRUE(sayFrom("203.0.113.5", "fresh-4", "later").ok());
}

TEST_P(ServerClientLimitTest, AForwardedAddressCountsOnlyFromATrustedProxy) {
    settings.limits.registrationsPerHourPerClient = 1;
    // No trusted proxy is set in this test, so both requests count for the connecting address, and
    // the limit of 1 is used up by the first.
    startServer();
    ASSERT_TRUE(startFrom("203.0.113.5", "first").ok());
    EXPECT_EQ(startFrom("203.0.113.9", "second").status, 429) << "the header of an untrusted peer is ignored";
}

// A TEST_P suite runs nothing until it is instantiated, so a new fixture class in this file needs
// a line of its own here.
EBRIN_ON_BOTH_STORES(ServerClientLimitTest);
EBRIN_ON_BOTH_STORES(ServerCommentTest);

}  // namespace
}  // namespace ebrin::server::testing
