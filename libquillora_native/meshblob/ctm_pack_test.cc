#include <zlib.h>

#include <atomic>
#include <cstdint>
#include <string>
#include <thread>
#include <vector>

#include <gtest/gtest.h>

#include "meshblob/ctm_internal.h"

namespace quillora {
namespace {

using ctm_internal::ZlibPack;

struct Input {
  const char* name;
  std::vector<uint8_t> bytes;
};

std::vector<uint8_t> Repeated(size_t n, uint8_t b) { return std::vector<uint8_t>(n, b); }

// Bytes no dictionary coder shrinks (stored blocks).
std::vector<uint8_t> Noise(size_t n, uint32_t seed) {
  std::vector<uint8_t> v(n);
  for (uint8_t& b : v) {
    seed = seed * 1664525u + 1013904223u;
    b = static_cast<uint8_t>(seed >> 24);
  }
  return v;
}

// Runs of a few letters with long repeats far apart: matches across the
// whole window, several blocks of symbols.
std::vector<uint8_t> Text(size_t n) {
  std::vector<uint8_t> v(n);
  uint32_t seed = 7;
  for (size_t i = 0; i < n; ++i) {
    seed = seed * 1664525u + 1013904223u;
    v[i] = i >= 40000 && (seed >> 28) != 0 ? v[i - 40000 + (i % 3)] : 'a' + (seed >> 29);
  }
  return v;
}

// The byte planes of a small delta-coded array, as a stroke's blob holds.
std::vector<uint8_t> StrokePlanes(uint32_t n) {
  std::vector<uint8_t> v(size_t{n} * 4 * 3, 0);
  for (uint32_t i = 0; i < n * 3; ++i) {
    v[size_t{n} * 3 * 3 + i] = static_cast<uint8_t>((i * 37) % 11);
    v[size_t{n} * 3 * 2 + i] = static_cast<uint8_t>(i % 3 == 0);
  }
  return v;
}

// A short period cut off mid-way: its last match runs to the end of the
// input, where a reset stream still holds the bytes of a longer one.
std::vector<uint8_t> Periodic(size_t n, size_t period) {
  std::vector<uint8_t> v(n);
  for (size_t i = 0; i < n; ++i) v[i] = static_cast<uint8_t>('a' + i % period * 5 % 26);
  return v;
}

std::vector<Input> Inputs() {
  std::vector<Input> inputs = {
      {"empty", {}},
      {"one byte", {0x5a}},
      {"three bytes", {'a', 'b', 'c'}},
      {"a longest match", Repeated(258, 'x')},
      {"past a longest match", Repeated(259, 'x')},
      {"stroke planes", StrokePlanes(41)},
      {"a period ending mid-way", Periodic(1000, 7)},
      {"zeros beyond the window", Repeated(70000, 0)},
      {"text over many blocks", Text(300000)},
      {"incompressible", Noise(200000, 11)},
      {"incompressible and short", Noise(300, 5)},
  };
  // Around zlib's own sizes at the default memory level: a block of
  // literals ends after 16383 symbols, the window is 32 KiB, and its 64 KiB
  // buffer slides once 262 bytes are left before its end.
  for (size_t n : {16383, 16384, 16385}) {
    inputs.push_back({"literals around a block's symbols", Noise(n, static_cast<uint32_t>(n))});
  }
  for (size_t n : {32767, 32768, 32769, 65273, 65274, 65275, 65536, 65537}) {
    inputs.push_back({"matches around the window's sizes", Text(n)});
  }
  return inputs;
}

struct Packed {
  int result;
  std::vector<uint8_t> bytes;
};

Packed Compress2(const std::vector<uint8_t>& in, int level) {
  uLongf size = compressBound(static_cast<uLong>(in.size()));
  std::vector<uint8_t> out(size);
  const int result = compress2(out.data(), &size, in.data(), static_cast<uLong>(in.size()), level);
  out.resize(result == Z_OK ? size : 0);
  return {result, out};
}

// `out` is the thread's kind of buffer: kept between arrays, longer than
// what the last one needed.
Packed Kept(const std::vector<uint8_t>& in, int level, std::vector<uint8_t>* out) {
  size_t size = 0;
  const int result = ZlibPack(in.data(), in.size(), level, out, &size);
  if (result != Z_OK) return {result, {}};
  EXPECT_GE(out->size(), size);
  return {result, std::vector<uint8_t>(out->begin(), out->begin() + size)};
}

// Every input at every level through the thread's kept stream, in an order
// where large and small arrays follow each other (a stream reset after a
// large array still holds its window and hash chains), against compress2 on
// a stream of its own.
TEST(CtmZlibPack, KeptStreamWritesCompress2sBytes) {
  const std::vector<Input> inputs = Inputs();
  std::vector<uint8_t> out;
  for (int level : {4, 0, 1, 6, 9, Z_DEFAULT_COMPRESSION, 4}) {
    for (int pass = 0; pass < 2; ++pass) {
      for (size_t j = 0; j < inputs.size(); ++j) {
        const Input& input = inputs[pass == 0 ? j : inputs.size() - 1 - j];
        SCOPED_TRACE(std::string(input.name) + " at level " + std::to_string(level));
        const Packed want = Compress2(input.bytes, level);
        ASSERT_EQ(want.result, Z_OK);
        const Packed got = Kept(input.bytes, level, &out);
        ASSERT_EQ(got.result, Z_OK);
        EXPECT_EQ(got.bytes, want.bytes);
      }
    }
  }
}

// The same arrays with the level changing at every one: the kept stream is
// made again for each new level.
TEST(CtmZlibPack, LevelChangesBetweenArraysKeepCompress2sBytes) {
  const std::vector<Input> inputs = Inputs();
  std::vector<uint8_t> out;
  int level = 0;
  for (int round = 0; round < 3; ++round) {
    for (const Input& input : inputs) {
      level = (level + 4) % 10;
      SCOPED_TRACE(std::string(input.name) + " at level " + std::to_string(level));
      EXPECT_EQ(Kept(input.bytes, level, &out).bytes, Compress2(input.bytes, level).bytes);
    }
  }
}

// Threads packing at once, each through a stream of its own, in orders of
// their own, then ending: every array is compress2's, and each thread's
// stream is freed when it ends (a leak check would report it otherwise).
TEST(CtmZlibPack, ThreadsPackingAtOnceWriteCompress2sBytes) {
  const std::vector<Input> inputs = Inputs();
  std::vector<std::vector<uint8_t>> want;
  for (const Input& input : inputs) want.push_back(Compress2(input.bytes, 4).bytes);
  std::atomic<int> wrong{0};
  for (int round = 0; round < 2; ++round) {
    std::vector<std::thread> threads;
    for (size_t t = 0; t < 4; ++t) {
      threads.emplace_back([&, t] {
        std::vector<uint8_t> out;
        for (size_t i = 0; i < 2 * inputs.size(); ++i) {
          const size_t j = (i * (2 * t + 1) + t) % inputs.size();
          if (Kept(inputs[j].bytes, 4, &out).bytes != want[j]) ++wrong;
        }
      });
    }
    for (std::thread& thread : threads) thread.join();
  }
  EXPECT_EQ(wrong.load(), 0);
}

// A level zlib refuses fails as compress2 fails, and the next array packs
// as before.
TEST(CtmZlibPack, RefusedLevelFailsAsCompress2AndTheNextArrayPacks) {
  const std::vector<uint8_t> in = StrokePlanes(30);
  std::vector<uint8_t> out;
  ASSERT_EQ(Kept(in, 4, &out).bytes, Compress2(in, 4).bytes);
  for (int level : {10, -2}) {
    SCOPED_TRACE(level);
    const int want = Compress2(in, level).result;
    EXPECT_NE(want, Z_OK);
    EXPECT_EQ(Kept(in, level, &out).result, want);
    EXPECT_EQ(Kept(in, 4, &out).bytes, Compress2(in, 4).bytes);
  }
}

}  // namespace
}  // namespace quillora
