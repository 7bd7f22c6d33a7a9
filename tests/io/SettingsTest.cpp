/*
 * Exercises the stored settings, the point wallet and the secret key, which share one settings
 * store reached through singletons. A write is followed from the setter to the value read back, to
 * the database file as a second SQLite connection sees it, and to the notification posted under
 * the setting's key. Each test counts on starting with an empty store: the wallet test, for one,
 * begins at the default 900 points. Objects that arrive with notifications are kept alive by the
 * fixture until the test ends.
 */
#include <gtest/gtest.h>
#include <sqlite3.h>
#include <sys/stat.h>

#include <climits>
#include <functional>
#include <optional>
#include <string>
#include <vector>

#include "engine/core/NotificationCenter.h"
#include "engine/core/Value.h"
#include "engine/store/SettingsStore.h"
#include "engine/testing/EngineTest.h"
#include "io/ConfigCenter.h"
#include "io/Keychain.h"
#include "io/SettingsKeys.h"
#include "io/Watchdog.h"

namespace ebrin {
namespace {

class SettingsTest : public engine::testing::EngineTest {
 protected:
  // The value under key as another connection sees it: only committed
  // (flushed) writes are visible there.
  std::optional<std::string> committed(const std::string& key) {
    sqlite3* db = nullptr;
    const std::string path = engine::SettingsStore::getInstance()->getPath();
    // Read-only mode without the create flag makes a missing database an error instead of silently
    // creating an empty one.
    EXPECT_EQ(sqlite3_open_v2(path.c_str(), &db, SQLITE_OPEN_READONLY, nullptr), SQLITE_OK);
    sqlite3_stmt* select = nullptr;
    sqlite3_prepare_v2(db, "SELECT value FROM settings WHERE key = ?1", -1, &select, nullptr);
    sqlite3_bind_text(select, 1, key.c_str(), -1, SQLITE_TRANSIENT);
    std::optional<std::string> value;
    if (sqlite3_step(select) == SQLITE_ROW) {
      const auto* text = sqlite3_column_text(select, 0);
      // A NULL column becomes an empty string, so a row that exists still differs from the nullopt
      // returned for a missing key. The text is copied here because SQLite's pointer dies with the
      // statement.
      value = text != nullptr ? reinterpret_cast<const char*>(text) : "";
    }
    // The statement has to be finalized first: sqlite3_close refuses to close a connection that
    // still has one.
    sqlite3_finalize(select);
    sqlite3_close(db);
    return value;
  }

  // Records the notifications posted under name.
  std::vector<engine::Ref*>& observe(const std::string& name) {
    // References into a std::map stay valid when other names are added, so both the callback and
    // the caller can hold on to this vector.
    auto& seen = posted_[name];
    engine::NotificationCenter::getInstance()->addObserver(
        this, name, [&seen](engine::Ref* object) {
          // The poster may drop its reference as soon as the callback returns. Retaining the
          // object lets a test inspect it later; TearDown gives the reference back.
          object->retain();
          seen.push_back(object);
        });
    return seen;
  }

  void TearDown() override {
    for (auto& [name, objects] : posted_) {
      // Balances the one retain made for each recorded object, before the base class takes its own
      // state down.
      for (auto* object : objects) object->release();
    }
    EngineTest::TearDown();
  }

  // Notification name to the objects posted under it, in order of arrival, each holding one
  // reference.
  std::map<std::string, std::vector<engine::Ref*>> posted_;
};

TEST_F(SettingsTest, DefaultsOfAFreshInstall) {
  ConfigCenter* config = ConfigCenter::getInstance();
  // Nothing has been written yet, so these values are the fallbacks of the getters. The fractions
  // compare with == because 0.5 is exact in binary.
  EXPECT_EQ(config->getUsername(), "???");
  EXPECT_EQ(config->getTextSpeed(), 0.5f);
  EXPECT_EQ(config->getBGMVolume(), 0.5f);
  EXPECT_EQ(config->getVoiceVolume(), 0.5f);
  EXPECT_EQ(config->getEffectVolume(), 0.5f);
  EXPECT_TRUE(config->isParallaxEnabled());
  EXPECT_TRUE(config->isCommentEnabled());
  EXPECT_TRUE(config->isUniversalCommentEnabled());
  EXPECT_FALSE(config->isAlreadyLaunched());
  EXPECT_EQ(config->getUnixTime(), 0.0f);
  EXPECT_EQ(config->getNextPresent(), 1.0);
  EXPECT_EQ(config->getAutoSave(), "");
  EXPECT_EQ(config->getTimeline(), "");
  EXPECT_EQ(config->getAlbumGallery(), "");
  EXPECT_EQ(Watchdog::getInstance()->loadPoint(), 900);
  EXPECT_EQ(Keychain::getKeyForIdentifier(keys::kSecretKey), "");
}

// Each setter: stored with the key's type, flushed at once, and announced
// (with the value boxed in the matching type) only for keys with observers.
TEST_F(SettingsTest, SettersFollowTheChangeConvention) {
  ConfigCenter* c = ConfigCenter::getInstance();
  auto* store = engine::SettingsStore::getInstance();
  // The three helpers turn a boxed value into text, so one string comparison serves every type.
  // Floats pass through std::to_string on both sides: 0.75f gives "0.750000" in each.
  auto floatOf = [](engine::Ref* r) { return std::to_string(dynamic_cast<engine::Float*>(r)->getValue()); };
  auto boolOf = [](engine::Ref* r) { return std::string(dynamic_cast<engine::Bool*>(r)->getValue() ? "1" : "0"); };
  auto stringOf = [](engine::Ref* r) { return dynamic_cast<engine::String*>(r)->getValue(); };
  struct Case {
    const char* key;
    std::function<void()> set;
    std::function<bool()> readBack;  // with the key's own type
    std::function<std::string(engine::Ref*)> posted;  // empty: no notification
    std::string expected;
  };
  // Where 0 or false is stored, the read passes a different fallback (9.0f or true), so a missing
  // key can't pass for the stored value. 1700000000 is a multiple of 128, the spacing of floats of
  // that size, and survives as a float; 1700086400.5 needs a double to keep its half.
  const std::vector<Case> cases = {
      {keys::kUsernameKey, [&] { c->setUsername("Mio"); },
       [&] { return store->getStringForKey(keys::kUsernameKey) == "Mio"; }, stringOf, "Mio"},
      {keys::kTextSpeedKey, [&] { c->setTextSpeed(0.75f); },
       [&] { return store->getFloatForKey(keys::kTextSpeedKey) == 0.75f; }, floatOf, std::to_string(0.75f)},
      {keys::kBGMKey, [&] { c->setBGMVolume(0.25f); },
       [&] { return store->getFloatForKey(keys::kBGMKey) == 0.25f; }, floatOf, std::to_string(0.25f)},
      {keys::kVoiceKey, [&] { c->setVoiceVolume(1.0f); },
       [&] { return store->getFloatForKey(keys::kVoiceKey) == 1.0f; }, floatOf, std::to_string(1.0f)},
      {keys::kEffectKey, [&] { c->setEffectVolume(0.0f); },
       [&] { return store->getFloatForKey(keys::kEffectKey, 9.0f) == 0.0f; }, floatOf, std::to_string(0.0f)},
      {keys::kParallaxKey, [&] { c->setParallaxEnabled(false); },
       [&] { return !store->getBoolForKey(keys::kParallaxKey, true); }, boolOf, "0"},
      {keys::kCommentKey, [&] { c->setCommentEnabled(false); },
       [&] { return !store->getBoolForKey(keys::kCommentKey, true); }, nullptr, ""},
      {keys::kUniversalCommentKey, [&] { c->setUniversalCommentEnabled(false); },
       [&] { return !store->getBoolForKey(keys::kUniversalCommentKey, true); }, boolOf, "0"},
      {keys::kAlreadyLaunched, [&] { c->setAlreadyLaunched(true); },
       [&] { return store->getBoolForKey(keys::kAlreadyLaunched); }, nullptr, ""},
      {keys::kUnixKey, [&] { c->setUnixTime(1700000000.0f); },
       [&] { return store->getFloatForKey(keys::kUnixKey) == 1700000000.0f; }, floatOf,
       std::to_string(1700000000.0f)},
      {keys::kNextPresentKey, [&] { c->setNextPresent(1700086400.5); },
       [&] { return store->getDoubleForKey(keys::kNextPresentKey) == 1700086400.5; }, nullptr, ""},
      {keys::kAutoSave, [&] { c->setAutoSave("<NovelScene/>"); },
       [&] { return c->getAutoSave() == "<NovelScene/>"; }, nullptr, ""},
      {keys::kTimeline, [&] { c->setTimeline("<timeline/>"); },
       [&] { return c->getTimeline() == "<timeline/>"; }, nullptr, ""},
      {keys::kAlbumGallery, [&] { c->setAlbumGallery("<album/>"); },
       [&] { return c->getAlbumGallery() == "<album/>"; }, nullptr, ""},
  };
  for (const auto& k : cases) {
    // Observed even where no notification is expected, so that an unwanted one would show up in
    // the else branch below.
    auto& seen = observe(k.key);
    // The key must be absent beforehand, otherwise the check after the setter would prove nothing.
    // The optional is tested for presence, so a stored "0" counts as committed.
    EXPECT_FALSE(committed(k.key)) << k.key;
    k.set();
    EXPECT_TRUE(k.readBack()) << k.key;
    EXPECT_TRUE(committed(k.key)) << k.key << " was not flushed";
    if (k.posted) {
      // Fatal on a wrong count, because front() needs an element.
      ASSERT_EQ(seen.size(), 1u) << k.key;
      EXPECT_EQ(k.posted(seen.front()), k.expected) << k.key;
    } else {
      EXPECT_TRUE(seen.empty()) << k.key;
    }
  }
  EXPECT_EQ(c->getUsername(), "Mio");
  EXPECT_FALSE(c->isParallaxEnabled());
  EXPECT_EQ(c->getUnixTime(), 1700000000.0f);
}

// Keeps the (old, new) pair of each change in order, so that a test can compare the whole sequence
// at once.
class Listener : public Watchdog::PointListener {
 public:
  void onPointChanged(std::int32_t oldPoint, std::int32_t newPoint) override {
    changes.emplace_back(oldPoint, newPoint);
  }
  std::vector<std::pair<int, int>> changes;
};

TEST_F(SettingsTest, WalletNeverGoesBelowZero) {
  Watchdog* wallet = Watchdog::getInstance();
  Listener listener;
  ASSERT_TRUE(wallet->registerPointListener(listener));
  auto& posted = observe(keys::kPointKey);

  // 900 - 898 leaves 2, a small balance that the next withdrawal overshoots.
  EXPECT_EQ(wallet->addPoint(-898), 2);
  // Drops the messages of the first change, so the count below concerns the second one alone.
  logs().clear();
  // 2 - 3 would be -1 and is raised to 0. Return value, stored value, listener and notification
  // all carry the 0; the log message alone shows the -1.
  EXPECT_EQ(wallet->addPoint(-3), 0);
  EXPECT_EQ(wallet->loadPoint(), 0);
  EXPECT_EQ(committed(keys::kPointKey), "0");
  EXPECT_EQ(listener.changes, (std::vector<std::pair<int, int>>{{900, 2}, {2, 0}}));
  ASSERT_EQ(posted.size(), 2u);
  EXPECT_EQ(dynamic_cast<engine::Integer*>(posted.back())->getValue(), 0);
  EXPECT_EQ(logs().count("change point to -1"), 1u);

  // From 0 this reaches INT_MAX exactly, and one more point leaves the balance there, so the sum
  // is limited at the top as well as at the bottom.
  EXPECT_EQ(wallet->addPoint(INT_MAX), INT_MAX);  // no wrap-around
  EXPECT_EQ(wallet->addPoint(1), INT_MAX);
  // The listener is a local object registered by reference with a singleton, so it has to leave
  // before the test returns.
  EXPECT_TRUE(wallet->unregisterPointListener(listener));
}

TEST_F(SettingsTest, ListenersAreHeldOnceAndMayLeaveWhileTold) {
  Watchdog* wallet = Watchdog::getInstance();
  Listener a;
  // Removes itself and the other listener from inside the callback, so the wallet must cope with
  // its set of listeners shrinking while it notifies them.
  struct Leaving : Watchdog::PointListener {
    Watchdog* wallet;
    Listener* other;
    int calls = 0;
    void onPointChanged(std::int32_t, std::int32_t) override {
      ++calls;
      wallet->unregisterPointListener(*this);
      wallet->unregisterPointListener(*other);
    }
  } leaving;
  leaving.wallet = wallet;
  leaving.other = &a;
  EXPECT_TRUE(wallet->registerPointListener(a));
  // A second registration of the same listener is refused and reported with false.
  EXPECT_FALSE(wallet->registerPointListener(a));
  EXPECT_TRUE(wallet->registerPointListener(leaving));
  wallet->addPoint(10);
  EXPECT_EQ(leaving.calls, 1);
  // a is told only if it comes before the leaving listener in address order.
  EXPECT_EQ(a.changes.size(), (&a < static_cast<void*>(&leaving)) ? 1u : 0u);
  // Both listeners are gone by now: the call count stays at 1, and unregistering an absent
  // listener returns false.
  wallet->addPoint(10);
  EXPECT_EQ(leaving.calls, 1);
  EXPECT_FALSE(wallet->unregisterPointListener(a));
}

TEST_F(SettingsTest, SecretIsMadeOnceStoredPrivatelyAndNeverLogged) {
  initSecret();
  const std::string key = Keychain::getKeyForIdentifier(keys::kSecretKey);
  ASSERT_EQ(key.size(), 32u);
  EXPECT_EQ(committed(keys::kSecretKey), key);
  EXPECT_EQ(logs().count("create new key.."), 1u);

  initSecret();  // a second start keeps the key and asks the platform for nothing
  EXPECT_EQ(Keychain::getKeyForIdentifier(keys::kSecretKey), key);
  EXPECT_EQ(logs().count("create new key.."), 1u);

  // Produces log output from a setting and a point change, so the search for the key covers more
  // than the messages about its creation.
  ConfigCenter::getInstance()->setUsername("Mio");
  Watchdog::getInstance()->addPoint(5);
  for (const std::string& line : logs().texts()) {
    EXPECT_EQ(line.find(key), std::string::npos) << line;
  }

  const std::string path = engine::SettingsStore::getInstance()->getPath();
  // In write-ahead mode SQLite keeps recent writes in the "-wal" file and an index in "-shm", so
  // these need the same permissions as the database. They may not exist, hence the check of stat's
  // result.
  for (const std::string& file : {path, path + "-wal", path + "-shm"}) {
    struct stat st {};
    if (::stat(file.c_str(), &st) == 0) {
      // The mask 077 selects the group and other bits: mode 0600 gives 0, while 0644 would leave
      // 044 and fail.
      EXPECT_EQ(st.st_mode & 077, 0u) << file << " is readable by others";
    }
  }
  const std::string folder = path.substr(0, path.rfind('/'));
  struct stat st {};
  // The folder must exist because the database lies in it, so a failing stat ends the test here.
  ASSERT_EQ(::stat(folder.c_str(), &st), 0);
  EXPECT_EQ(st.st_mode & 077, 0u) << folder;
}

TEST_F(SettingsTest, CreatedKeysDiffer) {
  // Catches a generator that returns a constant or restarts from the same seed on every call.
  EXPECT_NE(Keychain::createKey(), Keychain::createKey());
}

}  // namespace
}  // namespace ebrin
