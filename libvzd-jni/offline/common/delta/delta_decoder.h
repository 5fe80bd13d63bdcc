// Rebuilds new content from a base stream (the old resource) and a delta
// stream: version 1, then windows of (base skip, source length, Adler-32,
// data length, instruction count, data section, instructions) with the
// default VCDIFF code table and address caches. Addresses always index the
// window's source segment; mode 1 is a zigzag offset back from the window's
// output position.
//
// A window's checksum is checked only when the decoder moves past it, after
// its bytes were handed out: the content is valid only when the stream ends
// without error().
#ifndef VZD_OFFLINE_COMMON_DELTA_DELTA_DECODER_H_
#define VZD_OFFLINE_COMMON_DELTA_DELTA_DECODER_H_

#include <cstdint>
#include <vector>

#include "serix/io/coded_stream.h"
#include "serix/io/zero_copy_stream.h"

namespace carmo_vzd_offline {
namespace common {

class DeltaDecoder : public zentrik::serix::io::ZeroCopyInputStream {
 public:
  static constexpr int kRunChunk = 1024;
  // The largest source segment, and the largest data section, of one window.
  // Together they bound the decoder's memory to 64 MiB; a window the server
  // makes stays far below.
  static constexpr uint32_t kMaxWindowBuffer = 32 << 20;

  // Neither stream is owned. Output beyond `size_limit` bytes, or a window
  // buffer above half of it or above kMaxWindowBuffer, is an error. Window
  // buffers grow as their bytes arrive, never ahead of the input.
  DeltaDecoder(int64_t size_limit, zentrik::serix::io::ZeroCopyInputStream* base,
               zentrik::serix::io::ZeroCopyInputStream* delta);

  bool Next(const void** data, int* size) override;
  void BackUp(int count) override;
  bool Skip(int count) override;
  int64_t ByteCount() const override { return position_ - backed_up_; }

  bool error() const { return error_; }

 private:
  enum class Kind : uint8_t { kNone, kCopy, kAdd, kRun };
  struct Instruction {
    Kind kind = Kind::kNone;
    uint32_t size = 0;
    uint8_t mode = 0;
  };

  // Loads the next opcode, opening windows as needed; false at the end of
  // the delta or on error (error_ tells which).
  bool ReadOpcode();
  bool OpenWindow();
  // Produces the next chunk of the instruction; false on error.
  bool Run(Instruction* instruction);
  bool Fail() {
    error_ = true;
    return false;
  }

  int64_t size_limit_;
  zentrik::serix::io::CodedInputStream base_;
  zentrik::serix::io::CodedInputStream delta_;
  std::vector<uint8_t> source_;
  uint32_t source_length_ = 0;
  std::vector<uint8_t> data_;
  uint32_t data_length_ = 0;
  uint32_t data_position_ = 0;
  std::vector<uint8_t> run_;
  uint32_t near_[4] = {};
  int next_near_ = 0;
  uint32_t same_[768] = {};
  Instruction pending_[2];
  bool size_read_[2] = {false, false};
  uint32_t adler_ = 1;
  uint32_t expected_adler_ = 1;
  uint32_t opcodes_left_ = 0;
  const uint8_t* chunk_ = nullptr;
  int chunk_length_ = 0;
  int backed_up_ = 0;
  bool can_back_up_ = false;
  int64_t position_ = 0;
  int64_t window_start_ = 0;
  bool error_ = false;
};

}  // namespace common
}  // namespace carmo_vzd_offline

#endif  // VZD_OFFLINE_COMMON_DELTA_DELTA_DECODER_H_
