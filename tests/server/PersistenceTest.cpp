/*
 * Checks what a server finds in its database when it starts: data from an earlier run, nothing
 * yet, another project's data, or a file that is not a database. Tests start a server, change
 * something through requests or store(), then start again on the same folder and compare. Seeding
 * is covered both through a full start and by calling parseSeed directly. The last part does the
 * same with EmbeddedServer, which takes its settings as Options and returns its address from
 * start.
 */
#include "ServerFixture.h"

#include "server/EmbeddedServer.h"
#include "server/SqliteDatabase.h"
#include "server/Seed.h"

#include <fstream>
#include <set>

namespace ebrin::server::testing {
namespace {

class ServerPersistenceTest : public StoreFixture {
protected:
    // Each call overwrites the same seed.json, so a test can replace a bad seed with a good one.
    // The stream is a temporary and has closed the file before the path is returned.
    std::filesystem::path writeSeed(const std::string& json) {
        const auto file = dir() / "seed.json";
        std::ofstream(file) << json;
        return file;
    }
};

TEST_P(ServerPersistenceTest, DataSurvivesARestart) {
    startServer();
    const std::string secret = reader("reader");
    ASSERT_TRUE(name(secret, "Mio").ok());
    const std::string id = say(secret, "kept").data().at("id");
    ASSERT_TRUE(abuse(secret, id).ok());
    store().addPresent(10, "");
    // This start hands out the present, which is why the list must be empty when the same reader
    // starts again after the restart.
    ASSERT_EQ(start(secret).data().at("presents").size(), 1u);

    restartServer();
    const Reply again = start(secret);
    // The same secret must lead to the same reader after the restart, so the key used for hashing
    // it has to be stored with the data and not made anew.
    EXPECT_EQ(again.data().at("personal").at("first"), true) << "the hash key survived too";
    EXPECT_EQ(again.data().at("personal").at("name"), "Mio");
    EXPECT_TRUE(again.data().at("presents").empty());
    ASSERT_EQ(comments(1).data().size(), 1u);
    EXPECT_EQ(comments(1).data()[0].at("id"), id);
    // Reporting the same comment again succeeds, yet the store still holds one report: repeats by
    // one reader do not add up, even across a restart.
    EXPECT_TRUE(abuse(secret, id).ok());
    EXPECT_EQ(store().reports(std::nullopt).size(), 1u) << "the earlier report still counts";
}

TEST_P(ServerPersistenceTest, TheSampleSeedFillsANewDatabaseOnce) {
    settings.seedFile = EBRIN_PACKAGE_DIR "/seed.json";
    startServer();
    const Reply listed = comments(1);
    ASSERT_TRUE(listed.ok());
    // Pairs of scenario line and language, gathered in a set so the order of the comments and
    // several on one line make no difference to the checks below.
    std::set<std::pair<std::string, std::string>> lines;
    for (const json& comment : listed.data()) {
        lines.insert({comment.at("scenario_id").get<std::string>(), comment.at("language").get<std::string>()});
    }
    for (const char* line : {"2", "3", "4"}) {
        EXPECT_EQ(lines.count({line, "0"}), 1u) << "English comment on line " << line;
        EXPECT_EQ(lines.count({line, "2"}), 1u) << "Japanese comment on line " << line;
    }
    const json presents = start("reader").data().at("presents");
    ASSERT_FALSE(presents.empty());
    EXPECT_EQ(presents[0].at("id"), 2);
    const Reply lineup = get("/api/lineup.php?project_id=36&language=en&secret=x");
    ASSERT_GE(lineup.data().size(), 1u);
    // The seed names its icon relative to the static folder, and the reply turns that into a full
    // address.
    EXPECT_EQ(lineup.data()[0].at("icon"), baseUrl() + "/static/lineup_1.webp");
    EXPECT_NE(get("/api/webview/credit.php?language=ja").body.find("シナリオ"), std::string::npos);

    const std::size_t seeded = listed.data().size();
    // The seed file is still set during this restart, so seeding a second time would show as a
    // larger number of comments.
    restartServer();
    EXPECT_EQ(comments(1).data().size(), seeded) << "a database that exists is not seeded again";
}

TEST_P(ServerPersistenceTest, ABadSeedLeavesNoHalfMadeDatabase) {
    // The present is valid and the lineup entry is not, so the error comes from a seed that is
    // partly usable.
    settings.seedFile = writeSeed(R"({"presents": [{"point": 5}], "lineup": [{"icon": "a.webp"}]})");
    try {
        startServer();
        FAIL() << "a lineup entry without a store address was accepted";
    } catch (const std::runtime_error& e) {
        // The error must name the exact place, counted from zero, so that whoever wrote the seed
        // can find it.
        EXPECT_NE(std::string(e.what()).find("lineup[0].store is missing"), std::string::npos) << e.what();
    }
    // Only a new database is seeded. Had the failed start left one behind, this seed would be
    // skipped and the present missing; had it kept the first present, there would be two.
    settings.seedFile = writeSeed(R"({"presents": [{"point": 5}]})");
    startServer();
    const json presents = start("reader").data().at("presents");
    ASSERT_EQ(presents.size(), 1u) << "the database was made afresh, with the seed";
    EXPECT_EQ(presents[0].at("point"), 5);
}

// Each case pairs a faulty seed with the text its error must contain. Paths are built from member
// names and indexes, as in credits.en[0].role for the first English credit.
TEST(ServerSeedTest, SeedErrorsNameTheMember) {
    const std::vector<std::pair<std::string, std::string>> cases{
        {"[]", "must be a JSON object"},
        {"{", "not valid JSON"},
        {R"({"comments": {}})", "comments must be an array"},
        {R"({"comments": [{"chapter": "1", "scenario_id": 2, "language": "0", "body": "x"}]})",
         "comments[0].chapter must be a whole number"},
        {R"({"presents": [{"note": "no point"}]})", "presents[0].point is missing"},
        {R"({"credits": {"en": [{"role": 1, "names": "x"}]}})", "credits.en[0].role must be a string"},
    };
    for (const auto& [json, message] : cases) {
        try {
            parseSeed(json, "seed");
            // Reports a seed that was wrongly accepted and goes on, so one run shows every failing
            // case.
            ADD_FAILURE() << json;
        } catch (const std::runtime_error& e) {
            EXPECT_NE(std::string(e.what()).find(message), std::string::npos) << e.what();
        }
    }
}

TEST_P(ServerPersistenceTest, ADatabaseServesOneProject) {
    startServer();
    // The first start created the database for project 36. It is stopped so that the next start
    // opens that same database under another project.
    stopServer();
    settings.projectId = "37";
    try {
        startServer();
        FAIL() << "opened another project's database";
    } catch (const std::runtime_error& e) {
        EXPECT_NE(std::string(e.what()).find("belongs to project 36, not 37"), std::string::npos) << e.what();
    }
}

class ServerEmbeddedTest : public ServerFixture {};

TEST_F(ServerEmbeddedTest, TheEmbeddedServerAnswersOnAnEphemeralLoopbackPort) {
    std::filesystem::create_directories(dir() / "lineup");
    std::ofstream(dir() / "lineup" / "lineup_1.webp") << "icon";
    EmbeddedServer embedded;
    EmbeddedServer::Options options;
    // Neither data nor nested exists yet, so the start must create the folders on the way to the
    // file.
    options.database = dir() / "data" / "nested" / "server.db";
    options.staticDir = dir() / "lineup";
    options.seedFile = EBRIN_PACKAGE_DIR "/seed.json";
    const std::string url = embedded.start(options);
    // Searching backwards from position 0 can match only at the very start, so this is a test for
    // the prefix. The port after it is chosen at start and not known beforehand.
    EXPECT_EQ(url.rfind("http://127.0.0.1:", 0), 0u) << url;
    EXPECT_EQ(embedded.baseUrl(), url);
    {
        // The client lives only in this block, so it is gone before the server is stopped.
        httplib::Client client(url);
        const auto lineup = client.Get("/api/lineup.php?project_id=36&language=en&secret=k");
        ASSERT_TRUE(lineup);
        const std::string icon = json::parse(lineup->body).at("data")[0].at("icon");
        // The icon address begins with the server's own URL; cutting off that many characters
        // leaves the path for the client to ask for.
        const auto iconBytes = client.Get(icon.substr(url.size()).c_str());
        ASSERT_TRUE(iconBytes);
        EXPECT_EQ(iconBytes->body, "icon");
    }
    embedded.stop();
    // A second stop must do nothing, and after it the base URL is empty.
    embedded.stop();
    EXPECT_EQ(embedded.baseUrl(), "");
    EXPECT_FALSE(httplib::Client(url).Get("/api/lineup.php")) << "nothing listens after stop";

    EmbeddedServer first;
    const std::string firstUrl = first.start(options);
    EmbeddedServer second;
    EmbeddedServer::Options taken = options;
    // The second server gets a database of its own, so the port is the only thing the two compete
    // for.
    taken.database = dir() / "other.db";
    taken.port = std::stoi(firstUrl.substr(firstUrl.rfind(':') + 1));
    EXPECT_THROW(second.start(taken), std::runtime_error) << "the port is in use";
}

// A reader's data folder with a file that is no database, or a broken one,
// where the embedded server's database was: the server moves it aside and
// starts on a fresh one, seeded; a server on its own refuses it for its
// operator to look at.
TEST_F(ServerEmbeddedTest, ABrokenDatabaseIsMovedAsideAndAFreshSeededOneTakesItsPlace) {
    const std::filesystem::path file = dir() / "server.db";
    const std::string garbage = "not a database at all\n" + std::string(5000, 'x');
    std::ofstream(file, std::ios::binary) << garbage;

    Settings standalone;
    standalone.database = file;
    // Constructing the server is enough to raise the error. The file has to stay where it is,
    // because the embedded server below must find the same content.
    EXPECT_THROW(ApiServer{standalone}, BrokenDatabase);

    std::vector<std::string> warnings;
    EmbeddedServer embedded;
    EmbeddedServer::Options options;
    options.database = file;
    options.seedFile = EBRIN_PACKAGE_DIR "/seed.json";
    // Collects the warnings, so the test can check both that there is exactly one and what it
    // says.
    options.warn = [&warnings](const std::string& line) { warnings.push_back(line); };
    const std::string url = embedded.start(options);
    ASSERT_EQ(warnings.size(), 1u);
    EXPECT_NE(warnings[0].find("server.db is unusable: file is not a database; moved it to "), std::string::npos)
        << warnings[0];
    // Cuts the new path out of the warning, between "moved it to " and " and started". The 12 is
    // the length of the first phrase, added to find where the path begins and subtracted to get
    // its length.
    const std::string aside = warnings[0].substr(warnings[0].find("moved it to ") + 12,
                                                 warnings[0].find(" and started") - warnings[0].find("moved it to ") - 12);
    std::ifstream kept(aside, std::ios::binary);
    // The file set aside must match the original byte for byte, so nothing of the reader's data is
    // lost by the move.
    EXPECT_EQ(std::string((std::istreambuf_iterator<char>(kept)), std::istreambuf_iterator<char>()), garbage);

    // The fresh database has the seed's lineup.
    httplib::Client client(url);
    const auto lineup = client.Get("/api/lineup.php?project_id=36&language=en&secret=k");
    ASSERT_TRUE(lineup);
    EXPECT_FALSE(json::parse(lineup->body).at("data").empty());
    embedded.stop();

    // Started again, it opens that one without a word.
    warnings.clear();
    EmbeddedServer again;
    // The options are unchanged, so this start meets the fresh database at the same path and has
    // nothing to warn about.
    again.start(options);
    EXPECT_TRUE(warnings.empty());
}

// Runs the persistence tests on both stores. The seed and embedded server suites are plain tests
// and need no such line.
EBRIN_ON_BOTH_STORES(ServerPersistenceTest);

}  // namespace
}  // namespace ebrin::server::testing
