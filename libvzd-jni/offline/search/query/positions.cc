#include "offline/search/query/positions.h"

#include <inttypes.h>
#include <stdio.h>
#include <string.h>

#include <cmath>
#include <memory>
#include <utility>

#include "base/run_once.h"
#include "pattr/pattr.h"
#include "util/geometry/spherix_latlng.h"
#include "util/geometry/spherix_latlngrect.h"

namespace carmo_vzd_offline {
namespace search {
namespace {

constexpr uint64_t kFprintKey = 0x1f78a4f3d9b2a95cULL;
constexpr uint64_t kFprintModulus = 2251;
constexpr double kRadiansPerDegree = 0.017453292519943295;

common::Status Damaged() { return common::Status(common::kUnknown, 0); }

// The documents of the term in "fprint" within one shard of the index;
// none added when the term is absent there. False when the index cannot
// answer.
bool LookUpFprint(const InvertedIndex& index, size_t shard, const std::string& term, TermDocs* out) {
  static const std::string* const kSection = new std::string("fprint");
  out->Clear();
  if (!index.GetShardTermDocs(shard, term, *kSection, out)) return false;
  out->Start();
  return true;
}

// Building blocks of the coordinate forms (UTF-8).
#define DEGREE_MARK "(?:\xC2\xB0|\xC2\xBA)"
#define MINUTE_MARK "(?:`|'|\xE2\x80\xB2|\xE2\x80\x99|\xC2\xB4)"
#define SECOND_MARK "(?:\"|\xE2\x80\xB3|\xE2\x80\x9D|''|``)"
#define DECIMAL "\\d+(?:\\.\\d*)?"
#define DMS_SHAPE "\\d+(?:" DEGREE_MARK "|\\s)\\s*\\d+(?:" MINUTE_MARK "|\\s)\\s*" DECIMAL "(?:" SECOND_MARK ")?"
#define DM_SHAPE "\\d+(?:" DEGREE_MARK "|\\s)\\s*" DECIMAL "(?:" MINUTE_MARK ")?"
#define D_SHAPE DECIMAL "(?:" DEGREE_MARK ")?"
#define ANGLE "((?:" DMS_SHAPE ")|(?:" DM_SHAPE ")|(?:" D_SHAPE "))"
#define LETTER "([NSEWnsew])"
#define SEPARATOR "\\s*[,/]?\\s*"

// The angle forms, in the order they are tried.
struct AngleForms {
  pattr::PATTR dms{"(\\d+)(?:" DEGREE_MARK "|\\s)\\s*(\\d+)(?:" MINUTE_MARK "|\\s)\\s*(" DECIMAL ")(?:" SECOND_MARK ")?"};
  pattr::PATTR dm{"(\\d+)(?:" DEGREE_MARK "|\\s)\\s*(" DECIMAL ")(?:" MINUTE_MARK ")?"};
  pattr::PATTR d{"(\\d+\\.?\\d*)(?:\xC2\xB0|\xC2\xBA)?"};
};

struct PairForms {
  pattr::PATTR plain_number{
      "((?:\\d+)\\s+(?:\\d+)|(?:\\d+)\\s*[-+]?\\s*(?:\\d+)|(?:\\d+)\\s*/\\s*(?:\\d+)|(?:\\d+)\\s*(?:\\d+)\\s*/"
      "\\s*(?:\\d+)|(?:\\d+)\\s*(?:\\d+)\\s*(?:\\d+)|(?:\\d+\\.?\\d*)|[-+]?(?:\\d+\\.?\\d*)|(?:\\d+\\.?\\d*)[-+]?(?:"
      "\\d+\\.?\\d*))"};
  pattr::PATTR angle_letter{"\\(?" ANGLE "\\s*" LETTER "\\)?" SEPARATOR "\\(?" ANGLE "\\s*" LETTER "\\)?"};
  pattr::PATTR letter_angle{"\\(?" LETTER "\\s*" ANGLE "\\)?" SEPARATOR "\\(?" LETTER "\\s*" ANGLE "\\)?"};
  pattr::PATTR signed_pair{"\\(?([-+]?)\\s*" ANGLE "\\)?" SEPARATOR "\\(?([-+]?)\\s*" ANGLE "\\)?"};
};

base::OnceWord angle_forms_once{0};
base::OnceWord pair_forms_once{0};
AngleForms* angle_forms = nullptr;
PairForms* pair_forms = nullptr;

// Returns at once when the word is done, else runs the initialiser once.
void CallOnce(base::OnceWord* word, void (*init)()) { base::RunOnce(word, init); }

const AngleForms& GetAngleForms() {
  CallOnce(&angle_forms_once, [] { angle_forms = new AngleForms(); });
  return *angle_forms;
}

const PairForms& GetPairForms() {
  CallOnce(&pair_forms_once, [] { pair_forms = new PairForms(); });
  return *pair_forms;
}

bool Match(StringPiece text, const pattr::PATTR& re, std::vector<pattr::CaptureTarget> targets) {
  std::vector<const pattr::CaptureTarget*> pointers;
  for (const pattr::CaptureTarget& t : targets) pointers.push_back(&t);
  return pattr::PATTR::MatchWhole(text, re, pointers.data(), static_cast<int>(pointers.size()));
}

bool ParseAngle(const std::string& text, double* out) {
  const AngleForms& forms = GetAngleForms();
  int d = 0, m = 0;
  double dm = 0, s = 0;
  if (Match(text, forms.dms, {&d, &m, &s}) && d >= 0 && d <= 180 && m >= 0 && m <= 60 && s >= 0 &&
      s <= 60) {
    *out = d + m / 60.0 + s / 3600.0;
    return true;
  }
  if (Match(text, forms.dm, {&d, &dm}) && d >= 0 && d <= 180 && dm >= 0 && dm <= 60) {
    *out = d + dm / 60.0;
    return true;
  }
  double dd = 0;
  if (Match(text, forms.d, {&dd}) && dd >= 0 && dd <= 180) {
    *out = dd;
    return true;
  }
  return false;
}

bool IsLatitudeLetter(char c) { return c == 'N' || c == 'S' || c == 'n' || c == 's'; }
bool IsLongitudeLetter(char c) { return c == 'E' || c == 'W' || c == 'e' || c == 'w'; }
bool Negates(char c) { return c == 'S' || c == 's' || c == 'W' || c == 'w'; }

// Both angles with their letters; false when either angle does not convert
// or the letters name one axis twice.
bool FromLetters(const std::string& angle1, char letter1, const std::string& angle2, char letter2,
                 double* lat, double* lng) {
  double a1, a2;
  if (!ParseAngle(angle1, &a1) || !ParseAngle(angle2, &a2)) return false;
  if (Negates(letter1)) a1 = -a1;
  if (Negates(letter2)) a2 = -a2;
  if (IsLatitudeLetter(letter1) && IsLongitudeLetter(letter2)) {
    *lat = a1;
    *lng = a2;
    return true;
  }
  if (IsLongitudeLetter(letter1) && IsLatitudeLetter(letter2)) {
    *lat = a2;
    *lng = a1;
    return true;
  }
  return false;
}

bool ParsePair(StringPiece text, double* lat, double* lng) {
  const PairForms& forms = GetPairForms();
  std::string a1, a2, l1, l2;
  if (Match(text, forms.angle_letter, {&a1, &l1, &a2, &l2}) && FromLetters(a1, l1[0], a2, l2[0], lat, lng)) {
    return true;
  }
  if (Match(text, forms.letter_angle, {&l1, &a1, &l2, &a2}) && FromLetters(a1, l1[0], a2, l2[0], lat, lng)) {
    return true;
  }
  std::string s1, s2;
  double v1, v2;
  if (Match(text, forms.signed_pair, {&s1, &a1, &s2, &a2}) && ParseAngle(a1, &v1) && ParseAngle(a2, &v2)) {
    *lat = s1 == "-" ? -v1 : v1;
    *lng = s2 == "-" ? -v2 : v2;
    return true;
  }
  return false;
}

// "%d°%02d'%04.1f\"%c" of one value; tenths of a second are rounded before
// the split, so the seconds never read 60.0.
struct DmsParts {
  int degrees;
  int minutes;
  double seconds;
};

DmsParts SplitDms(double v) {
  const int64_t tenths = static_cast<int64_t>(std::llround(std::fabs(v * 36000.0)));
  const int64_t whole = tenths / 10;
  return {static_cast<int>(whole / 3600), static_cast<int>((whole / 60) % 60),
          static_cast<double>(whole % 60) + static_cast<double>(tenths % 10) / 10.0};
}

// The eight lower-case hexadecimal digits of v, most significant first, as
// the word that holds them in that order in memory.
uint64_t HexDigits(uint32_t v) {
  // Nibble k of v into byte k of the word, then each to its digit: '0' + d,
  // and 'a' - '0' - 10 more where d + 6 carries into bit 4.
  uint64_t x = v;
  x = (x | x << 16) & 0x0000FFFF0000FFFFULL;
  x = (x | x << 8) & 0x00FF00FF00FF00FFULL;
  x = (x | x << 4) & 0x0F0F0F0F0F0F0F0FULL;
  x += 0x3030303030303030ULL + (((x + 0x0606060606060606ULL) >> 4) & 0x0101010101010101ULL) * ('a' - '0' - 10);
#if __BYTE_ORDER__ == __ORDER_LITTLE_ENDIAN__
  x = __builtin_bswap64(x);
#endif
  return x;
}

// The values whose hexadecimal forms are the hashed terms of the id: a pair
// of residues, or the id itself when no multiplier moves its residue.
int HashedFprintValues(uint64_t id, uint64_t out[2]) {
  out[0] = (id ^ kFprintKey) % kFprintModulus;
  for (uint64_t m = 3; m <= 19; m += 2) {
    out[1] = ((m * id) ^ kFprintKey) % kFprintModulus;
    if (out[1] != out[0]) return 2;
  }
  out[0] = id;
  return 1;
}

// Walks the documents common to both lists (second may be null: the first
// alone) and takes the first whose feature has the id.
common::Status ConfirmCandidates(FeatureSource* features, uint64_t id, TermDocs* first, TermDocs* second,
                                 DocId* out) {
  DocId target = 0;
  while (!first->done()) {
    first->SkipTo(target);
    if (first->done()) break;
    if (second != nullptr) {
      second->SkipTo(first->doc_id());
      if (second->done()) break;
      if (second->doc_id() != first->doc_id()) {
        target = second->doc_id();
        continue;
      }
    }
    const DocId candidate = first->doc_id();
    common::StatusOr<std::shared_ptr<const Feature>> feature = features->GetFeature(candidate);
    if (!feature.ok()) return std::move(feature).status();
    if (static_cast<uint64_t>((*feature)->GetFprint()) == id) {
      *out = candidate;
      return common::Status();
    }
    target = candidate + 1;
  }
  return common::Status();
}

// Lower-case hexadecimal without leading zeros, as "%" PRIx64 writes it:
// the id shifted up past its leading zero digits, as two words of digits.
struct HexWords {
  int digits;
  uint64_t high;  // the first eight digits
  uint64_t low;   // the next eight
};

HexWords HexFprintWords(uint64_t id) {
  const int digits = id == 0 ? 1 : (67 - __builtin_clzll(id)) / 4;
  const uint64_t top = id << (4 * (16 - digits));
  return {digits, HexDigits(static_cast<uint32_t>(top >> 32)), HexDigits(static_cast<uint32_t>(top))};
}

// HexFprintTerm into a string whose buffer is reused.
void AssignHexFprintTerm(uint64_t id, std::string* out) {
  const HexWords w = HexFprintWords(id);
  out->resize(16);
  memcpy(&(*out)[0], &w.high, 8);
  memcpy(&(*out)[8], &w.low, 8);
  out->resize(static_cast<size_t>(w.digits));
}

}  // namespace

std::string HexFprintTerm(uint64_t id) {
  // The two words of digits go straight into the string, which is then cut
  // to length: copied out of a buffer, the digits would be read back across
  // or inside the stores that wrote them, and wait for those stores to reach
  // the cache.
  const HexWords w = HexFprintWords(id);
  const int digits = w.digits;
  const uint64_t high = w.high;
  const uint64_t low = w.low;
  // Fifteen characters fit the string's own storage and, as a constant count
  // of constant text, are made inline; the second word moves down a byte to
  // end at the fifteenth.
  static constexpr char kPlaces[] = "000000000000000";
#if __BYTE_ORDER__ == __ORDER_LITTLE_ENDIAN__
  const uint64_t middle = high >> 56 | low << 8;
  const char last = static_cast<char>(low >> 56);
#else
  const uint64_t middle = high << 56 | low >> 8;
  const char last = static_cast<char>(low);
#endif
  std::string text(kPlaces, 15);
  memcpy(&text[0], &high, 8);
  memcpy(&text[7], &middle, 8);
  if (digits == 16) {
    text.push_back(last);
  } else {
    text.resize(static_cast<size_t>(digits));
  }
  return text;
}

std::vector<std::string> HashedFprintTerms(uint64_t id) {
  uint64_t values[2];
  std::vector<std::string> terms;
  for (int k = 0, n = HashedFprintValues(id, values); k < n; ++k) terms.push_back(HexFprintTerm(values[k]));
  return terms;
}

// The shards are asked in DocId order and the first document found is the
// answer, so the shards after the one that gives it are never read.
common::Status FindFeatureById(const InvertedIndex& index, FeatureSource* features, uint64_t id,
                               DocId* out) {
  *out = 0;
  if (id == 0) return common::Status();
  const size_t shards = index.term_docs_shards();
  TermDocs first;
  if (id > 2250) {
    // Most ids of 64 bits have 16 digits, one more than a string holds in its
    // own storage: those terms are written into a string kept per thread,
    // whose buffer stays, instead of one allocated per lookup.
    thread_local std::string long_term;
    const bool long_id = id >> 60 != 0;
    const std::string short_term = long_id ? std::string() : HexFprintTerm(id);
    if (long_id) AssignHexFprintTerm(id, &long_term);
    const std::string& term = long_id ? long_term : short_term;
    bool present = false;
    for (size_t k = 0; k < shards; ++k) {
      if (!LookUpFprint(index, k, term, &first)) return Damaged();
      present = present || first.present();
      if (!first.done()) {
        *out = first.doc_id();
        return common::Status();
      }
    }
    // Lists that hold no document.
    if (present) return Damaged();
  }
  uint64_t values[2];
  const int terms = HashedFprintValues(id, values);
  const std::string first_term = HexFprintTerm(values[0]);
  const std::string second_term = terms == 2 ? HexFprintTerm(values[1]) : std::string();
  TermDocs second;
  for (size_t k = 0; k < shards && *out == 0; ++k) {
    if (!LookUpFprint(index, k, first_term, &first)) return Damaged();
    if (!first.present()) continue;
    if (terms == 2) {
      if (!LookUpFprint(index, k, second_term, &second)) return Damaged();
      if (!second.present()) continue;
    }
    VZD_RETURN_IF_ERROR(ConfirmCandidates(features, id, &first, terms == 2 ? &second : nullptr, out));
  }
  return common::Status();
}

bool ParseLatLng(StringPiece text, double* latitude, double* longitude) {
  if (Match(text, GetPairForms().plain_number, {})) return false;
  double lat = 0, lng = 0;
  if (!ParsePair(text, &lat, &lng)) return false;
  if (!IsValidPosition(lat, lng)) return false;
  *latitude = lat;
  *longitude = lng;
  return true;
}

std::string FormatLatLngDms(double latitude, double longitude) {
  const DmsParts lat = SplitDms(latitude);
  const DmsParts lng = SplitDms(longitude);
  char buffer[96];
  snprintf(buffer, sizeof(buffer), "%d\xC2\xB0%02d'%04.1f\"%c %d\xC2\xB0%02d'%04.1f\"%c", lat.degrees,
           lat.minutes, lat.seconds, latitude >= 0 ? 'N' : 'S', lng.degrees, lng.minutes, lng.seconds,
           longitude >= 0 ? 'E' : 'W');
  return buffer;
}

void BuildPositionResult(carmo_shared::viewport::CameraGenerator* camera_generator,
                         const carmo_shared::geom::Camera* viewport, vzd::TarvexPlaceProto* place,
                         double latitude, double longitude) {
  carmo_shared::geom::Location* location = place->mutable_location();
  location->set_lat_degrees(latitude);
  location->set_lng_degrees(longitude);
  const std::string title = FormatLatLngDms(latitude, longitude);
  place->set_title(title);
  place->mutable_map_label()->set_title(title);
  // The flags every offline result carries and the one of a typed position.
  place->set_flag_16(true);
  place->set_flag_17(true);
  const SpherixLatLngRect rect =
      SpherixLatLngRect::FromPoint(SpherixLatLng(latitude * kRadiansPerDegree, longitude * kRadiansPerDegree))
          .Expanded(SpherixLatLng(kPositionMarginRadians, kPositionMarginRadians));
  *place->mutable_camera() = camera_generator->GenerateCamera({rect}, viewport);
}

bool TryBuildPositionResult(StringPiece text, carmo_shared::viewport::CameraGenerator* camera_generator,
                            const carmo_shared::geom::Camera* viewport, vzd::TarvexPlaceProto* place) {
  double lat, lng;
  if (!ParseLatLng(text, &lat, &lng)) return false;
  BuildPositionResult(camera_generator, viewport, place, lat, lng);
  return true;
}

}  // namespace search
}  // namespace carmo_vzd_offline
