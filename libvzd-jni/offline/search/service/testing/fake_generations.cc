/*
 * Plays the part of real index generations in tests of the code that owns and swaps them. The
 * factory turns the next plan into a generation and records the pointers it was given. That
 * generation's load follows the plan, waiting at a gate if there is one, and its answers carry the
 * plan's name, so a test can tell which generation served a request. Destruction adds to a counter
 * kept by the factory's owner, which therefore has to outlive both the factory and the
 * generations.
 */
#include "offline/search/service/testing/fake_generations.h"

#include <utility>

namespace carmo_vzd_offline {
namespace search {
namespace testing_support {

FakeGeneration::FakeGeneration(GenerationPlan plan, std::atomic<int>* destroyed)
    : plan_(std::move(plan)), destroyed_(destroyed) {}

FakeGeneration::~FakeGeneration() { ++*destroyed_; }

common::Status FakeGeneration::LoadShards(std::unique_ptr<common::FileManager> secure,
                                          std::unique_ptr<common::FileManager> bulk,
                                          const IndexDescriptorProto& descriptor) {
  // Checked before the gate, so a call with bad arguments returns at once and never signals
  // `entered`. Logged code 78 tells it apart from a planned failure, which has 77.
  if (secure == nullptr || bulk == nullptr || descriptor.shard_size() == 0) {
    return common::Status(common::kInvalidArgument, 78);
  }
  if (plan_.gate != nullptr) {
    // A promise can be set, and its future taken, only once, so each Gate serves a single load.
    plan_.gate->entered.set_value();
    plan_.gate->release.get_future().wait();
  }
  payload_.reserve(plan_.payload);
  // A payload of 2 for "a" gives "a feature 0" and "a feature 1". The strings are built even when
  // the plan ends in an error.
  for (int i = 0; i < plan_.payload; ++i) payload_.push_back(plan_.name + " feature " + std::to_string(i));
  return plan_.load_code == 0 ? common::Status() : common::Status(plan_.load_code, 77);
}

common::Status FakeGeneration::Suggest(const common::RequestContext&, const vzd::TarvexSuggestRequestProto&,
                                       vzd::TarvexSuggestResponseProto* response, DebugDataProto*) {
  response->mutable_suggestion_contents()->add_suggestion_entries()->mutable_suggestion()->set_display_text(
      plan_.name);
  return common::Status();
}

common::Status FakeGeneration::Search(const common::RequestContext&, const vzd::TarvexSearchRequestProto& request,
                                      vzd::TarvexSearchResponseProto* response, DebugDataProto*) {
  // Added before the query is looked at, so a failing search also leaves a place in the response.
  response->add_places()->set_title(plan_.name);
  return request.query() == "fail" ? common::Status(common::kNotFound, 12) : common::Status();
}

common::Status FakeGeneration::PlaceDetails(const common::RequestContext&, const vzd::TarvexPlaceDetailsRequestProto&,
                                            vzd::TarvexPlaceDetailsResponseProto* response) {
  response->mutable_place()->set_title(plan_.name);
  return common::Status();
}

common::Status FakeGeneration::LocationDetails(const vzd::TarvexLocationDetailsRequestProto&,
                                               vzd::TarvexLocationDetailsResponseProto* response) {
  response->mutable_place()->set_title(plan_.name);
  return common::Status();
}

common::Status FakeGeneration::ResolveWaypoints(const common::RequestContext&, const WaypointRequestProto& waypoint,
                                                WaypointResponseProto* response, DebugDataProto*) {
  auto* place = response->add_places();
  place->set_place_id(waypoint.place_id());
  place->set_name(plan_.name);
  place->add_access_points()->mutable_location()->set_lat_degrees(1.5);
  return common::Status();
}

SearchHandlerFactory FakeGenerations::Factory() {
  return [this](Tokenizer* tokenizer, carmo_shared::viewport::CameraGenerator* camera,
                const carmo::quality::scoring::viewport::CompactModel* model) {
    borrowed.push_back({tokenizer, camera, model});
    model_loaded.push_back(model != nullptr && !model->empty());
    // Copied, not moved, because `unplanned` serves every generation made after the queue runs
    // empty.
    GenerationPlan plan = unplanned;
    if (!plans_.empty()) {
      plan = std::move(plans_.front());
      plans_.pop_front();
    }
    return std::make_unique<FakeGeneration>(std::move(plan), &destroyed);
  };
}

IndexDescriptorProto OneShardDescriptor() {
  IndexDescriptorProto descriptor;
  // LoadShards refuses a descriptor without shards; one named entry is enough.
  descriptor.add_shard()->set_name("shard");
  return descriptor;
}

std::unique_ptr<common::FileManager> UnusedFileManager() {
  // The fake load only checks that the manager is not null and never opens a file through it.
  return std::make_unique<common::PosixFileManager>("/nonexistent");
}

}  // namespace testing_support
}  // namespace search
}  // namespace carmo_vzd_offline
