// The search data's book from outside: the input is the "index_descriptor"
// file. The bulk root holds a file for each of its first resources, and the
// book operations run over it: the table lookups and insertions, a delta
// stored against its first resource, regions processed and deleted, and the
// deletions, down to emptying both roots.
#include <cstddef>
#include <cstdint>
#include <filesystem>
#include <fstream>
#include <memory>
#include <string>
#include <vector>

#include "fuzz_root.h"
#include "offline/common/io/file_manager.h"
#include "offline/search/data/index_descriptor.h"
#include "offline/search/data/offline_search_data_processor.h"
#include "offline/search/data/testing/search_resources.h"

using namespace carmo_vzd_offline;
using namespace carmo_vzd_offline::search;

namespace {

// Both roots of a run lie below this directory, which successive inputs share.
const std::string& Root() { return FuzzRoot("search_book"); }

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  const std::string& root = Root();
  const std::string secure = root + "/secure", bulk = root + "/bulk";
  // Clearing happens at the start because a run can return early and leave its files behind, and
  // those would otherwise mix with the next input's.
  std::filesystem::remove_all(secure);
  std::filesystem::remove_all(bulk);
  std::filesystem::create_directories(secure);
  std::filesystem::create_directories(bulk);
  const std::string input(reinterpret_cast<const char*>(data), size);
  // The temporary stream is destroyed at the end of the statement, so the file is flushed and
  // closed before LoadState reads it.
  std::ofstream(secure + "/" + kIndexDescriptorFileName, std::ios::binary) << input;

  OfflineSearchDataProcessor processor(std::make_unique<common::PosixFileManager>(secure),
                                       std::make_unique<common::PosixFileManager>(bulk),
                                       kIndexDescriptorFileName,
                                       std::make_unique<ResourceProcessor>());
  if (!processor.LoadState().ok()) return 0;
  // This is a copy: the table edits below change it and leave the processor's own descriptor
  // alone.
  IndexDescriptorProto book = processor.descriptor();

  std::vector<std::string> ids;
  // Up to 8 ids come from resources, then shards fill the list to at most 12. With 3 resources, up
  // to 9 shard ids follow. Duplicates are kept, so later operations also meet repeated ids.
  for (const ResourceMetadata& m : book.resource_metadata()) {
    if (ids.size() == 8) break;
    ids.push_back(m.resource_id());
    // Ids come from the input and become file names here, so one that is no plain path component,
    // or is too long, gets no file. It still stays in the list.
    if (common::IsSafePathComponent(m.resource_id()) && m.resource_id().size() < 200) {
      std::ofstream(bulk + "/" + m.resource_id(), std::ios::binary) << "stored bytes of " << m.resource_id();
    }
  }
  for (const IndexDescriptorProto_Shard& s : book.shard()) {
    if (ids.size() == 12) break;
    ids.push_back(s.resource_id());
  }

  // Each id is looked up before it is removed. For a repeated id, the second pass asks for an
  // entry that is already gone.
  for (const std::string& id : ids) {
    (void)GetResourceKey(id, book);
    FindOrAddResource(id + "z", &book);
    RemoveResource(id, &book);
  }
  // The first id belongs to a shard when the book has no resources.
  if (!ids.empty()) {
    for (int kind : {2, 3}) {
      const data_testing::Download d = data_testing::WriteDownload(
          root, "download", data_testing::SearchHeader(kind, 5, 0, ids[0]), "\x01");
      (void)processor.ProcessResourceFile("delta" + std::to_string(kind), d.path, "", d.verification,
                                          OfflineSearchParameters());
    }
  }
  (void)processor.OnRegionProcessed("region", ids);
  (void)processor.IsEmpty();
  (void)processor.HasActiveRegions();
  // The loop above has edited this copy, so both the shard and its region list are tested before
  // their first elements are read.
  if (!book.shard().empty() && book.shard(0).region_id_size() > 0) {
    (void)processor.DeleteRegion(book.shard(0).region_id(0));
  }
  (void)processor.DeleteRegion("region");
  (void)processor.DeleteResources(ids);
  (void)processor.OnProcessingFinished();
  (void)processor.ProcessCachedPlacesData("saved");
  (void)processor.DeleteAllData();
  // Statuses are discarded throughout, since refusing an operation is a valid outcome for an
  // arbitrary book; what a run looks for is a crash.
  return 0;
}
