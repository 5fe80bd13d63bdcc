// The append-only road-graph data files: how a cell's two files are named,
// and the sink through which the converter appends to one of them.
#ifndef VZD_OFFLINE_ROUTING_STORE_DATA_SINK_H_
#define VZD_OFFLINE_ROUTING_STORE_DATA_SINK_H_

#include <stdint.h>

#include <memory>
#include <string>
#include <vector>

#include "offline/common/encryption/key_record.h"
#include "offline/common/io/reader.h"
#include "offline/common/io/syscalls.h"
#include "offline/common/status.h"
#include "offline/common/statusor.h"
#include "offline/routing/store/routing_db.h"

namespace carmo_vzd_offline {
namespace routing {

// All cells of one level-9 square and dataset share their two files.
constexpr int kDataFileSquareLevel = 9;

// The two file ids of the cell's data (16 lowercase hex digits each) and,
// when `read_ahead` is given, whether each is to be read ahead (mode 1 and
// the second file).
void CellDataFileIds(const RoutingDB::PrimaryKey& key, int mode, std::vector<std::string>* ids,
                     std::vector<bool>* read_ahead = nullptr);

class DataSink {
 public:
  DataSink() = default;
  DataSink(const DataSink&) = delete;
  DataSink& operator=(const DataSink&) = delete;
  virtual ~DataSink() = default;

  virtual Status Append(const char* bytes, int64_t length) = 0;
  virtual Status Close() = 0;
  // Bytes in the file: where the next append lands.
  virtual uint64_t size() const = 0;

  // The encryptor the converter attached (null until then).
  common::AdvanceableEncryptor* encryptor() const { return encryptor_.get(); }
  void set_encryptor(std::unique_ptr<common::AdvanceableEncryptor> e) { encryptor_ = std::move(e); }

 private:
  std::unique_ptr<common::AdvanceableEncryptor> encryptor_;
};

class FileDataSinkImpl : public DataSink {
 public:
  // Opens `path` for appending (created when missing).
  static StatusOr<std::unique_ptr<FileDataSinkImpl>> Create(const std::string& path,
                                                           common::Syscalls& sys);
  // Closes an open file; the result is dropped.
  ~FileDataSinkImpl() override;

  // Null bytes, a negative length or a closed sink: (2, 2000). A failed
  // write: its code with 2011, and the sink refuses every later append.
  Status Append(const char* bytes, int64_t length) override;
  // An empty file is removed. A failed close: its code with 2012.
  Status Close() override;
  uint64_t size() const override { return size_; }
  const std::string& path() const { return path_; }

 private:
  FileDataSinkImpl(std::unique_ptr<common::Writer> writer, const std::string& path,
                   uint64_t size, common::Syscalls& sys)
      : size_(size), writer_(std::move(writer)), path_(path), sys_(sys) {}

  uint64_t size_;
  std::unique_ptr<common::Writer> writer_;
  std::string path_;
  common::Syscalls& sys_;
  bool failed_ = false;
};

}  // namespace routing
}  // namespace carmo_vzd_offline

#endif  // VZD_OFFLINE_ROUTING_STORE_DATA_SINK_H_
