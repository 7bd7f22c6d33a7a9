// The gallery holder over an adapter made for the test: opening with and
// without loaded entries, the loading label, the error notice, closing, a
// load that answers after the gallery closed, the front item reported from
// the start, and the holder's lifetime through its handles.
#include "view/GalleryHolder.h"

#include <gtest/gtest.h>

#include <functional>
#include <string>
#include <vector>

#include "common/ObjPtr.h"
#include "engine/render/Image.h"
#include "engine/render/Texture.h"
#include "scene/ScenePackage.h"
#include "view/TapButton.h"

namespace ebrin {

// An entry of the test gallery.
struct Probe {
  int number = 0;
};

// What the test's adapter was asked, and how it answers a load.
struct ProbeDelegate {
  using Entries = Either<std::string, std::vector<Probe>>;
  // Empty: the load answers later, through `pending`.
  std::function<Entries()> answer;
  std::function<void(const Entries&)> pending;
  int loads = 0;
  int updates = 0;
  int closes = 0;
  std::vector<int> fronts;
};

template <>
class GalleryAdapter<Probe> {
 public:
  using Handle = Handler<GalleryHolder<Probe>>;
  explicit GalleryAdapter(ProbeDelegate* delegate) : delegate(delegate) {}
  ~GalleryAdapter() { ++destroyed; }

  void loadContent(Handle, const std::function<void(const ProbeDelegate::Entries&)>& done) {
    ++delegate->loads;
    if (delegate->answer) {
      done(delegate->answer());
    } else {
      delegate->pending = done;
    }
  }
  void update(Handle, GalleryLayer<Probe>* host) {
    ++delegate->updates;
    EXPECT_TRUE(host->hasGallery());
  }
  void updateItem(Handle, GalleryItem<Probe>*, engine::Sprite* picture) {
    picture->setTexture(engine::Texture::create(engine::makeSurface(100, 100)));
  }
  void onTopItemChanged(Handle, GalleryItem<Probe>* item, GalleryLayer<Probe>*) {
    delegate->fronts.push_back(item->item.number);
  }
  void notifyClosed() { ++delegate->closes; }

  static int destroyed;

 private:
  ProbeDelegate* delegate;
};

int GalleryAdapter<Probe>::destroyed = 0;

namespace {

using engine::Vec2;
using Holder = GalleryHolder<Probe>;

std::vector<Probe> probes(int count) {
  std::vector<Probe> list;
  for (int i = 0; i < count; ++i) list.push_back({i});
  return list;
}

class GalleryHolderTest : public testing::ScenePackageTest {
 protected:
  void SetUp() override {
    ScenePackageTest::SetUp();
    GalleryAdapter<Probe>::destroyed = 0;
    scene = runScene();
    holder = Holder::create(&delegate);
  }

  void answerWith(int count) {
    delegate.answer = [count] { return ProbeDelegate::Entries(right(probes(count))); };
  }

  std::size_t childrenShowing(const std::string& fragment) const {
    std::size_t found = 0;
    for (engine::Node* child : holder->getHost()->getChildren()) {
      const auto* label = dynamic_cast<const engine::Label*>(child);
      const auto* sprite = dynamic_cast<const engine::Sprite*>(child);
      const std::string shown = label != nullptr                              ? label->getString()
                                : sprite != nullptr && sprite->getTexture() ? sprite->getTexture()->name()
                                                                              : "";
      found += shown.find(fragment) != std::string::npos;
    }
    return found;
  }
  void tapClose() {
    for (engine::Node* child : holder->getHost()->getChildren()) {
      if (auto* button = dynamic_cast<TapButton*>(child)) {
        tap(button->convertToWorldSpace(Vec2(5, 5)));
        return;
      }
    }
    FAIL() << "no close button";
  }

  engine::Scene* scene = nullptr;
  ProbeDelegate delegate;
  Holder::Handle holder;
};

TEST_F(GalleryHolderTest, OpeningBuildsTheCarouselAndClosingTellsTheDelegate) {
  answerWith(3);
  holder->showGallery(scene, 100);
  const ObjPtr<GalleryLayer<Probe>> host = holder->getHost();
  ASSERT_TRUE(host);
  EXPECT_EQ(host->getParent(), scene);
  EXPECT_EQ(host->getLocalZOrder(), 100);
  EXPECT_EQ(host->getGallery()->getChildrenCount(), 3u);
  EXPECT_EQ(childrenShowing("Now loading..."), 0u);  // gone once the entries are in
  EXPECT_EQ(delegate.updates, 1);
  // The front item is reported as soon as the items are in place.
  EXPECT_EQ(delegate.fronts, std::vector<int>{0});

  // Showing again while open adds nothing.
  holder->showGallery(scene, 100);
  EXPECT_EQ(holder->getHost(), host.get());
  EXPECT_EQ(delegate.loads, 1);

  // The close button: at most a sixteenth of the width, half a button from the corner.
  TapButton* close = nullptr;
  for (engine::Node* child : host->getChildren()) {
    if (auto* button = dynamic_cast<TapButton*>(child)) close = button;
  }
  ASSERT_NE(close, nullptr);
  const float scale = std::min(1136 * 0.0625f / 60, 640 * 0.125f / 60);
  EXPECT_FLOAT_EQ(close->getScale(), scale);
  EXPECT_EQ(close->getPosition(), Vec2(1136 - 90 * scale, 640 - 90 * scale));
  tapClose();
  EXPECT_FALSE(holder->isOpen());
  EXPECT_EQ(host->getParent(), nullptr);
  EXPECT_EQ(delegate.closes, 1);
  holder->close();
  EXPECT_EQ(delegate.closes, 1);
}

TEST_F(GalleryHolderTest, OpenedAgainTheSameHolderShowsItsEntriesWithoutLoading) {
  answerWith(2);
  holder->showGallery(scene, 100);
  holder->close();
  holder->showGallery(scene, 100);
  EXPECT_EQ(delegate.loads, 1);
  EXPECT_EQ(holder->getHost()->getGallery()->getChildrenCount(), 2u);
  EXPECT_EQ(childrenShowing("Now loading..."), 0u);
}

TEST_F(GalleryHolderTest, AnEmptyOrFailedLoadShowsTheNoticeAndLoadsAgainNextTime) {
  const struct {
    const char* name;
    std::function<ProbeDelegate::Entries()> answer;
  } cases[] = {
      {"empty", [] { return ProbeDelegate::Entries(right(std::vector<Probe>())); }},
      {"failed", [] { return ProbeDelegate::Entries(left(std::string("the server is away"))); }},
  };
  for (const auto& c : cases) {
    delegate.answer = c.answer;
    delegate.loads = 0;
    holder->showGallery(scene, 100);
    EXPECT_FALSE(holder->getHost()->hasGallery()) << c.name;
    EXPECT_EQ(childrenShowing("ui/notice_desc_errorconnect.webp"), 1u) << c.name;
    EXPECT_EQ(childrenShowing("Now loading..."), 0u) << c.name;
    // The close button still works.
    tapClose();
    EXPECT_FALSE(holder->isOpen()) << c.name;
    holder->showGallery(scene, 100);
    EXPECT_EQ(delegate.loads, 2) << c.name;
    holder->close();
  }
  EXPECT_TRUE(logs().contains("the server is away"));
}

TEST_F(GalleryHolderTest, AnAnswerAfterTheGalleryClosedTouchesNothing) {
  holder->showGallery(scene, 100);
  EXPECT_EQ(childrenShowing("Now loading..."), 1u);
  const ObjPtr<GalleryLayer<Probe>> first = holder->getHost();
  const auto firstAnswer = delegate.pending;
  holder->close();
  // Opened again meanwhile: a second load with a new host.
  holder->showGallery(scene, 100);
  ASSERT_EQ(delegate.loads, 2);

  firstAnswer(right(probes(2)));
  EXPECT_FALSE(first->hasGallery());
  EXPECT_FALSE(holder->getHost()->hasGallery());
  EXPECT_EQ(childrenShowing("Now loading..."), 1u);
  EXPECT_TRUE(logs().contains("GalleryHolder::showGallery: the gallery closed before its entries arrived"));

  delegate.pending(right(probes(2)));
  EXPECT_EQ(holder->getHost()->getGallery()->getChildrenCount(), 2u);
  EXPECT_EQ(childrenShowing("Now loading..."), 0u);
}

TEST_F(GalleryHolderTest, TheNextFrontItemIsReportedOnce) {
  answerWith(3);
  holder->showGallery(scene, 100);
  Gallery<Probe>* gallery = holder->getHost()->getGallery();
  gallery->setOffset(gallery->dotsPerItem());
  gallery->updatePosition();
  gallery->updatePosition();
  EXPECT_EQ(delegate.fronts, (std::vector<int>{0, 1}));
}

TEST_F(GalleryHolderTest, TheHolderLivesWhileALoadHoldsItsHandle) {
  holder->showGallery(scene, 100);
  holder->close();
  holder.reset();
  EXPECT_EQ(GalleryAdapter<Probe>::destroyed, 0);
  // The load ends: its answer goes nowhere, and the holder with it.
  auto answer = std::move(delegate.pending);
  delegate.pending = nullptr;
  answer(right(probes(1)));
  answer = nullptr;
  EXPECT_EQ(GalleryAdapter<Probe>::destroyed, 1);

  // A holder that goes while open takes its host off the screen.
  answerWith(1);
  Holder::Handle open = Holder::create(&delegate);
  open->showGallery(scene, 100);
  const ObjPtr<GalleryLayer<Probe>> host = open->getHost();
  const int closes = delegate.closes;
  open.reset();
  EXPECT_EQ(host->getParent(), nullptr);
  EXPECT_EQ(delegate.closes, closes);
}

}  // namespace
}  // namespace ebrin
