// The galleries' title lines: a twelfth of the screen high, stacked from 30
// points below the top, and narrower when a line would reach the close button.
#include "scene/CommonUI/GalleryTitles.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "engine/core/Layer.h"
#include "engine/render/Label.h"
#include "engine/testing/EngineTest.h"

namespace ebrin {
namespace {

class GalleryTitlesTest : public engine::testing::EngineTest {
 protected:
  // Returns the host's children in the order they were added, so index 0 is the top line; a child
  // that is not a label would come back as a null pointer. The scale common to the lines goes out
  // through `scale`.
  std::vector<engine::Label*> titles(const std::vector<std::string>& lines, float* scale) {
    engine::Layer* host = engine::Layer::create();
    host->setContentSize(engine::Size(960, 640));
    *scale = addTitleLines(host, lines);
    std::vector<engine::Label*> labels;
    for (engine::Node* child : host->getChildren()) labels.push_back(dynamic_cast<engine::Label*>(child));
    return labels;
  }
};

TEST_F(GalleryTitlesTest, LinesAreATwelfthOfTheHeightStackedBelowTheTop) {
  float b = 0;
  const auto labels = titles({"Timeline", "Again"}, &b);
  ASSERT_EQ(labels.size(), 2u);
  const float h1 = labels[0]->getContentSize().height;
  const float h2 = labels[1]->getContentSize().height;
  // The taller line sets the one scale: 640 / 12 is 53.33 points, divided by the larger label
  // height.
  EXPECT_FLOAT_EQ(b, (640.f / 12) / std::max(h1, h2));
  EXPECT_FLOAT_EQ(labels[1]->getScale(), b);
  EXPECT_EQ(labels[0]->getPositionX(), 480);
  EXPECT_NEAR(labels[0]->getPositionY(), 640 - b * h1 / 2 - 30, 1e-3);
  // Positions are centres, so the second line lies below the whole scaled first line plus half of
  // its own.
  EXPECT_NEAR(labels[1]->getPositionY(), 640 - b * h1 - b * h2 / 2 - 30, 1e-3);
}

TEST_F(GalleryTitlesTest, ALineTooWideForTheScreenIsScaledToFourFifthsOfIt) {
  float b = 0;
  const auto labels = titles({"Short", "A title line far too long to stand between the close button and the edge"}, &b);
  EXPECT_NEAR(labels[1]->getContentSize().width * b, 960 * 0.8, 1e-3);
  // Here the width decides: 960 × 0.8 is 768 points, which needs a smaller scale than the height
  // alone would give.
  EXPECT_LT(b, (640.f / 12) / labels[1]->getContentSize().height);
}

}  // namespace
}  // namespace ebrin
