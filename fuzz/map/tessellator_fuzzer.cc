// Polygon loops from any coordinates, integer or float: a loop is added,
// refused with nothing added, or out of range, and never crashes the
// tessellator; an added loop names only its own points and the synthetic
// vertices it made, numbered from the base, and float synthetic vertices are
// finite.
//
// Input: flags (bit 0 float coordinates, bit 1 clear between loops),
// synthetic base (int32), loop count (modulo 8), per loop start and end
// (uint16 each), then the points as raw (x, y) pairs of int32 or float.
#include <stddef.h>
#include <stdint.h>
#include <stdlib.h>

#include <cmath>
#include <memory>
#include <utility>
#include <vector>

#include "byte_reader.h"
#include "map/api/model/tessellator.h"
#include "orvane/log_capture.h"

using vzd_map::LoopResult;
using vzd_map::Tessellator;

namespace {

void Check(bool ok) {
  if (!ok) abort();
}

size_t Created(const Tessellator& t) {
  return t.int_synthetic().size() / 2 + t.float_synthetic().size() / 2;
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  static std::unique_ptr<Tessellator> t = [] {
    orvane_platform::SetLogEcho(false);
    return Tessellator::Create();
  }();
  Check(t != nullptr);
  ByteReader in(data, size);
  const uint8_t flags = in.U8();
  const bool floats = (flags & 1) != 0;
  const int32_t base = in.I32();
  std::vector<std::pair<int32_t, int32_t>> loops(in.U8() % 8);
  for (auto& loop : loops) {
    loop.first = in.U16();
    loop.second = in.U16();
  }
  std::vector<int32_t> ints;
  std::vector<float> fs;
  while (in.left() >= 8) {
    if (floats) {
      fs.push_back(in.F32());
      fs.push_back(in.F32());
    } else {
      ints.push_back(in.I32());
      ints.push_back(in.I32());
    }
  }
  const int32_t points = static_cast<int32_t>((floats ? fs.size() : ints.size()) / 2);

  t->Clear();
  for (const auto& loop : loops) {
    if ((flags & 2) != 0) t->Clear();
    // As Java does: the points are set again for every batch.
    if (floats) {
      t->SetFloatPoints(fs.data(), points);
    } else {
      t->SetIntPoints(ints.data(), points);
    }
    t->set_synthetic_base(base);
    const std::vector<int32_t> indices = t->indices();
    const size_t created = Created(*t);
    const LoopResult result = t->AddLoop(loop.first, loop.second);
    const std::vector<orvane_platform::LogRecord> lines = orvane_platform::TakeLogRecords();
    if (result != LoopResult::kAdded) {
      Check(result != LoopResult::kBeyondPoints || loop.second > points);
      Check(t->indices() == indices && Created(*t) == created);
      Check(lines.size() == (result == LoopResult::kRefused ? 1u : 0u));
      continue;
    }
    Check(lines.empty());
    const size_t added = t->indices().size() - indices.size();
    Check(added % 3 == 0);
    Check(loop.second - loop.first >= 3 || added == 0);
    const int64_t made = static_cast<int64_t>(Created(*t));
    for (size_t i = indices.size(); i < t->indices().size(); ++i) {
      const int64_t index = t->indices()[i];
      const bool own = index >= loop.first && index < loop.second;
      const bool synthetic = index >= base && index < static_cast<int64_t>(base) + made;
      Check(own || synthetic);
    }
    for (float v : t->float_synthetic()) Check(std::isfinite(v));
  }
  return 0;
}
