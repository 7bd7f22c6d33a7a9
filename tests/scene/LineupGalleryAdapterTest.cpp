// The lineup gallery against a loopback API server: the request and its
// encoded query, icons with their badges and store pages, icons that are
// not pictures, the footer of the front title from the start, bad answers,
// a server that does not answer, and answers that come after the gallery
// closed.
#include "scene/CommonUI/LineupGalleryAdapter.h"

#include <gtest/gtest.h>
#include <httplib.h>
#include <netinet/in.h>
#include <sys/socket.h>
#include <unistd.h>

#include <cmath>
#include <condition_variable>
#include <fstream>
#include <mutex>
#include <sstream>
#include <string>
#include <thread>
#include <vector>

#include "engine/net/HttpClient.h"
#include "engine/render/Label.h"
#include "engine/render/Sprite.h"
#include "io/BuildSettings.h"
#include "io/Keychain.h"
#include "io/SettingsKeys.h"
#include "platform/desktop/DesktopPlatform.h"
#include "scene/ScenePackage.h"
#include "support/LoopbackServer.h"
#include "view/GalleryHolder.h"
#include "view/TapButton.h"

namespace ebrin {
namespace {

using engine::Vec2;
using Adapter = GalleryAdapter<LineupItem>;

// Read in binary so that the picture's bytes arrive unchanged. A file that cannot be opened gives
// an empty string, not an error.
std::string fixtureBytes(const std::string& path) {
  std::ifstream in(std::string(EBRIN_TEST_FIXTURES) + "/scene/common/" + path, std::ios::binary);
  std::stringstream bytes;
  bytes << in.rdbuf();
  return bytes.str();
}

// Counts the closings reported to the adapter's owner, and otherwise leaves the adapter as it is.
class Shop : public LineupAdapter {
 public:
  void onLineupClose() override { ++closes; }
  int closes = 0;
};

// The server answers on threads of its own while the test steps frames. `lineup`, `targets` and
// `iconsHeld` are used from both sides and are touched under `mutex`; the gallery and the scene
// belong to the test's thread.
class LineupGalleryAdapterTest : public testing::ScenePackageTest {
 protected:
  void SetUp() override {
    ScenePackageTest::SetUp();
    server.Get("/api/lineup.php", [this](const httplib::Request& request, httplib::Response& response) {
      std::lock_guard<std::mutex> lock(mutex);
      // The target is the request line's path with its query still encoded, which lets a test
      // check the encoding itself.
      targets.push_back(request.target);
      response.set_content(lineup, "application/json");
    });
    server.Get("/icons/ribbon.webp", [this](const httplib::Request&, httplib::Response& response) {
      waitWhileIconsHeld();
      response.set_content(fixtureBytes("asset/image/timeline/ribbon.webp"), "image/webp");
    });
    server.Get("/icons/text.webp", [this](const httplib::Request&, httplib::Response& response) {
      waitWhileIconsHeld();
      // Announced as a picture although it is not one, so the failure has to come from decoding
      // the bytes and not from the content type. The third icon, "missing", has no handler at all
      // and gets the server's not-found answer.
      response.set_content("<html>not a picture</html>", "image/webp");
    });
    port = server.bind_to_any_port("127.0.0.1");
    ASSERT_GT(port, 0);
    thread = std::thread([this] { server.listen_after_bind(); });
    BuildSettings::setApiBaseUrl("http://127.0.0.1:" + std::to_string(port));
    // Records the store pages instead of opening a browser.
    platform::desktop::setUrlOpener([this](const std::string& url) {
      opened.push_back(url);
      return true;
    });
    // Must follow the binding, because `entry` writes the port into the icon addresses.
    setEntries({entry("ribbon", 1, 9, 128, 0), entry("text", 2, 0, 0, 1), entry("missing", 3, 7, 5, 0)});
    scene = runScene();
  }
  void TearDown() override {
    // Comes first: a handler still waiting for its icon to be released would keep the server from
    // stopping. The gallery and the client go next, before the server they talk to.
    holdIcons(false);
    holder.reset();
    engine::HttpClient::destroyInstance();
    testing::stopLoopbackServer(server, thread);
    // The opener captures this fixture and must not outlive it.
    platform::desktop::setUrlOpener(nullptr);
    BuildSettings::reset();
    ScenePackageTest::TearDown();
  }

  Json entry(const std::string& icon, int badge, int star, int count, int soon) const {
    return {{"icon", "http://127.0.0.1:" + std::to_string(port) + "/icons/" + icon + ".webp"},
            {"store", "https://store.example/" + icon},
            {"badge", badge},
            {"star", star},
            {"count", count},
            {"soon", soon}};
  }
  // While held, the icons are not answered: what happens to answers that come
  // late does not depend on how fast this machine is.
  void holdIcons(bool held) {
    {
      // The lock ends before the notification, so a woken handler can take the mutex at once.
      std::lock_guard<std::mutex> lock(mutex);
      iconsHeld = held;
    }
    iconsReleased.notify_all();
  }
  void waitWhileIconsHeld() {
    std::unique_lock<std::mutex> lock(mutex);
    // The condition makes a release that came before the wait count too, and ignores spurious
    // wakeups. The mutex is free during the wait, so the lineup itself can still be answered.
    iconsReleased.wait(lock, [this] { return !iconsHeld; });
  }
  void setEntries(const std::vector<Json>& entries) { setAnswer(Json{{"result", true}, {"data", entries}}.dump()); }
  void setAnswer(const std::string& body) {
    std::lock_guard<std::mutex> lock(mutex);
    lineup = body;
  }

  // Sends the request at once, so the answer and the server address must be set beforehand. A
  // second call replaces the earlier holder.
  void open() {
    holder = GalleryHolder<LineupItem>::create(static_cast<LineupAdapter*>(&shop));
    holder->showGallery(scene, 100);
  }
  // Opens the gallery and waits for the carousel and for the first icon.
  Gallery<LineupItem>* openAndLoad() {
    // The entries must include the icon "ribbon": the second wait looks its item up and uses the
    // result without a check. Only that icon is sure to have arrived on return.
    open();
    EXPECT_TRUE(stepUntil([this] { return !holder->isOpen() || holder->getHost()->hasGallery(); }));
    Gallery<LineupItem>* gallery = holder->getHost()->getGallery();
    EXPECT_TRUE(stepUntil([&] { return itemWithIcon(gallery, "ribbon")->getPicture()->getTexture() != nullptr; }));
    return gallery;
  }
  GalleryItem<LineupItem>* itemWithIcon(Gallery<LineupItem>* gallery, const std::string& name) {
    // Compares the end of the icon's address and returns the first match, so of several entries
    // with one icon only the first is reachable. A child of another kind would throw from the
    // reference cast.
    for (engine::Node* child : gallery->getChildren()) {
      auto& item = dynamic_cast<GalleryItem<LineupItem>&>(*child);
      if (item.item.icon.find("/" + name + ".webp") != std::string::npos) return &item;
    }
    return nullptr;
  }
  template <class T>
  T* footer(int tag) const {
    // Null both when nothing has the tag and when the node is of another type.
    return dynamic_cast<T*>(holder->getHost()->getChildByTag(tag));
  }
  // The kinds of the stars shown, from left to right: N(one), H(alf), F(ull).
  std::string starsShown() const {
    std::string kinds;
    // Read from the texture names in child order; a name with neither suffix counts as full.
    for (engine::Node* star : footer<engine::Node>(Adapter::kStarsTag)->getChildren()) {
      const std::string name = dynamic_cast<engine::Sprite*>(star)->getTexture()->name();
      kinds += name.find("_none") != std::string::npos ? 'N' : name.find("_half") != std::string::npos ? 'H' : 'F';
    }
    return kinds;
  }
  void bringToFront(Gallery<LineupItem>* gallery, int index) {
    // Items lie `dotsPerItem` apart, so index 2 means an offset of two such steps. The footer
    // follows from the position update.
    gallery->setOffset(gallery->dotsPerItem() * static_cast<float>(index));
    gallery->updatePosition();
  }

  httplib::Server server;
  std::thread thread;
  int port = 0;
  std::mutex mutex;
  std::string lineup;
  bool iconsHeld = false;
  std::condition_variable iconsReleased;
  std::vector<std::string> targets;
  std::vector<std::string> opened;
  engine::Scene* scene = nullptr;
  Shop shop;
  GalleryHolder<LineupItem>::Handle holder;
};

TEST_F(LineupGalleryAdapterTest, TheQueryCarriesEveryValueEncoded) {
  // Stored before the gallery opens, since the query is built then. Left unencoded, the & would
  // end the value and start another parameter; it has to arrive as %26, the = as %3D and the space
  // as +.
  Keychain::setKeyWithIdentifier("a b&secret=c", keys::kSecretKey);
  openAndLoad();
  std::lock_guard<std::mutex> lock(mutex);
  ASSERT_EQ(targets.size(), 1u);
  EXPECT_EQ(targets[0], "/api/lineup.php?project_id=36&language=en&secret=a+b%26secret%3Dc");
}

TEST_F(LineupGalleryAdapterTest, IconsArriveWithTheirBadgesAndOpenTheirStorePages) {
  Gallery<LineupItem>* gallery = openAndLoad();
  // `openAndLoad` waits for the ribbon alone; the two lines awaited here are those of the icons
  // that fail.
  ASSERT_TRUE(stepUntil([this] { return logged("On load \"") >= 2; }));
  ASSERT_EQ(gallery->getChildrenCount(), 3u);
  std::vector<engine::Label*> titles;
  for (engine::Node* child : holder->getHost()->getChildren()) {
    // The tag of -1 tells the title lines from the footer's count, which is a label too but has a
    // tag of its own.
    if (auto* label = dynamic_cast<engine::Label*>(child); label != nullptr && child->getTag() == -1) {
      titles.push_back(label);
    }
  }
  ASSERT_EQ(titles.size(), 2u);
  EXPECT_EQ(titles[0]->getString(), "More stories");
  // Counts the entries of the answer, including those whose icons fail.
  EXPECT_EQ(titles[1]->getString(), "Titles: 3");

  GalleryItem<LineupItem>* ribbon = itemWithIcon(gallery, "ribbon");
  ASSERT_NE(ribbon->getPicture()->getTexture(), nullptr);
  EXPECT_EQ(ribbon->getPicture()->getContentSize(), engine::Size(160, 60));
  // Laid out again for the picture's size: half the carousel's height, zoomed.
  EXPECT_NEAR(ribbon->getScale(), 0.9075 * (640 / 1.8) / 60, 1e-3);
  // The badge is the second child; an item without one has a single child, as the failed icons
  // show below.
  ASSERT_EQ(ribbon->getChildrenCount(), 2u);
  engine::Node* badge = ribbon->getChildren()[1];
  EXPECT_NE(dynamic_cast<engine::Sprite*>(badge)->getTexture()->name().find("circle_center_lu_badge_new"),
            std::string::npos);
  EXPECT_NEAR(badge->getPositionX(), 60.18, 0.01);
  tap(ribbon->convertToWorldSpace(Vec2(0, 0)));
  EXPECT_EQ(opened, std::vector<std::string>{"https://store.example/ribbon"});

  // Bytes that are not a picture, and an icon the server does not have:
  // logged, no picture, no badge, and a tap does nothing.
  EXPECT_TRUE(logs().contains("On load \"http://127.0.0.1:" + std::to_string(port) +
                              "/icons/text.webp\": not a picture"));
  EXPECT_TRUE(logs().contains("/icons/missing.webp\": "));
  for (const char* name : {"text", "missing"}) {
    GalleryItem<LineupItem>* empty = itemWithIcon(gallery, name);
    EXPECT_EQ(empty->getPicture()->getTexture(), nullptr) << name;
    // Both entries ask for a badge (2 and 3), yet none is added without a picture to put it on.
    EXPECT_EQ(empty->getChildrenCount(), 1u) << name;
    // An absent picture has no height to divide by, and a scale derived from it could become
    // infinite.
    EXPECT_TRUE(std::isfinite(empty->getScale())) << name;
  }
  bringToFront(gallery, 1);
  // The middle of the 1136x640 screen, where the "text" item now stands; the count of opened pages
  // stays at the ribbon's one.
  tap(Vec2(568, 320));
  EXPECT_EQ(opened.size(), 1u);
  stepFrames(2);  // and everything draws
}

TEST_F(LineupGalleryAdapterTest, TheFrontTitlesFooterIsThereFromTheStart) {
  Gallery<LineupItem>* gallery = openAndLoad();
  auto* count = footer<engine::Label>(Adapter::kCountTag);
  ASSERT_NE(count, nullptr);
  EXPECT_EQ(count->getString(), "(128)");
  EXPECT_TRUE(count->isVisible());
  // Stars are counted in halves: 9 gives four full stars and a half.
  EXPECT_EQ(starsShown(), "FFFFH");
  EXPECT_FALSE(footer<engine::Sprite>(Adapter::kSoonTag)->isVisible());

  // The title scale a: the count at (W / 2, its height × a), the stars above it.
  const float a = count->getScale();
  EXPECT_EQ(count->getPositionX(), 568);
  EXPECT_NEAR(count->getPositionY(), count->getContentSize().height * a, 1e-3);
  const std::vector<engine::Node*>& stars = footer<engine::Node>(Adapter::kStarsTag)->getChildren();
  // Rows are 5 × the widest star (44) wide; this row has four 44-wide full stars and one 40-wide half.
  EXPECT_NEAR(stars[0]->getPositionX(), (1136 - 5 * 44 * a) / 2 + 22 * a, 1e-3);
  // The half star is placed by its own width: the row starts at 568 - 110a, four stars take 176a,
  // and half of 40 is 20a, so its centre is at 568 + 86a.
  EXPECT_NEAR(stars[4]->getPositionX(), (1136 - 5 * 44 * a) / 2 + 4 * 44 * a + 20 * a, 1e-3);
  EXPECT_NEAR(stars[0]->getPositionY(), count->getContentSize().height * a + 42 * a + 20, 1e-3);

  bringToFront(gallery, 1);  // coming soon
  EXPECT_TRUE(footer<engine::Sprite>(Adapter::kSoonTag)->isVisible());
  EXPECT_FLOAT_EQ(footer<engine::Sprite>(Adapter::kSoonTag)->getScale(), 2 * a);
  // For a title that is coming soon the sign takes the place of both count and stars, which are
  // hidden and not removed.
  EXPECT_FALSE(count->isVisible());
  EXPECT_FALSE(footer<engine::Node>(Adapter::kStarsTag)->isVisible());

  bringToFront(gallery, 2);
  EXPECT_EQ(count->getString(), "(5)");
  // The same label is given a new text, so pointers taken earlier stay valid while the carousel
  // turns.
  EXPECT_EQ(footer<engine::Label>(Adapter::kCountTag), count);
  EXPECT_EQ(starsShown(), "FFFHN");
}

TEST_F(LineupGalleryAdapterTest, RatingsInHalfStars) {
  // Covers both ends of the range and an odd value inside it: 7 halves are three full stars, one
  // half and one empty.
  const struct {
    int star;
    const char* shown;
  } cases[] = {{0, "NNNNN"}, {1, "HNNNN"}, {7, "FFFHN"}, {10, "FFFFF"}};
  std::vector<Json> entries;
  // The same icon throughout, because `openAndLoad` waits for the ribbon.
  for (const auto& c : cases) entries.push_back(entry("ribbon", 0, c.star, 1, 0));
  setEntries(entries);
  Gallery<LineupItem>* gallery = openAndLoad();
  for (int i = 0; i < 4; ++i) {
    bringToFront(gallery, i);
    EXPECT_EQ(starsShown(), cases[i].shown) << cases[i].star;
  }
}

TEST_F(LineupGalleryAdapterTest, ABadAnswerOrNoServerShowsTheNoticeAndTheCloseButtonWorks) {
  Json broken = entry("ribbon", 1, 9, 128, 0);
  // Placed after a sound entry in the first case, which shows that one bad entry rejects the whole
  // answer: no carousel appears.
  broken.erase("store");
  const struct {
    const char* name;
    std::function<void()> arrange;
    const char* logged;
  } cases[] = {
      {"missing member", [&] { setEntries({entry("text", 0, 0, 0, 0), broken}); }, "Not found: store"},
      {"wrong type", [&] { setAnswer(R"({"result": true, "data": [{"icon": 1}]})"); }, "Invalid value:1"},
      {"no server",
       [&] {
         // A port nobody listens on.
         const int s = ::socket(AF_INET, SOCK_STREAM, 0);
         // Zeroed, so the port is 0 and the system picks a free one. `getsockname` then tells
         // which it was, and closing the socket leaves it without a listener.
         sockaddr_in address{};
         address.sin_family = AF_INET;
         address.sin_addr.s_addr = htonl(INADDR_LOOPBACK);
         ::bind(s, reinterpret_cast<sockaddr*>(&address), sizeof address);
         socklen_t length = sizeof address;
         ::getsockname(s, reinterpret_cast<sockaddr*>(&address), &length);
         ::close(s);
         // Stays in force until TearDown, so this case has to be the last.
         BuildSettings::setApiBaseUrl("http://127.0.0.1:" + std::to_string(ntohs(address.sin_port)));
       },
       ""},
  };
  for (const auto& c : cases) {
    c.arrange();
    open();
    GalleryLayer<LineupItem>* host = holder->getHost();
    ASSERT_TRUE(stepUntil([&] {
      for (engine::Node* child : host->getChildren()) {
        auto* sprite = dynamic_cast<engine::Sprite*>(child);
        if (sprite != nullptr && sprite->getTexture() &&
            sprite->getTexture()->name().find("notice_desc_errorconnect") != std::string::npos) {
          return true;
        }
      }
      return false;
    })) << c.name;
    EXPECT_FALSE(host->hasGallery()) << c.name;
    EXPECT_TRUE(logs().contains(c.logged)) << c.name;
    TapButton* close = nullptr;
    for (engine::Node* child : host->getChildren()) {
      if (auto* button = dynamic_cast<TapButton*>(child)) close = button;
    }
    ASSERT_NE(close, nullptr) << c.name;
    tap(close->convertToWorldSpace(Vec2(5, 5)));
    EXPECT_FALSE(holder->isOpen()) << c.name;
  }
  // One closing for each of the three cases, reported through the close button.
  EXPECT_EQ(shop.closes, 3);
}

TEST_F(LineupGalleryAdapterTest, AnswersAfterTheGalleryClosedTouchNothing) {
  // Closed while the lineup loads.
  open();
  // Keeps the host alive after closing, so that the test can see whether the late answer added
  // anything to it.
  const ObjPtr<GalleryLayer<LineupItem>> first = holder->getHost();
  holder->close();
  // The log line shows that the answer did arrive; checking earlier would prove nothing.
  ASSERT_TRUE(stepUntil([this] { return logs().contains("the gallery closed before its entries arrived"); }));
  EXPECT_FALSE(first->hasGallery());
  EXPECT_EQ(first->getChildByTag(Adapter::kCountTag), nullptr);

  // Closed while its icons load.
  holdIcons(true);
  // Not `openAndLoad`, which would wait for an icon that is being held back.
  open();
  ASSERT_TRUE(stepUntil([this] { return holder->getHost()->hasGallery(); }));
  const ObjPtr<GalleryItem<LineupItem>> ribbon = itemWithIcon(holder->getHost()->getGallery(), "ribbon");
  holder->close();
  holdIcons(false);
  // Two, for the ribbon and the text icon: the missing one is not held, and its answer may come
  // before the closing.
  ASSERT_TRUE(stepUntil([this] { return logged("closed before the icon") >= 2; }));
  EXPECT_EQ(ribbon->getPicture()->getTexture(), nullptr);
  EXPECT_EQ(ribbon->getChildrenCount(), 1u);
}

}  // namespace
}  // namespace ebrin
