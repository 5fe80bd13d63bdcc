/*
 * Produces the new content one chunk at a time. Next works through the pending instructions of the
 * current opcode, Run turns each into a pointer and a length, and ReadOpcode refills the two slots
 * once both are done. When a window has no opcodes left, ReadOpcode goes through OpenWindow, which
 * settles the old window's checksum before it loads the next buffers. Chunks point into source_,
 * data_ or run_, so a caller may use one only until its next call to Next or Skip. Once error_ is
 * set nothing clears it, and Next yields no more bytes.
 */
#include "offline/common/delta/delta_decoder.h"

#include <zlib.h>

#include <algorithm>
#include <climits>
#include <new>

#include "base/logging.h"

namespace carmo_vzd_offline {
namespace common {
namespace {

// One entry of the default code table: up to two (kind, size, mode).
struct CodeEntry {
  uint8_t kind[2];
  // A size of 0 means that the real size follows the opcode in the delta as a varint.
  uint8_t size[2];
  uint8_t mode[2];
};

// ReadOpcode casts these numbers straight to DeltaDecoder::Kind, so they must keep the order of
// that enum.
constexpr uint8_t kNoKind = 0, kCopyKind = 1, kAddKind = 2, kRunKind = 3;

struct CodeTable {
  CodeEntry entries[256] = {};
  // The order of the loops is the format: an entry's index is its opcode. RUN is 0, single ADDs
  // are 1 to 18, single COPYs 19 to 162, ADD+COPY pairs 163 to 246 and COPY+ADD pairs 247 to 255.
  CodeTable() {
    int i = 0;
    auto set = [&](uint8_t k1, uint8_t s1, uint8_t m1, uint8_t k2, uint8_t s2, uint8_t m2) {
      entries[i++] = CodeEntry{{k1, k2}, {s1, s2}, {m1, m2}};
    };
    set(kRunKind, 0, 0, kNoKind, 0, 0);
    for (int s = 0; s <= 17; ++s) set(kAddKind, s, 0, kNoKind, 0, 0);
    // Each mode takes 16 opcodes from 19 + 16 * mode: for mode 2, opcode 51 has an explicit size
    // and 52 copies 4 bytes.
    for (int m = 0; m <= 8; ++m) {
      set(kCopyKind, 0, m, kNoKind, 0, 0);
      for (int s = 4; s <= 18; ++s) set(kCopyKind, s, m, kNoKind, 0, 0);
    }
    // The opcode is 163 + 12 * m + 3 * (a - 1) + (c - 4), so ADD 2 with COPY 5 in mode 1 is 163 +
    // 12 + 3 + 1 = 179.
    for (int m = 0; m <= 5; ++m) {
      for (int a = 1; a <= 4; ++a) {
        for (int c = 4; c <= 6; ++c) set(kAddKind, a, 0, kCopyKind, c, m);
      }
    }
    for (int m = 6; m <= 8; ++m) {
      for (int a = 1; a <= 4; ++a) set(kAddKind, a, 0, kCopyKind, 4, m);
    }
    for (int m = 0; m <= 8; ++m) set(kCopyKind, 4, m, kAddKind, 1, 0);
    CHECK_EQ(i, 256);
  }
};

const CodeTable& DefaultCodeTable() {
  // Built on first use and never deleted, so no destructor runs at exit while a decoder may still
  // read it.
  static const CodeTable* table = new CodeTable();
  return *table;
}

// The first allocation of a window buffer; later ones double it.
constexpr size_t kFirstBufferGrowth = 64 << 10;

// Reads `length` bytes into the front of `buffer`, growing it only as the
// bytes arrive, so a length the input declares but cannot back costs no
// memory. The buffer keeps its size for later windows.
bool ReadInto(zentrik::serix::io::CodedInputStream* in, std::vector<uint8_t>* buffer,
              uint32_t length) {
  uint32_t done = 0;
  while (done < length) {
    if (buffer->size() <= done) {
      // For 200000 bytes an empty buffer grows to 65536, 131072 and then 200000, each step only
      // after the previous one was filled.
      const size_t grown =
          std::min<size_t>(length, std::max(kFirstBufferGrowth, buffer->size() * 2));
      try {
        buffer->resize(grown);
      } catch (const std::bad_alloc&) {
        if (done > 0) return false;
        // Nothing read yet: the old bytes need not be kept while growing.
        std::vector<uint8_t>().swap(*buffer);
        try {
          buffer->resize(grown);
        } catch (const std::bad_alloc&) {
          return false;
        }
      }
    }
    // A buffer kept from a larger window can exceed this length, so the read stops at `length`.
    // The cast to int holds because OpenWindow caps the length at 32 MiB.
    const uint32_t n = static_cast<uint32_t>(std::min<size_t>(length, buffer->size())) - done;
    if (!in->ReadRaw(buffer->data() + done, static_cast<int>(n))) return false;
    done += n;
  }
  return true;
}

}  // namespace

DeltaDecoder::DeltaDecoder(int64_t size_limit, zentrik::serix::io::ZeroCopyInputStream* base,
                           zentrik::serix::io::ZeroCopyInputStream* delta)
    : size_limit_(size_limit), base_(base), delta_(delta) {
  base_.SetTotalBytesLimit(INT_MAX, INT_MAX);
  delta_.SetTotalBytesLimit(INT_MAX, INT_MAX);
  uint32_t version = 0;
  // A constructor cannot return a failure, so a missing or different version shows up as error()
  // and a first Next that returns false.
  if (!delta_.ReadVarint32(&version) || version != 1) error_ = true;
}

bool DeltaDecoder::OpenWindow() {
  // Windows without opcodes are passed in a loop, never by recursion.
  while (opcodes_left_ == 0) {
    // Before the first window both values are 1, the Adler-32 of no bytes, so this check passes.
    if (adler_ != expected_adler_) return Fail();
    if (data_position_ < data_length_) {
      LOG(ERROR) << (data_length_ - data_position_) << " unused bytes of additional data.";
    }
    data_position_ = 0;
    data_length_ = 0;
    source_length_ = 0;
    // Cached addresses index one window's source segment and mean nothing in the next, so both
    // caches restart at zero.
    std::fill(near_, near_ + 4, 0);
    next_near_ = 0;
    std::fill(same_, same_ + 768, 0);

    // The delta may end only before the first byte of a header. The position tells that case from
    // a varint cut in the middle.
    const int start = delta_.CurrentPosition();
    uint32_t skip, source_length, checksum, data_length, count;
    if (!delta_.ReadVarint32(&skip)) {
      if (delta_.CurrentPosition() == start) return false;  // clean end
      return Fail();
    }
    if (!delta_.ReadVarint32(&source_length) || !delta_.ReadLittleEndian32(&checksum) ||
        !delta_.ReadVarint32(&data_length) || !delta_.ReadVarint32(&count)) {
      return Fail();
    }
    // The base is only read forward, so `skip` counts from the end of the previous source segment:
    // after skip 10 and length 100, a skip of 5 starts the next segment at 115. Steps are capped
    // because Skip takes an int.
    for (uint32_t left = skip; left > 0;) {
      const uint32_t n = std::min<uint32_t>(left, INT_MAX);
      if (!base_.Skip(static_cast<int>(n))) return Fail();
      left -= n;
    }
    // Checked before anything is read: with a size limit of 100, a declared source or data length
    // above 50 fails.
    const int64_t buffer_limit = std::min<int64_t>(size_limit_ / 2, kMaxWindowBuffer);
    if (source_length > buffer_limit || data_length > buffer_limit) return Fail();
    if (!ReadInto(&base_, &source_, source_length)) return Fail();
    if (!ReadInto(&delta_, &data_, data_length)) return Fail();
    // The vectors can hold stale bytes from a larger window, so these lengths, not the vector
    // sizes, bound what instructions may touch.
    source_length_ = source_length;
    data_length_ = data_length;
    window_start_ = position_;
    expected_adler_ = checksum;
    adler_ = 1;
    opcodes_left_ = count;
  }
  return true;
}

bool DeltaDecoder::ReadOpcode() {
  if (opcodes_left_ == 0 && !OpenWindow()) return false;
  // The count is of opcodes, not instructions: a paired opcode fills both slots but is counted
  // once.
  --opcodes_left_;
  uint8_t opcode;
  if (!delta_.ReadRaw(&opcode, 1)) return Fail();
  const CodeEntry& entry = DefaultCodeTable().entries[opcode];
  for (int i = 0; i < 2; ++i) {
    pending_[i].kind = static_cast<Kind>(entry.kind[i]);
    pending_[i].size = entry.size[i];
    pending_[i].mode = entry.mode[i];
    size_read_[i] = entry.size[i] != 0;
  }
  return true;
}

bool DeltaDecoder::Run(Instruction* instruction) {
  // The slot comes from the pointer, so the argument must be an element of pending_.
  const int slot = instruction == &pending_[0] ? 0 : 1;
  // A long RUN comes back here for each chunk, and the flag stops it from reading its size varint
  // again.
  if (!size_read_[slot]) {
    if (!delta_.ReadVarint32(&instruction->size)) return Fail();
    size_read_[slot] = true;
  }
  const uint32_t size = instruction->size;
  chunk_length_ = 0;
  switch (instruction->kind) {
    case Kind::kCopy: {
      uint32_t address = 0;
      const int mode = instruction->mode;
      if (mode > 8) return Fail();
      if (mode >= 6) {
        uint8_t b;
        if (!delta_.ReadRaw(&b, 1)) return Fail();
        // Modes 6 to 8 each select 256 of the 768 slots. Address 1000 was stored at 1000 % 768 =
        // 232, so mode 6 with byte 232 finds it.
        address = same_[(mode - 6) * 256 + b];
      } else {
        uint32_t operand;
        if (!delta_.ReadVarint32(&operand)) return Fail();
        if (mode == 0) {
          address = operand;
        } else if (mode == 1) {
          // Zigzag: operand 2 gives 1, one byte back from `here`, and operand 3 gives -2, two
          // bytes forward.
          const int64_t d = (operand >> 1) ^ -static_cast<int64_t>(operand & 1);
          const int64_t here = position_ - window_start_;
          if (d > here) return Fail();
          const int64_t a = here - d;
          if (a < 0 || a > UINT32_MAX) return Fail();
          address = static_cast<uint32_t>(a);
        } else {
          address = near_[mode - 2] + operand;  // wraps as 32-bit, then bounds-checked
        }
      }
      // Each COPY enters both caches, whatever its mode, so the encoder and decoder stay in step
      // only if this runs once per COPY.
      near_[next_near_] = address;
      next_near_ = (next_near_ + 1) % 4;
      same_[address % 768] = address;
      // Comparing with the remainder avoids an overflow in address + size: in a source of 100
      // bytes, address 96 leaves 4, so size 5 fails.
      if (address > source_length_ || size > source_length_ - address) return Fail();
      chunk_ = source_.data() + address;
      chunk_length_ = static_cast<int>(size);
      instruction->kind = Kind::kNone;
      break;
    }
    case Kind::kAdd:
      if (data_position_ > data_length_ || size > data_length_ - data_position_) return Fail();
      chunk_ = data_.data() + data_position_;
      chunk_length_ = static_cast<int>(size);
      data_position_ += size;
      instruction->kind = Kind::kNone;
      break;
    case Kind::kRun: {
      // An empty RUN takes no byte from the data section.
      if (size == 0) {
        instruction->kind = Kind::kNone;
        break;
      }
      if (data_position_ >= data_length_) return Fail();
      const uint8_t byte = data_[data_position_];
      const size_t n = std::min<uint32_t>(size, kRunChunk);
      if (!run_.empty() && run_[0] != byte) run_.clear();
      run_.assign(n, byte);
      chunk_ = run_.data();
      chunk_length_ = static_cast<int>(n);
      // The data byte is passed only with the last chunk, so the chunks before it read the same
      // byte again. A RUN of 5000 gives four chunks of 1024 and one of 904.
      if (size > n) {
        instruction->size = size - static_cast<uint32_t>(n);
      } else {
        ++data_position_;
        instruction->kind = Kind::kNone;
      }
      break;
    }
    case Kind::kNone:
      break;
  }
  // Checked before position_ moves, so a refused chunk is neither counted nor handed out.
  if (chunk_length_ > size_limit_ - position_) return Fail();
  if (chunk_length_ > 0) {
    position_ += chunk_length_;
    adler_ = static_cast<uint32_t>(adler32(adler_, chunk_, static_cast<uInt>(chunk_length_)));
  }
  return true;
}

bool DeltaDecoder::Next(const void** data, int* size) {
  can_back_up_ = false;
  if (error_) return false;
  if (backed_up_ > 0) {
    *data = chunk_ + chunk_length_ - backed_up_;
    *size = backed_up_;
    // Moves the chunk's start to the returned tail, so a second BackUp is measured against what
    // the caller just got. position_ and adler_ already include these bytes and must not change.
    chunk_ += chunk_length_ - backed_up_;
    chunk_length_ = backed_up_;
    backed_up_ = 0;
    can_back_up_ = true;
    return true;
  }
  for (;;) {
    Instruction* instruction = nullptr;
    if (pending_[0].kind != Kind::kNone) {
      instruction = &pending_[0];
    } else if (pending_[1].kind != Kind::kNone) {
      instruction = &pending_[1];
    } else if (!ReadOpcode()) {
      return false;
    } else {
      // The opcode only filled the slots, so the loop looks at them again from the first one.
      continue;
    }
    if (!Run(instruction)) return false;
    if (chunk_length_ > 0) break;  // an empty instruction yields nothing
  }
  *data = chunk_;
  *size = chunk_length_;
  can_back_up_ = true;
  return true;
}

// Valid once after a Next that returned bytes, and for no more than that chunk's length. Any other
// call is an error that ends the stream.
void DeltaDecoder::BackUp(int count) {
  if (!can_back_up_ || count < 0 || count > chunk_length_) {
    error_ = true;
    return;
  }
  backed_up_ = count;
  can_back_up_ = false;
}

bool DeltaDecoder::Skip(int count) {
  if (count < 0) return Fail();
  int64_t left = count;
  while (left > 0) {
    const void* data;
    int size;
    if (!Next(&data, &size)) return false;
    // The chunk reaches past the target, so its tail goes back and the next Next starts exactly
    // there.
    if (size > left) {
      BackUp(static_cast<int>(size - left));
      return true;
    }
    left -= size;
  }
  return true;
}

}  // namespace common
}  // namespace carmo_vzd_offline
