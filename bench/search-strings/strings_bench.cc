/*
 * Times the reading and writing of grouped string tiles, a string cache and the decoding of one
 * coded feature, each next to a simpler baseline. Synthetic strings are written as a wire tile,
 * grouped and compressed, then split into data and descriptor; MakeStoredTile also cuts out the
 * compressed middle group and picks a string inside it. The cold read can thus be set against
 * decompressing that same group alone. The cache is compared with a hash map, the decoder with a
 * message parse, and grouping with one plain zlib call. Most fixtures are built before the timed
 * loops, and a failed setup step aborts.
 */
#include <benchmark/benchmark.h>

#include <string>
#include <unordered_map>
#include <utility>
#include <vector>

#include "offline/common/compression/compression.h"
#include "offline/common/io/string_reader.h"
#include "offline/search/feature/grouped_string_source.h"
#include "offline/search/feature/grouping_streams.h"
#include "offline/search/feature/string_source.h"
#include "offline/search/feature/testing/wire_tile_writer.h"
#include "offline/search/proto/search_internal_protos.sx.h"
#include "offline/search/transcode/transcode.h"
#include "util/coding/varint.h"
#include "zipko/zipko.h"

namespace carmo_vzd_offline {
namespace search {
namespace {

// Feature-like strings: a run of names with varying tails, ~150 bytes each.
std::vector<std::string> TileStrings(size_t count) {
  // The text is the same on every run. Each string is filled up to exactly 150 bytes with letters
  // that repeat after 26, starting at a point that depends on i.
  std::vector<std::string> out;
  for (size_t i = 0; i < count; ++i) {
    std::string s = "Feature street " + std::to_string(i) + " / district " + std::to_string(i % 17) + " ";
    while (s.size() < 150) s += static_cast<char>('a' + (i * 31 + s.size() * 7) % 26);
    out.push_back(s);
  }
  return out;
}

std::string WireTileOf(const std::vector<std::string>& strings) {
  WireTile tile;
  tile.strings = strings;
  return WriteWireTile(tile);
}

uint32_t Word(const std::string& bytes, size_t at) {
  uint32_t v = 0;
  // Reads four bytes as a little-endian number, so 01 02 00 00 gives 513. The cast to uint8_t
  // keeps bytes above 127 from sign-extending; at + 4 must not pass the end.
  for (int i = 3; i >= 0; --i) v = (v << 8) | static_cast<uint8_t>(bytes[at + i]);
  return v;
}

struct StoredTile {
  std::string data;
  StringSourceProto source;
  std::string middle_group;  // the compressed bytes of the middle group
  uint32_t middle_string = 0;
};

// Compression 0 yields a group that zipko can unpack, 1 one for zlib; the group benchmarks below
// rely on that pairing.
StoredTile MakeStoredTile(int32_t compression) {
  StoredTile tile;
  auto stored = GroupTile(compression, WireTileOf(TileStrings(2000)));
  if (!stored.ok()) std::abort();
  FeatureSourceDescriptorProto descriptor;
  if (!SplitStoredTile(stored.value(), &tile.data, &descriptor).ok()) std::abort();
  tile.source = descriptor.format().message_feature_source().string_source();
  // The last word is the group count n. The footer holds n string bounds, n + 1 byte offsets and
  // that count, 2n + 2 words or (n + 1) * 8 bytes. With n = 4 it takes 40 bytes, and group 2 has
  // its offsets at footer bytes 24 and 28 and its string bounds at 4 and 8. The tile needs at
  // least two groups, since the lower bound is read from word g - 1.
  const uint32_t n = Word(tile.data, tile.data.size() - 4);
  const size_t footer = tile.data.size() - (size_t{n} + 1) * 8;
  const uint32_t g = n / 2;
  const uint32_t begin = Word(tile.data, footer + 4 * (n + g));
  const uint32_t end = Word(tile.data, footer + 4 * (n + g + 1));
  std::string_view group(tile.data.data() + begin, end - begin);
  uint32_t length = 0;
  // A group starts with a varint giving the size of its compressed bytes. Only that many are kept,
  // without the prefix or anything after them.
  const char* body = Varint::Parse32WithLimit(group.data(), group.data() + group.size(), &length);
  tile.middle_group.assign(body, length);
  // A string in the middle of that group.
  tile.middle_string = (Word(tile.data, footer + 4 * (g - 1)) + Word(tile.data, footer + 4 * g)) / 2;
  return tile;
}

void BM_GetStringCold(benchmark::State& state) {
  const StoredTile tile = MakeStoredTile(static_cast<int32_t>(state.range(0)));
  auto source = MakeTileStringSource(
      tile.source, nullptr, std::make_unique<common::StringReader>(std::make_unique<StringDataMemBlock>(tile.data)),
      nullptr);
  if (!source.ok()) std::abort();
  for (auto _ : state) {
    // Asks for the same string each time, from a source opened once before the loop.
    auto s = source.value()->GetString(tile.middle_string);
    benchmark::DoNotOptimize(s);
  }
}
BENCHMARK(BM_GetStringCold)->Arg(0)->Arg(1);

void BM_ZipkoUncompressGroup(benchmark::State& state) {
  const StoredTile tile = MakeStoredTile(0);
  for (auto _ : state) {
    // A new string per iteration keeps the output's allocation in the timing, here and in the zlib
    // counterpart.
    std::string out;
    benchmark::DoNotOptimize(zipko::UncompressToString(tile.middle_group.data(), tile.middle_group.size(), &out));
    benchmark::DoNotOptimize(out);
  }
}
BENCHMARK(BM_ZipkoUncompressGroup);

void BM_ZlibInflateGroup(benchmark::State& state) {
  const StoredTile tile = MakeStoredTile(1);
  for (auto _ : state) {
    std::string out;
    benchmark::DoNotOptimize(
        common::InflateLengthPrefixed(tile.middle_group.data(), tile.middle_group.size(), &out));
    benchmark::DoNotOptimize(out);
  }
}
BENCHMARK(BM_ZlibInflateGroup);

constexpr uint32_t kCachedStrings = 4096;

void BM_CacheHit(benchmark::State& state) {
  StringSourceCache cache(2097152);
  const std::vector<std::string> strings = TileStrings(kCachedStrings);
  // Each index that the loop asks for is inserted first under the same 7. The 4096 strings hold
  // 614400 bytes of text.
  for (uint32_t i = 0; i < kCachedStrings; ++i) cache.Insert(7, i, strings[i]);
  uint32_t i = 0;
  std::string out;
  for (auto _ : state) {
    benchmark::DoNotOptimize(cache.Lookup(7, i, &out));
    i = (i + 1) % kCachedStrings;
  }
}
BENCHMARK(BM_CacheHit);

struct PairHash {
  size_t operator()(const std::pair<uint32_t, uint32_t>& k) const {
    // The standard library has no hash for pairs, so both halves are packed into 64 bits without
    // loss: {7, 5} becomes 0x700000005.
    return std::hash<uint64_t>()((uint64_t{k.first} << 32) | k.second);
  }
};

void BM_UnorderedMapHit(benchmark::State& state) {
  std::unordered_map<std::pair<uint32_t, uint32_t>, std::string, PairHash> map;
  const std::vector<std::string> strings = TileStrings(kCachedStrings);
  for (uint32_t i = 0; i < kCachedStrings; ++i) map[{7, i}] = strings[i];
  uint32_t i = 0;
  std::string out;
  for (auto _ : state) {
    auto it = map.find({7, i});
    // Copies the string out, as the cache lookup also fills an output string. Every key was
    // inserted, so the iterator is never end.
    out = it->second;
    benchmark::DoNotOptimize(out);
    i = (i + 1) % kCachedStrings;
  }
}
BENCHMARK(BM_UnorderedMapHit);

transcode::IntFormat FixedWidth(int bytes) {
  transcode::IntFormat f;
  f.mutable_fixed_int()->set_num_bytes(bytes);
  return f;
}

// The width of the length limits the string: one byte allows 255 bytes, two allow 65535.
transcode::StringFormat PrefixLength(int bytes) {
  transcode::StringFormat f;
  *f.mutable_prefix_length()->mutable_length_format() = FixedWidth(bytes);
  return f;
}

// The coding of a feature: fprint, centre, type, names, index names,
// polyline, score and label.
transcode::StringFormat FeatureFormat() {
  transcode::StringFormat format;
  auto* message = format.mutable_message();
  auto add = [message](int number) {
    auto* field = message->add_fields();
    field->set_field_number(number);
    return field;
  };
  *add(1)->mutable_varint() = FixedWidth(8);
  *add(2)->mutable_length_delimited() = PrefixLength(1);
  *add(4)->mutable_varint() = FixedWidth(2);
  *add(5)->mutable_length_delimited() = PrefixLength(1);
  *add(6)->mutable_length_delimited() = PrefixLength(2);
  *add(9)->mutable_length_delimited() = PrefixLength(2);
  *add(11)->mutable_fixed32() = FixedWidth(4);
  *add(14)->mutable_length_delimited() = PrefixLength(1);
  auto* packing = message->mutable_counts_format()->mutable_bit_packing();
  // Two bits count up to 3 occurrences of a field, enough for the two original names in
  // FeatureBytes.
  for (int i = 0; i <= 14; ++i) packing->add_values()->set_num_bits(2);  // one per number to 14
  return format;
}

std::string FeatureBytes() {
  FeatureDataProto feature;
  feature.set_fprint(0x123456789abcLL);
  feature.mutable_center()->set_lat(48.137f);
  feature.mutable_center()->set_lng(11.575f);
  // Must fit the two bytes that FeatureFormat gives the type; 0x1234 is 4660, below 65536.
  feature.set_feature_type(0x1234);
  for (const char* name : {"Marienplatz", "Place Marie"}) {
    auto* original = feature.add_original_name();
    original->set_text(name);
    original->set_language("de");
  }
  feature.set_names(std::string(40, 'n'));
  feature.set_polyline(std::string(120, 'p'));
  feature.set_score(0.75f);
  feature.set_label("Marienplatz 1");
  return feature.SerializeAsString();
}

void BM_MessageDecode(benchmark::State& state) {
  auto encoder = transcode::MakeStringEncoder(FeatureFormat());
  // The decoder needs the very format the encoder used, as the coded bytes are read by its widths
  // and field list.
  auto decoder = transcode::MakeStringDecoder(FeatureFormat());
  if (!encoder.ok() || !decoder.ok()) std::abort();
  std::string coded;
  if (!encoder.value()->Encode(FeatureBytes(), &coded).ok()) std::abort();
  for (auto _ : state) {
    // Decode gets the view by pointer, so each iteration starts with a fresh one over the whole
    // coded feature.
    std::string_view in(coded);
    std::string out;
    benchmark::DoNotOptimize(decoder.value()->Decode(&in, &out));
    benchmark::DoNotOptimize(out);
  }
}
BENCHMARK(BM_MessageDecode);

void BM_SerixParse(benchmark::State& state) {
  const std::string bytes = FeatureBytes();
  // One message is parsed into again and again, so its construction is not timed.
  FeatureDataProto feature;
  for (auto _ : state) {
    benchmark::DoNotOptimize(feature.ParseFromString(bytes));
  }
}
BENCHMARK(BM_SerixParse);

void BM_Grouping(benchmark::State& state) {
  const std::string wire = WireTileOf(TileStrings(4000));
  for (auto _ : state) {
    auto stored = GroupTile(static_cast<int32_t>(state.range(0)), wire);
    benchmark::DoNotOptimize(stored);
  }
  // Counts the whole wire tile, framing included, whereas BM_ZlibLevel9 counts just its 600000
  // bytes of joined strings.
  state.SetBytesProcessed(static_cast<int64_t>(state.iterations() * wire.size()));
}
BENCHMARK(BM_Grouping)->Arg(0)->Arg(1);

void BM_ZlibLevel9(benchmark::State& state) {
  std::string strings;
  // Joins the same 4000 strings that BM_Grouping stores, so that zlib sees them as one block with
  // no groups.
  for (const std::string& s : TileStrings(4000)) strings += s;
  for (auto _ : state) {
    std::string out = common::ZlibCompress(strings.data(), strings.size());
    benchmark::DoNotOptimize(out);
  }
  state.SetBytesProcessed(static_cast<int64_t>(state.iterations() * strings.size()));
}
BENCHMARK(BM_ZlibLevel9);

}  // namespace
}  // namespace search
}  // namespace carmo_vzd_offline
