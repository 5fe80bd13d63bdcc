// A routing store opened over an arbitrary "index" and one superblock file,
// then queried. Input: a 4-byte little-endian length L, L bytes of "index",
// the rest is the file of the index's first superblock (when it names one).
#include <stddef.h>
#include <stdint.h>

#include <filesystem>
#include <fstream>
#include <string>

#include "fuzz_root.h"
#include "offline/common/io/syscalls.h"
#include "offline/routing/store/routing_db.h"

namespace {

namespace fs = std::filesystem;
using carmo_vzd_offline::routing::DecodeLengthPrefixedZlib;
using carmo_vzd_offline::routing::RCellHeader;
using carmo_vzd_offline::routing::RCellIndex;
using carmo_vzd_offline::routing::RoutingDB;

const std::string& Root() { return FuzzRoot("rstore_fuzz"); }

// What reaches the disk in a crash is not what is fuzzed here: the commit's
// flushes are skipped, so that an input costs its parsing and not a wait for
// the disk (they made the fuzzer run about a hundred inputs a second).
class UnflushedSyscalls : public carmo_vzd_offline::common::Syscalls {
 public:
  int FSync(int) override { return 0; }
  int SyncFs(int) override { return 0; }
  void Sync() override {}
};

void Put(const std::string& path, const std::string& bytes) {
  std::ofstream(path, std::ios::binary | std::ios::trunc) << bytes;
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  if (size < 4) return 0;
  const uint32_t length = data[0] | data[1] << 8 | data[2] << 16 | static_cast<uint32_t>(data[3]) << 24;
  if (length > size - 4) return 0;
  const std::string index(reinterpret_cast<const char*>(data) + 4, length);
  const std::string superblock(reinterpret_cast<const char*>(data) + 4 + length, size - 4 - length);
  const std::string& root = Root();
  std::error_code ec;
  for (const auto& e : fs::directory_iterator(root, ec)) fs::remove_all(e.path(), ec);
  Put(root + "/index", index);
  // Name the superblock file as the index does, so that the queries reach it.
  std::string message;
  RCellIndex parsed;
  if (DecodeLengthPrefixedZlib(index, carmo_vzd_offline::routing::kMaxIndexBytes, &message).ok() &&
      parsed.ParseFromStringWithin(message, carmo_vzd_offline::routing::kMaxParsedIndexBytes) &&
      parsed.superblocks_size() > 0) {
    const std::string& name = parsed.superblocks(0).name();
    if (name.find('/') == std::string::npos && name.size() < 200) {
      Put(root + "/superblock-" + name, superblock);
    }
  }
  std::shared_ptr<RoutingDB> db;
  static UnflushedSyscalls* sys = new UnflushedSyscalls();
  if (!RoutingDB::Open(root, root, &db, *sys).ok()) return 0;
  auto all = [](const RoutingDB::PrimaryKey&, const RCellHeader& h) {
    h.ComputeByteSize();
    return true;
  };
  db->ForEachRCell(all);
  db->ForEachRCellNeedingConversion(all);
  db->ForEachRCellInRegion("r", all);
  db->ForEachRCellAtCoordinates(100, 100, [](int, int, int, int, int) { return true; });
  db->ForEachDataset([](const carmo_vzd_offline::routing::DatasetEntry&) { return true; });
  const RCellHeader* h;
  db->FindRCellHeader(0, 0, 9, 1, &h);
  bool empty;
  db->IsEmpty(&empty);
  // A commit over what was read must not fail on its own data.
  db->SetRCellHeader({0, 0, 9, 1, 1}, RCellHeader());
  db->WriteAll();
  return 0;
}
