/*
 * Drives a small recording backend through a pointer to OfflineDataProcessorInterface, to show
 * that arguments, statuses and returned values pass through the virtual calls. The backend's list
 * of ids is the shared state: processing a file adds to it, deleting resources empties it, and
 * IsEmpty reads it.
 */
#include "offline/common/offline_data_processor_interface.h"

#include <memory>
#include <string>
#include <vector>

#include "gtest/gtest.h"

namespace carmo_vzd_offline {
namespace common {
namespace {

// A backend that keeps the resources it was given, to show the calls reach
// an implementation through the interface.
class RecordingProcessor : public OfflineDataProcessorInterface {
 public:
  void SetProcessingParameters(const vzd::OfflineRizuParametersProto& p) override {
    value_1 = p.value_1();
  }
  Status TransactionBegin() override { return Status(); }
  // Fails with a code of its own, so the test can see that a logged code comes through the
  // interface unchanged.
  Status TransactionCommit() override { return Status(kUnknown, 1234); }
  Status ProcessResourceFile(const std::string& id, const std::string&, const std::string&,
                             const std::string&) override {
    ids.push_back(id);
    return Status();
  }
  StatusOr<int64_t> OnRegionProcessed(const std::string&,
                                      const std::vector<std::string>& resource_ids) override {
    // Counts the ids passed in, not those processed before: the test gets 2 though it has
    // processed just r1.
    return static_cast<int64_t>(resource_ids.size());
  }
  Status DeleteRegion(const std::string&) override { return Status(); }
  Status DeleteResources(const std::vector<std::string>&) override {
    // Ignores which ids are asked for and drops the whole list, which is enough for a test that
    // holds a single resource.
    ids.clear();
    return Status();
  }
  Status OnProcessingFinished() override { return Status(); }
  Status DeleteAllData() override { return Status(); }
  StatusOr<bool> IsEmpty() override { return ids.empty(); }

  int value_1 = 0;
  std::vector<std::string> ids;
};

TEST(OfflineDataProcessorInterfaceTest, CallsReachTheBackend) {
  std::unique_ptr<OfflineDataProcessorInterface> p = std::make_unique<RecordingProcessor>();
  p->SetProcessingParameters(vzd::OfflineRizuParametersProto());
  // The message passed in was left unset, so this value is the field's declared default. The cast
  // is valid because p was created as a RecordingProcessor.
  EXPECT_EQ(172800, static_cast<RecordingProcessor*>(p.get())->value_1);  // the default
  EXPECT_TRUE(p->TransactionBegin().ok());
  EXPECT_TRUE(p->ProcessResourceFile("r1", "/f", "k", "v").ok());
  EXPECT_EQ(2, *p->OnRegionProcessed("region", {"r1", "r2"}));
  EXPECT_FALSE(*p->IsEmpty());
  EXPECT_TRUE(p->DeleteResources({"r1"}).ok());
  EXPECT_TRUE(*p->IsEmpty());
  EXPECT_EQ(1234, p->TransactionCommit().logged_code());
}

}  // namespace
}  // namespace common
}  // namespace carmo_vzd_offline
