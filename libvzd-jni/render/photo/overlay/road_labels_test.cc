/*
 * Checks the line breaking on plain strings, then the requests and placement matrices that Update
 * derives from a photo. No GL call is needed, because Draw is never run. A fake text service
 * records what was asked for, which shows both the label texts and how often they are requested.
 */
#include "render/photo/overlay/road_labels.h"

#include <gtest/gtest.h>

#include "render/photo/overlay/testing_photos.h"

namespace vzd_photo {
namespace overlay {
namespace {

// Never answers a request, so `texts` grows by one for each label sent and is not reduced by a
// photo switch.
class CountingTextService : public api::TextService {
 public:
  void Request(api::Request<api::Text, api::Image>* r) override {
    texts.push_back(r->GetRequest());
  }
  void Cancel(const api::Text&) override {}
  std::vector<api::Text> texts;
};

TEST(RoadLabelsTest, LinesBreakAtTheFirstSpaceMoreThanFourteenBytesOn) {
  struct Case {
    std::string in, out;
    int lines;
  } cases[] = {
      {"Main Street", "Main Street", 1},
      {"aaaaa bbbbbbbbbb cccccccccccccc dd", "aaaaa bbbbbbbbbb\ncccccccccccccc\ndd", 3},
      {"abcdefghijklmnopqrst", "abcdefghijklmnopqrst", 1},
      {"abcdefghijklmno\tp", "abcdefghijklmno\np", 2},
      {"abcdefghijklmn p", "abcdefghijklmn p", 1},  // the space at 14 is not past 14
  };
  for (const Case& c : cases) {
    std::string text = c.in;
    EXPECT_EQ(BreakLines(&text), c.lines) << c.in;
    EXPECT_EQ(text, c.out);
  }
}

TEST(RoadLabelsTest, LabelsArePlacedOnTheGroundAndRebuiltOnAPhotoSwitch) {
  api::Photo a = PhotoAt(Metres("a", 0, 0), 30);
  auto* label = a.add_road_labels();
  label->set_text("Main Street");
  label->set_bearing(30);  // the photo's heading
  a.add_road_labels()->set_text("no bearing");
  a.add_road_labels()->set_bearing(10);  // no text
  auto* east = a.add_road_labels();
  east->set_text("East Road");
  east->set_bearing(120);
  const pano::Metadata photo_a(a);
  const pano::Metadata photo_b(PhotoAt(Metres("b", 0, 0)));

  CountingTextService service;
  RoadLabelRenderer labels;
  labels.Update(photo_a, &service);
  ASSERT_EQ(labels.requests().size(), 2u);
  ASSERT_EQ(service.texts.size(), 2u);
  EXPECT_EQ(service.texts[0].text(), "Main Street");
  EXPECT_EQ(service.texts[0].size(), 30.0f);
  const double ground = photo_a.camera_height();
  // Matrices are column-major: elements 12 to 14 hold the anchor, and 0 and 1 the direction of the
  // quad's +x.
  const math::Matrix4& m = labels.placements()[0];
  EXPECT_NEAR(m.m[12], 0, 1e-12);
  EXPECT_NEAR(m.m[13], 5, 1e-12);
  EXPECT_NEAR(m.m[14], -ground, 1e-12);
  // The quad's +x points away from the photo, 1.5 long.
  EXPECT_NEAR(m.m[0], 0, 1e-12);
  EXPECT_NEAR(m.m[1], 1.5, 1e-12);
  EXPECT_NEAR(m.m[10], 1.5, 1e-12);
  const math::Matrix4& e = labels.placements()[1];
  EXPECT_NEAR(e.m[12], 5, 1e-12);
  EXPECT_NEAR(e.m[13], 0, 1e-12);

  labels.Update(photo_a, &service);  // once per photo
  EXPECT_EQ(service.texts.size(), 2u);
  labels.Update(photo_b, &service);
  EXPECT_TRUE(labels.requests().empty());
  // Only the current photo is remembered, so coming back to the first one requests its two labels
  // again, 2 + 2 = 4.
  labels.Update(photo_a, &service);
  EXPECT_EQ(service.texts.size(), 4u);
  EXPECT_EQ(labels.requests().size(), 2u);
}

}  // namespace
}  // namespace overlay
}  // namespace vzd_photo
