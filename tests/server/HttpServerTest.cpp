// The HTTP layer as a hostile or careless client meets it: framing it
// refuses, ranges it merges, idle and trickling connections that hold no
// request thread, and the connection cap per address.
#include "RawConnection.h"
#include "ServerFixture.h"

#include "server/RequestParser.h"
#include "server/StaticFiles.h"

#include <atomic>
#include <fstream>
#include <thread>

namespace ebrin::server::testing {
namespace {

// The tests built on this fixture set their settings first, call startServer, then write raw bytes
// through RawConnection, so they can send requests a well-behaved HTTP client would not produce.
class ServerHttpLayerTest : public ServerFixture {
protected:
    int port() const { return std::stoi(baseUrl().substr(baseUrl().rfind(':') + 1)); }

    // One request on a fresh connection; the whole answer.
    std::string exchange(const std::string& request) {
        RawConnection connection(port());
        // This is EXPECT rather than ASSERT because a fatal assertion needs a function that
        // returns void.
        EXPECT_TRUE(connection.connected());
        connection.send(request);
        // The blank line after the headers is the marker waited for, and the status line that
        // statusOf needs comes before it.
        return connection.receive("\r\n\r\n");
    }

    // The text may stand anywhere within a log line, so whatever surrounds it does not matter to
    // the caller.
    bool logSays(const std::string& text) {
        for (const std::string& line : logSnapshot()) {
            if (line.find(text) != std::string::npos) {
                return true;
            }
        }
        return false;
    }
};

// Builds a chunked body that decodes to exactly the given number of bytes. The form fields in
// front take 28 of them and padding fills the rest, so bytes must be at least 28 or the unsigned
// subtraction wraps. 4000 gives four chunks of 1000; 12 * 1024 gives twelve of 1000 and one of
// 288.
std::string chunked(std::size_t bytes) {
    std::string body = "chapter=1&project_id=36&pad=" + std::string(bytes - 28, 'x');
    std::string out;
    for (std::size_t at = 0; at < body.size(); at += 1000) {
        const std::string part = body.substr(at, 1000);
        char size[16];
        // Chunk sizes are written in hexadecimal: 1000 becomes 3e8, and a last piece of 288
        // becomes 120.
        std::snprintf(size, sizeof size, "%zx", part.size());
        out += std::string(size) + "\r\n" + part + "\r\n";
    }
    // The chunk of size zero ends the body, and the empty line after it ends the empty trailer
    // section.
    return out + "0\r\n\r\n";
}

TEST_F(ServerHttpLayerTest, FramingThatCouldBeReadTwoWaysIsRefused) {
    startServer();
    const std::string post = "POST /api/comment.php HTTP/1.1\r\nHost: x\r\n";
    // This form is 23 bytes long, which is the 23 in the Content-Length headers below and the
    // hexadecimal 17 in the chunk sizes.
    const std::string form = "chapter=1&project_id=36";
    // A repeated Content-Length passes when both values agree (23 and 23) and is refused when they
    // differ (23 and 5). A length together with chunked coding is refused even though the chunks
    // themselves are well formed. The size fffffffff must be refused from its size line alone,
    // since no data follows it. Bodies of 4000 bytes pass and bodies of 9000 do not, whichever way
    // they are framed.
    const std::vector<std::pair<std::string, int>> cases{
        {post + "Content-Length: 23\r\n\r\n" + form, 200},
        {post + "Content-Length: 23\r\nContent-Length: 23\r\n\r\n" + form, 200},
        {post + "Content-Length: 23\r\nContent-Length: 5\r\n\r\n" + form, 400},
        {post + "Content-Length: 23, 5\r\n\r\n" + form, 400},
        {post + "Content-Length: +23\r\n\r\n" + form, 400},
        {post + "Content-Length: 23\r\nTransfer-Encoding: chunked\r\n\r\n17\r\n" + form + "\r\n0\r\n\r\n", 400},
        {post + "Transfer-Encoding: gzip, chunked\r\n\r\n", 501},
        {post + "Transfer-Encoding: chunked\r\n\r\n17\r\n" + form + "\r\n0\r\n\r\n", 200},
        {post + "Transfer-Encoding: chunked\r\n\r\n" + chunked(4000), 200},
        {post + "Transfer-Encoding: chunked\r\n\r\n" + chunked(12 * 1024), 413},
        {post + "Transfer-Encoding: chunked\r\n\r\nfffffffff\r\n", 413},
        {post + "Content-Length: 9000\r\n\r\n" + std::string(9000, 'x'), 413},
        {post + "X-Folded: a\r\n b\r\nContent-Length: 23\r\n\r\n" + form, 400},
        {post + "Bad Header: a\r\nContent-Length: 23\r\n\r\n" + form, 400},
        {post + "X-Big: " + std::string(17 * 1024, 'a') + "\r\n\r\n", 431},
        {"GET /" + std::string(9000, 'a') + " HTTP/1.1\r\n\r\n", 414},
        {"GET /api/lineup.php HTTP/2.0\r\n\r\n", 505},
        {"GET  /api/lineup.php HTTP/1.1\r\n\r\n", 400},
        {"GET http://elsewhere/ HTTP/1.1\r\n\r\n", 400},
        {post + "Expect: something\r\nContent-Length: 23\r\n\r\n" + form, 417},
    };
    for (const auto& [request, status] : cases) {
        // Each case gets its own connection, so one that the server closed after a refusal cannot
        // disturb the next case.
        const std::string reply = exchange(request);
        // Some requests are many kilobytes long, so a failure prints only the first 200 characters
        // of request and reply.
        EXPECT_EQ(statusOf(reply), status) << request.substr(0, 200) << "\n→ " << reply.substr(0, 200);
    }
    // A refusal of framing ends the connection; the server goes on.
    EXPECT_TRUE(comments(1).ok());
}

TEST_F(ServerHttpLayerTest, AClientThatAsksToContinueGetsItsAnswer) {
    startServer();
    RawConnection connection(port());
    // Only the headers go out here. A server that waited for the 23 body bytes before saying
    // anything would leave both sides waiting for each other.
    connection.send("POST /api/comment.php HTTP/1.1\r\nHost: x\r\nExpect: 100-continue\r\nContent-Length: 23\r\n\r\n");
    EXPECT_EQ(statusOf(connection.receive("\r\n\r\n")), 100);
    connection.send("chapter=1&project_id=36");
    // The final answer comes on the same connection after the interim 100. Its JSON ends with a
    // brace, which serves as the marker.
    EXPECT_NE(connection.receive("}").find("\"result\":true"), std::string::npos);
}

// Calls chooseRange directly for a file of 100 bytes, so valid positions run from 0 to 99 and no
// server is needed.
TEST(ServerRangeTest, OverlappingRangesAreMergedAndNoByteIsSentTwice) {
    using Kind = RangeRequest::Kind;
    struct Case {
        std::string header;
        Kind kind;
        // Both ends are inclusive, and they are compared only when the kind is Part; the zeros in
        // the other cases are fillers.
        std::size_t first, last;
    };
    std::string fifteen = "bytes=0-99";
    // Adds 0-51 up to 0-64, fourteen ranges that all lie inside 0-99. With the first that makes
    // fifteen, few enough to be merged, and the result covers the whole file, so Whole is expected
    // and not a Part.
    for (int i = 1; i < 15; ++i) {
        fifteen += ",0-" + std::to_string(50 + i);
    }
    // Would merge into one part, but there are more than 16.
    std::string seventeen = "bytes=0-1";
    for (int i = 1; i < 17; ++i) {
        seventeen += ",0-1";
    }
    // Ranges that overlap or merely touch become one, in whatever order they come: 10-19 and 0-9
    // give 0-19. An end past the file is cut to 99, and -10 means the last ten bytes. Two ranges
    // with a gap between them get the whole file, as do a backwards range and an unknown unit.
    // Only a range that starts beyond the last byte is unsatisfiable.
    const std::vector<Case> cases{
        {"bytes=0-9", Kind::Part, 0, 9},
        {"bytes=0-9,5-14", Kind::Part, 0, 14},
        {"bytes=10-19,0-9", Kind::Part, 0, 19},
        {"bytes=-10", Kind::Part, 90, 99},
        {"bytes=90-", Kind::Part, 90, 99},
        {"bytes=95-200", Kind::Part, 95, 99},
        {fifteen, Kind::Whole, 0, 0},
        {"bytes=0-9,50-59", Kind::Whole, 0, 0},
        {seventeen, Kind::Whole, 0, 0},
        {"bytes=100-200", Kind::Unsatisfiable, 0, 0},
        {"bytes=9-3", Kind::Whole, 0, 0},
        {"lines=1-2", Kind::Whole, 0, 0},
    };
    for (const Case& c : cases) {
        const RangeRequest chosen = chooseRange(c.header, 100);
        EXPECT_EQ(chosen.kind, c.kind) << c.header;
        if (c.kind == Kind::Part) {
            EXPECT_EQ(chosen.part.first, c.first) << c.header;
            EXPECT_EQ(chosen.part.last, c.last) << c.header;
        }
    }
}

TEST_F(ServerHttpLayerTest, AStaticFileIsSentOnceWhateverRangesAreAsked) {
    std::filesystem::create_directories(dir() / "static");
    std::string bytes;
    for (int i = 0; i < 100; ++i) {
        bytes += static_cast<char>('a' + i % 26);
    }
    // The temporary stream closes at the end of this statement, so the file is complete on disk
    // before the server starts.
    std::ofstream(dir() / "static" / "icon.webp", std::ios::binary) << bytes;
    settings.staticDir = dir() / "static";
    startServer();
    auto ranged = [&](const std::string& range) {
        return toReply(client().Get("/static/icon.webp", {{"Range", range}}));
    };
    // The two ranges share bytes 5 to 9. Merged they are bytes 0 to 14, so the body is 15 bytes
    // long and not 20.
    const Reply part = ranged("bytes=0-9,5-14");
    EXPECT_EQ(part.status, 206);
    EXPECT_EQ(part.header("Content-Range"), "bytes 0-14/100");
    EXPECT_EQ(part.body, bytes.substr(0, 15));
    std::string many = "bytes=0-99";
    // Fifteen copies of the full range would be 1500 bytes if each were sent; the reply must be a
    // plain 200 with the 100 bytes once.
    for (int i = 0; i < 14; ++i) {
        many += ",0-99";
    }
    const Reply whole = ranged(many);
    EXPECT_EQ(whole.status, 200);
    EXPECT_EQ(whole.body, bytes);
    const Reply past = ranged("bytes=500-");
    EXPECT_EQ(past.status, 416);
    // A 416 carries the size of the file after the star, so the client can ask again within it.
    EXPECT_EQ(past.header("Content-Range"), "bytes */100");
}

TEST_F(ServerHttpLayerTest, IdleAndTricklingClientsHoldNoRequestThread) {
    // Two request threads face 220 open connections. The long timeouts keep the server from
    // closing any of them during the test, and the cap of 1000 leaves room for them all from one
    // address.
    settings.threads = 2;
    settings.keepAliveTimeoutSeconds = 300;
    settings.requestTimeoutSeconds = 300;
    settings.maxConnectionsPerClient = 1000;
    startServer();

    // 200 kept-alive connections, each answered once and left idle.
    std::vector<std::unique_ptr<RawConnection>> idle;
    const std::string fetch = "POST /api/comment.php HTTP/1.1\r\nHost: x\r\nContent-Length: 23\r\n\r\nchapter=1&project_id=36";
    for (int i = 0; i < 200; ++i) {
        idle.push_back(std::make_unique<RawConnection>(port()));
        ASSERT_TRUE(idle.back()->send(fetch));
        ASSERT_EQ(statusOf(idle.back()->receive("}")), 200) << i;
    }
    // 20 clients that send their request a byte a second, and never finish it.
    std::vector<std::unique_ptr<RawConnection>> slow;
    for (int i = 0; i < 20; ++i) {
        slow.push_back(std::make_unique<RawConnection>(port()));
        ASSERT_TRUE(slow.back()->connected());
    }
    // Written by the test and read by the trickling thread, hence atomic.
    std::atomic<bool> trickling{true};
    std::thread trickle([&] {
        // The head has no blank line at its end, so even if every byte were sent the request would
        // still be incomplete.
        const std::string head = "POST /api/comment.php HTTP/1.1\r\nHost: x\r\nX-Padding: " + std::string(4096, 'p');
        for (std::size_t at = 0; trickling && at < head.size(); ++at) {
            for (auto& connection : slow) {
                connection->send(head.substr(at, 1));
            }
            // The second is slept in ten short steps, so that after the flag is cleared the join
            // below waits about a tenth of a second at most.
            for (int i = 0; i < 10 && trickling; ++i) {
                std::this_thread::sleep_for(std::chrono::milliseconds(100));
            }
        }
    });

    // A normal client is answered while all of them are still held open,
    // although they outnumber the request threads a hundredfold.
    httplib::Client normal(baseUrl());
    const auto answer = normal.Post("/api/comment.php", "chapter=1&project_id=36", "application/x-www-form-urlencoded");
    ASSERT_TRUE(answer);
    EXPECT_EQ(answer->status, 200);
    // Nothing to read means neither an answer nor a close has arrived. This is checked before the
    // trickling stops, while the load is still there.
    for (const auto& connection : slow) {
        EXPECT_FALSE(connection->readable()) << "a trickling client was answered or dropped";
    }
    for (const auto& connection : idle) {
        EXPECT_FALSE(connection->readable()) << "an idle client was dropped";
    }
    // The thread uses slow and the flag by reference, so it must be joined before they go out of
    // scope.
    trickling = false;
    trickle.join();
    EXPECT_TRUE(idle.front()->send(fetch)) << "an idle connection is still good";
    EXPECT_EQ(statusOf(idle.front()->receive("}")), 200);
}

TEST_F(ServerHttpLayerTest, ARequestThatDoesNotArriveInTimeIsClosedAndLogged) {
    settings.requestTimeoutSeconds = 1;
    startServer();
    RawConnection slow(port());
    // The blank line that would end the headers is left out, so the request stays incomplete until
    // the one second is over.
    slow.send("POST /api/comment.php HTTP/1.1\r\nHost: x\r\n");
    EXPECT_EQ(statusOf(slow.receive("\r\n\r\n")), 408);
    EXPECT_TRUE(logSays("shedding load: closed a connection whose request did not arrive in time"));
}

TEST_F(ServerHttpLayerTest, OneAddressMayHoldOnlySoManyConnections) {
    settings.maxConnectionsPerClient = 3;
    settings.keepAliveTimeoutSeconds = 300;
    startServer();
    std::vector<std::unique_ptr<RawConnection>> held;
    for (int i = 0; i < 3; ++i) {
        held.push_back(std::make_unique<RawConnection>(port()));
    }
    // The server counts a connection once it has accepted it: an answer on each shows that.
    for (auto& connection : held) {
        // The path is unknown, but a 404 leaves the connection open, so all three stay held and
        // count towards the cap.
        connection->send("GET /api/none HTTP/1.1\r\nHost: x\r\n\r\n");
        EXPECT_EQ(statusOf(connection->receive("}")), 404);
    }
    // The fourth sends nothing: the refusal comes on connecting, not in answer to a request.
    RawConnection fourth(port());
    const std::string refused = fourth.receive("}");
    EXPECT_EQ(statusOf(refused), 429) << refused;
    EXPECT_NE(refused.find("Retry-After: "), std::string::npos);
    EXPECT_TRUE(logSays("shedding load: refused a connection with 429"));

    // The same machine connects from a second loopback address while the first is still at its
    // cap, which shows that the count is kept per address.
    RawConnection other(port(), "127.0.0.2");
    ASSERT_TRUE(other.connected());
    other.send("POST /api/comment.php HTTP/1.1\r\nHost: x\r\nContent-Length: 23\r\n\r\nchapter=1&project_id=36");
    EXPECT_EQ(statusOf(other.receive("}")), 200) << "another address is served";
    // Destroying one of the three brings the address down to two, so the ordinary client behind
    // comments has a place again.
    held.pop_back();
    EXPECT_TRUE(comments(1).ok()) << "a closed connection makes room again";
}

TEST_F(ServerHttpLayerTest, StoppingClosesConnectionsThatDoNotFinish) {
    settings.stopGraceSeconds = 1;
    // With a request timeout this long, the close that follows can only come from stop and its
    // grace of one second.
    settings.requestTimeoutSeconds = 300;
    startServer();
    std::vector<std::unique_ptr<RawConnection>> slow;
    for (int i = 0; i < 3; ++i) {
        slow.push_back(std::make_unique<RawConnection>(port()));
        // Announces 100 body bytes and sends 5, so each request is under way but can never
        // complete.
        slow.back()->send("POST /api/say.php HTTP/1.1\r\nHost: x\r\nContent-Length: 100\r\n\r\nbody=");
    }
    RawConnection idle(port());
    server().stop();
    for (auto& connection : slow) {
        // The marker is a text that never comes, so receive can only end with the connection, and
        // the empty result shows that not a byte was sent before the close.
        EXPECT_EQ(connection->receive("never sent"), "") << "closed without an answer";
        EXPECT_TRUE(connection->closedByPeer());
    }
    EXPECT_EQ(idle.receive("never sent"), "");
    EXPECT_TRUE(idle.closedByPeer());
}

}  // namespace
}  // namespace ebrin::server::testing
