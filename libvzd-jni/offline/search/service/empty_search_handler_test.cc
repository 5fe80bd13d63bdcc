/*
 * Pins down the difference between the two kinds of answer: requests succeed and leave their
 * outputs alone, while feature lookups fail with a fixed code. It also checks that the accessors
 * give out usable objects, since callers reach the index and the feature source directly.
 */
#include "offline/search/service/empty_search_handler.h"

#include "gtest/gtest.h"

namespace carmo_vzd_offline {
namespace search {
namespace {

// Compares both parts of the status, so a lookup that failed with another logged code would not
// pass.
void ExpectRefused(const common::Status& status) {
  EXPECT_EQ(status.code(), 2);
  EXPECT_EQ(status.logged_code(), 0);
}

TEST(EmptySearchHandlerTest, EveryRequestSucceedsWithTheResponseUntouched) {
  EmptySearchHandler handler;
  const common::RequestContext context;
  vzd::TarvexSuggestResponseProto suggest;
  // A value set beforehand tells an untouched response from one that was cleared; a response that
  // starts empty could not show this.
  suggest.set_value_2(4);
  EXPECT_TRUE(handler.Suggest(context, vzd::TarvexSuggestRequestProto(), &suggest, nullptr).ok());
  // The bytes are the field set to 4 above and nothing more.
  EXPECT_EQ(suggest.SerializeAsString(), "\x10\x04");
  vzd::TarvexSearchResponseProto search;
  DebugDataProto debug;
  EXPECT_TRUE(handler.Search(context, vzd::TarvexSearchRequestProto(), &search, &debug).ok());
  EXPECT_EQ(search.SerializeAsString(), "");
  EXPECT_EQ(debug.SerializeAsString(), "");
  vzd::TarvexPlaceDetailsResponseProto details;
  EXPECT_TRUE(handler.PlaceDetails(context, vzd::TarvexPlaceDetailsRequestProto(), &details).ok());
  EXPECT_FALSE(details.has_place());
  vzd::TarvexLocationDetailsResponseProto location;
  EXPECT_TRUE(handler.LocationDetails(vzd::TarvexLocationDetailsRequestProto(), &location).ok());
  EXPECT_FALSE(location.has_place());
  WaypointRequestProto waypoint;
  // Even a request that names a place gets success and no places.
  waypoint.set_place_id("0x0:0x1");
  WaypointResponseProto places;
  EXPECT_TRUE(handler.ResolveWaypoints(context, waypoint, &places, nullptr).ok());
  EXPECT_EQ(places.places_size(), 0);
}

TEST(EmptySearchHandlerTest, ItsIndexFindsNothingAndItsFeatureSourceRefuses) {
  EmptySearchHandler handler;
  std::vector<InvertedIndex::Match> term, prefix;
  EXPECT_FALSE(handler.inverted_index().GetTermIterators("cafe", {}, &term));
  EXPECT_FALSE(handler.inverted_index().GetPrefixIterators("ca", {"names"}, &prefix));
  EXPECT_FALSE(handler.inverted_index().GetTermAndPrefixIterators("cafe", "ca", {}, &term, &prefix));
  EXPECT_TRUE(term.empty());
  EXPECT_TRUE(prefix.empty());
  // A document that does not exist comes back as an empty message, not as an error.
  EXPECT_EQ(handler.inverted_index().GetDocument(7).SerializeAsString(), "");
  InvertedIndexStats stats;
  handler.inverted_index().AddStats(&stats);
  EXPECT_TRUE(stats.sections.empty());
  EXPECT_EQ(stats.total.SerializeAsString(), "");
  FeatureSource* source = handler.feature_source();
  ASSERT_NE(source, nullptr);
  // A second call must lend the same object, not a new one.
  EXPECT_EQ(source, handler.feature_source());
  ExpectRefused(source->GetFeature(1).status());
  ExpectRefused(source->GetAddresses(1).status());
  ExpectRefused(source->GetAlternativeAddresses(1).status());
  ExpectRefused(source->GetAddressParent(1).status());
}

}  // namespace
}  // namespace search
}  // namespace carmo_vzd_offline
