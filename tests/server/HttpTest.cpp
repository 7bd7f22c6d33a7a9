/*
 * Drives a running server with an ordinary HTTP client and checks what API routes, static files
 * and web pages send back. Plain API refusals are tested first, then the lineup with its icons,
 * then the credit and contact pages. Tests put their settings in place before startServer, then
 * fill or inspect the data through store() and compare it with the replies. The lineup and page
 * tests are parameterised and run once for each kind of store.
 */
#include "ServerFixture.h"

#include <fstream>

namespace ebrin::server::testing {
namespace {

class ServerHttpTest : public ServerFixture {};

TEST_F(ServerHttpTest, UnknownPathsWrongMethodsAndBadBodiesGetClearRefusals) {
    startServer();
    const Reply unknown = get("/api/nothing.php");
    EXPECT_EQ(unknown.status, 404);
    // The whole JSON value is compared, so an extra member in the refusal would fail as well.
    EXPECT_EQ(unknown.value, (json{{"result", false}, {"error", "not found"}}));
    // The path without its .php ending is not a route, so this is a 404 and not a 405.
    EXPECT_EQ(post("/api/start", {}).status, 404);

    const Reply getSay = get("/api/say.php");
    EXPECT_EQ(getSay.status, 405);
    // A 405 has to name the methods that do work. A route that answers GET lists HEAD beside it,
    // as the lineup shows below.
    EXPECT_EQ(getSay.header("Allow"), "POST");
    const Reply postLineup = post("/api/lineup.php", {{"project_id", "36"}});
    EXPECT_EQ(postLineup.status, 405);
    EXPECT_EQ(postLineup.header("Allow"), "GET, HEAD");
    EXPECT_EQ(toReply(client().Delete("/api/comment.php")).status, 405);

    // The fields are valid and the padding makes the body 9028 bytes, so only its size can be the
    // reason for the refusal.
    const Reply large = postRaw("/api/comment.php", "chapter=1&project_id=36&pad=" + std::string(9000, 'x'));
    EXPECT_EQ(large.status, 413);
    EXPECT_EQ(large.value.at("result"), false);

    // G is not a hexadecimal digit, so the escape is broken; the request is refused instead of the
    // text being taken literally.
    EXPECT_EQ(postRaw("/api/comment.php", "chapter=%G1&project_id=36").status, 400);
    // A field given twice is refused instead of one value being picked, even though the second is
    // a plausible chapter.
    EXPECT_EQ(postRaw("/api/comment.php", "chapter=1&chapter=2&project_id=36").status, 400);
    const httplib::MultipartFormDataItems multipart{{"chapter", "1", "", ""}, {"project_id", "36", "", ""}};
    EXPECT_EQ(toReply(client().Post("/api/comment.php", multipart)).status, 415);
    // The body here is only a stray boundary line, yet the answer is the same 415 as for a proper
    // multipart form: the content type decides.
    EXPECT_EQ(postRaw("/api/comment.php", "--x\r\n", "multipart/form-data; boundary=x").status, 415);

    // The form is read whatever content type the client names (or none).
    EXPECT_TRUE(postRaw("/api/comment.php", "chapter=1&project_id=36", "text/plain").ok());
    // The query holds exactly the fields that succeeded in a body just above, while the body is
    // empty.
    const Reply query = toReply(client().Post("/api/comment.php?chapter=1&project_id=36", "", "text/plain"));
    EXPECT_EQ(query.status, 400) << "fields of a POST come from its body only";

    // The server still answers after all of that.
    EXPECT_TRUE(start("reader").ok());
}

class ServerLineupTest : public StoreFixture {
protected:
    // Runs before the test body, so the icon is on disk and staticDir is set by the time a test
    // calls startServer.
    void SetUp() override {
        std::filesystem::create_directories(dir() / "static" / "icons");
        std::ofstream(dir() / "static" / "icons" / "one.webp", std::ios::binary) << "RIFF....WEBP";
        settings.staticDir = dir() / "static";
    }
};

TEST_P(ServerLineupTest, EntriesHaveTheReaderTypesAndIconsTheServerServes) {
    startServer();
    LineupEntry served;
    served.title = "One";
    served.icon = "icons/one.webp";
    served.store = "https://store.example/one";
    served.badge = 1;
    served.star = 7;
    served.count = 12;
    // Title and counters keep their defaults here; this entry is for the absolute icon address and
    // the soon flag.
    LineupEntry elsewhere;
    elsewhere.icon = "https://cdn.example/two.webp";
    elsewhere.store = "https://store.example/two";
    elsewhere.soon = true;
    store().addLineup(served);
    store().addLineup(elsewhere);

    const Reply reply = get("/api/lineup.php?project_id=36&language=ja&secret=abc");
    ASSERT_TRUE(reply.ok()) << reply.body;
    ASSERT_EQ(reply.data().size(), 2u);
    const json& first = reply.data()[0];
    // A relative icon is completed with the server's own address and /static/, so icons/one.webp
    // becomes something the reader can fetch as it is.
    EXPECT_EQ(first.at("icon"), baseUrl() + "/static/icons/one.webp");
    EXPECT_EQ(first.at("store"), "https://store.example/one");
    // In JSON, true and 1 are different types. The soon flag is set as a bool in the store but
    // must go out as 0 or 1.
    for (const char* member : {"badge", "star", "count", "soon"}) {
        EXPECT_TRUE(first.at(member).is_number()) << member;
    }
    EXPECT_EQ(first.at("badge"), 1);
    EXPECT_EQ(first.at("star"), 7);
    EXPECT_EQ(first.at("count"), 12);
    EXPECT_EQ(first.at("soon"), 0);
    // An icon that already has a full address passes through unchanged.
    EXPECT_EQ(reply.data()[1].at("icon"), "https://cdn.example/two.webp");
    EXPECT_EQ(reply.data()[1].at("soon"), 1);

    // Fetches the file itself to show that the address given out above leads to the bytes written
    // in SetUp, with a type that fits its ending.
    const auto icon = client().Get("/static/icons/one.webp");
    ASSERT_TRUE(icon);
    EXPECT_EQ(icon->status, 200);
    EXPECT_EQ(icon->body, "RIFF....WEBP");
    EXPECT_EQ(icon->get_header_value("Content-Type"), "image/webp");
    EXPECT_EQ(get("/static/icons/missing.webp").status, 404);
    EXPECT_EQ(get("/static/../server.db").status, 404 /* or 400; never the file */);

    // The server serves project 36 here, so a request for another project is refused and does not
    // get an empty list.
    EXPECT_EQ(get("/api/lineup.php?project_id=99&language=ja&secret=abc").status, 400);
}

TEST_P(ServerLineupTest, APublicUrlIsTheBaseOfIconAddresses) {
    // The base has a path and a trailing slash. The expected address keeps the path and has one
    // slash before static, not two, and the server's own host and port do not appear in it.
    settings.publicUrl = "https://api.example/novel/";
    startServer();
    LineupEntry entry;
    entry.icon = "icons/one.webp";
    entry.store = "https://store.example/one";
    store().addLineup(entry);
    EXPECT_EQ(get("/api/lineup.php?project_id=36&language=en&secret=x").data()[0].at("icon"),
              "https://api.example/novel/static/icons/one.webp");
}

class ServerPageTest : public StoreFixture {
protected:
    // Fetches a page and returns its HTML. Error pages go through here too, with their status
    // passed in, so they must be HTML in UTF-8 like the others.
    std::string page(const std::string& target, int status = 200) {
        const Reply reply = get(target);
        EXPECT_EQ(reply.status, status) << target;
        EXPECT_EQ(reply.header("Content-Type"), "text/html; charset=utf-8") << target;
        return reply.body;
    }
};

TEST_P(ServerPageTest, CreditsAreShownInTheReadersLanguageAndEscaped) {
    startServer();
    // The name holds angle brackets, an ampersand and double quotes, each of which must come out
    // as an entity.
    store().addCredit({0, "en", "Story", "<b>Ann</b> & \"Bo\""});
    store().addCredit({0, "ja", "シナリオ", "アン"});

    const std::string english = page("/api/webview/credit.php?project_id=36&language=en&secret=k");
    EXPECT_NE(english.find("<html lang=\"en\">"), std::string::npos);
    EXPECT_NE(english.find("name=\"viewport\""), std::string::npos);
    EXPECT_NE(english.find("Credits"), std::string::npos);
    EXPECT_NE(english.find("&lt;b&gt;Ann&lt;/b&gt; &amp; &quot;Bo&quot;"), std::string::npos);
    EXPECT_EQ(english.find("<b>Ann"), std::string::npos);

    const std::string japanese = page("/api/webview/credit.php?project_id=36&language=ja&secret=k");
    EXPECT_NE(japanese.find("<html lang=\"ja\">"), std::string::npos);
    EXPECT_NE(japanese.find("クレジット"), std::string::npos);
    EXPECT_NE(japanese.find("アン"), std::string::npos);
    // The Japanese credits replace the English ones; they are not added to them.
    EXPECT_EQ(japanese.find("Ann"), std::string::npos);

    // A language without its own texts or credits falls back to English.
    const std::string korean = page("/api/webview/credit.php?project_id=36&language=ko&secret=k");
    // Korean has page texts of its own but no credits in the store, so the heading is Korean while
    // the names are the English ones. The two fall back separately.
    EXPECT_NE(korean.find("크레딧"), std::string::npos);
    EXPECT_NE(korean.find("Ann"), std::string::npos);
    EXPECT_NE(page("/api/webview/credit.php?language=xx").find("lang=\"en\""), std::string::npos);

    // The refusal for another project is still a page, and in the language asked for.
    EXPECT_NE(page("/api/webview/credit.php?project_id=7&language=ja", 404).find("エラー"), std::string::npos);
}

TEST_P(ServerPageTest, TheContactFormStoresMessagesAndEscapesWhatItShowsBack) {
    startServer();
    const std::string form = page("/api/webview/contact.php?project_id=36&language=ja&secret=fresh");
    EXPECT_NE(form.find("お問い合わせ"), std::string::npos);
    EXPECT_NE(form.find("<form method=\"post\" action=\"contact.php\""), std::string::npos);
    EXPECT_NE(form.find("name=\"message\""), std::string::npos);

    // Holds markup for the page and a quote with a statement for the database, so both escaping
    // and storing are put to the test by one message.
    const std::string message = "<img src=x onerror=alert(1)> '; DELETE FROM contacts; --";
    const Reply sent = post("/api/webview/contact.php",
                            {{"project_id", "36"}, {"language", "ja"}, {"email", "a@b.example"}, {"message", message}});
    EXPECT_EQ(sent.status, 200);
    EXPECT_NE(sent.body.find("メッセージを受け付けました"), std::string::npos);
    // The apostrophe is escaped as well, as &#39;, while the text is otherwise shown in full.
    EXPECT_NE(sent.body.find("&lt;img src=x onerror=alert(1)&gt; &#39;; DELETE FROM contacts; --"),
              std::string::npos);
    EXPECT_EQ(sent.body.find("<img"), std::string::npos);

    const Reply badEmail = post("/api/webview/contact.php",
                                {{"project_id", "36"}, {"language", "en"}, {"email", "nobody"}, {"message", "<hi>"}});
    EXPECT_EQ(badEmail.status, 400);
    EXPECT_NE(badEmail.body.find("does not look right"), std::string::npos);
    // The form comes back with the message inside its text area, escaped there too, so the reader
    // need not type it again.
    EXPECT_NE(badEmail.body.find(">&lt;hi&gt;</textarea>"), std::string::npos) << "the typed text is kept";

    // A message of nothing but spaces and a line break counts as empty.
    EXPECT_EQ(post("/api/webview/contact.php", {{"project_id", "36"}, {"message", "  \n"}}).status, 400);
    EXPECT_EQ(post("/api/webview/contact.php", {{"project_id", "36"}, {"message", std::string(801, 'x')}}).status,
              400);

    const auto stored = store().contactMessages(10);
    // Four messages were posted after the form was opened and three were refused, so one row shows
    // that a refusal stores nothing.
    ASSERT_EQ(stored.size(), 1u);
    // The store keeps the text exactly as typed; escaping happens when a page is written.
    EXPECT_EQ(stored[0].message, message);
    EXPECT_EQ(stored[0].email, "a@b.example");
    EXPECT_EQ(stored[0].language, "ja");
}

TEST_P(ServerPageTest, ContactMessagesAreLimitedPerHour) {
    settings.limits.contactMessagesPerHour = 2;
    startServer();
    // No email is sent, and the message is accepted without one.
    auto send = [&] { return post("/api/webview/contact.php", {{"project_id", "36"}, {"message", "hi"}}); };
    EXPECT_EQ(send().status, 200);
    EXPECT_EQ(send().status, 200);
    const Reply busy = send();
    EXPECT_EQ(busy.status, 429);
    // The third message is over the limit of two, but the page still gives the text back.
    EXPECT_NE(busy.body.find(">hi</textarea>"), std::string::npos);
    EXPECT_EQ(store().contactMessages(10).size(), 2u);
    // Moves the server's clock on by 3,600,000 milliseconds, one hour, so the test need not wait
    // for the limit to lift.
    advanceClock(3600 * 1000);
    EXPECT_EQ(send().status, 200);
}

// A TEST_P suite runs only once it is instantiated, so a new parameterised fixture needs a line of
// its own here.
EBRIN_ON_BOTH_STORES(ServerLineupTest);
EBRIN_ON_BOTH_STORES(ServerPageTest);

}  // namespace
}  // namespace ebrin::server::testing
