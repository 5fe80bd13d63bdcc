// Index generations for tests of what serves them: each answers every request
// with its name, loads with a planned result (optionally held at a gate), and
// counts its destruction.
#ifndef VZD_OFFLINE_SEARCH_SERVICE_TESTING_FAKE_GENERATIONS_H_
#define VZD_OFFLINE_SEARCH_SERVICE_TESTING_FAKE_GENERATIONS_H_

#include <atomic>
#include <deque>
#include <future>
#include <memory>
#include <string>
#include <vector>

#include "offline/search/service/empty_search_handler.h"
#include "offline/search/service/search_handler.h"

namespace carmo_vzd_offline {
namespace search {
namespace testing_support {

// Holds a load until released.
struct Gate {
  std::promise<void> entered;
  std::promise<void> release;
};

struct GenerationPlan {
  std::string name;
  // The code LoadShards ends with (logged code 77); 0 loads.
  int load_code = 0;
  Gate* gate = nullptr;
  // Strings the load builds and the generation keeps, to give it a size.
  int payload = 0;
};

class FakeGeneration : public LoadableSearchHandler {
 public:
  FakeGeneration(GenerationPlan plan, std::atomic<int>* destroyed);
  ~FakeGeneration() override;

  common::Status LoadShards(std::unique_ptr<common::FileManager> secure, std::unique_ptr<common::FileManager> bulk,
                            const IndexDescriptorProto& descriptor) override;
  // One suggestion entry whose suggestion shows the name.
  common::Status Suggest(const common::RequestContext& context, const vzd::TarvexSuggestRequestProto& request,
                         vzd::TarvexSuggestResponseProto* response, DebugDataProto* debug) override;
  // One place titled with the name; the query "fail" then gives code 5,
  // logged code 12.
  common::Status Search(const common::RequestContext& context, const vzd::TarvexSearchRequestProto& request,
                        vzd::TarvexSearchResponseProto* response, DebugDataProto* debug) override;
  common::Status PlaceDetails(const common::RequestContext& context,
                              const vzd::TarvexPlaceDetailsRequestProto& request,
                              vzd::TarvexPlaceDetailsResponseProto* response) override;
  common::Status LocationDetails(const vzd::TarvexLocationDetailsRequestProto& request,
                                 vzd::TarvexLocationDetailsResponseProto* response) override;
  // One place with the request's id, the name and an access point at
  // latitude 1.5.
  common::Status ResolveWaypoints(const common::RequestContext& context, const WaypointRequestProto& waypoint,
                                  WaypointResponseProto* response, DebugDataProto* debug) override;
  const InvertedIndex& inverted_index() const override { return index_; }
  FeatureSource* feature_source() override { return &features_; }

 private:
  const GenerationPlan plan_;
  std::atomic<int>* const destroyed_;
  std::vector<std::string> payload_;
  EmptyInvertedIndex index_;
  EmptyFeatureSource features_;
};

// Hands out the planned generations in order, then ones as `unplanned`
// says, and records what each borrows.
class FakeGenerations {
 public:
  void Add(GenerationPlan plan) { plans_.push_back(std::move(plan)); }
  SearchHandlerFactory Factory();

  GenerationPlan unplanned{"unplanned"};

  std::atomic<int> destroyed{0};
  // Tokenizer, camera generator and viewport model, per generation made.
  std::vector<std::vector<const void*>> borrowed;
  // Whether each one's viewport model held functions.
  std::vector<bool> model_loaded;

 private:
  std::deque<GenerationPlan> plans_;
};

// A descriptor of one shard and two file managers over paths that do not
// exist, as a load of a fake generation takes them.
IndexDescriptorProto OneShardDescriptor();
std::unique_ptr<common::FileManager> UnusedFileManager();

}  // namespace testing_support
}  // namespace search
}  // namespace carmo_vzd_offline

#endif  // VZD_OFFLINE_SEARCH_SERVICE_TESTING_FAKE_GENERATIONS_H_
