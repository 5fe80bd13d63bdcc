/*
 * Turns the characters of a sentence into integer ids by a hash, a character vocabulary or a
 * vocabulary of adjacent pairs. Configure and Initialize fix the id ranges, DeclareWorkspaces
 * obtains a slot, PrecomputeWorkspaces fills it for the whole sentence, and ValueAt reads single
 * positions from it. Features that request the same workspace name share one slot, so the first
 * fills it and the others return early; they must therefore agree on the values. Special ids are
 * placed directly above the ordinary ones.
 */
#include "nlp/tuxo/components/segmentation/mobile/segmentation_features.h"

#include <limits>

#include "base/logging.h"
#include "nlp/tuxo/components/segmentation/mobile/char_classes.h"

namespace nlp_tuxo {
namespace mobile {

namespace {

// The provider's vocabulary sizes must leave room for the special ids.
constexpr int64_t kMaxVocabularySize = std::numeric_limits<int32_t>::max() - 4;

// Returns a reference because failure is fatal: a null spec, an absent parameter and an
// unregistered name all end in the same message.
const SegmentationModelProvider& ProviderForFeature(const TaskSpec* spec,
                                                    const GenericFeatureFunction& feature) {
  const SegmentationModelProvider* provider = GetSegmentationModelProvider(spec);
  CHECK(provider != nullptr) << "feature " << feature.FeatureName()
                             << " needs the segmentation model provider named by the task "
                                "parameter \""
                             << SegmentationModelProviderParameter() << "\"";
  return *provider;
}

// The size is compared in 64 bits before it is narrowed, so that adding the special ids later
// cannot overflow an int32_t.
int32_t CheckedVocabularySize(const SegmentationVocabulary& vocabulary) {
  const int64_t size = static_cast<int64_t>(vocabulary.size());
  CHECK_LE(size, kMaxVocabularySize);
  return static_cast<int32_t>(size);
}

// The precomputed value at `focus`, or `outside` when the focus is not below
// `limit` or the workspace is shorter.
int64_t PrecomputedValue(const WorkspaceStore& store, int workspace, int focus, int limit,
                         int32_t outside) {
  // The limit is passed separately because the bigram workspace has one slot per token but one
  // position fewer that counts.
  if (focus < 0 || focus >= limit) return outside;
  const VectorIntWorkspace& values = store.Get<VectorIntWorkspace>(workspace);
  if (focus >= values.size()) return outside;
  return values.element(focus);
}

int32_t VocabularyId(const SegmentationVocabulary& vocabulary, const std::string& key,
                     int32_t unknown) {
  const auto it = vocabulary.find(key);
  return it != vocabulary.end() ? it->second : unknown;
}

}  // namespace

// Mixes four bytes per round, then the one to three left over, then scrambles the result. "abcde"
// takes one round for "abcd" and handles "e" in the switch. The words are put together by shifts,
// so the byte order and alignment of the machine do not matter. The results become feature ids, so
// changing a constant or a step renumbers the characters.
uint32_t MurmurHash2(const char* data, size_t length, uint32_t seed) {
  constexpr uint32_t m = 0x5bd1e995;
  // Read as signed, bytes above 0x7F would be sign-extended and change the hash of non-ASCII
  // characters.
  const unsigned char* bytes = reinterpret_cast<const unsigned char*>(data);
  uint32_t h = seed ^ static_cast<uint32_t>(length);
  while (length >= 4) {
    uint32_t k = static_cast<uint32_t>(bytes[0]) | static_cast<uint32_t>(bytes[1]) << 8 |
                 static_cast<uint32_t>(bytes[2]) << 16 | static_cast<uint32_t>(bytes[3]) << 24;
    k *= m;
    k ^= k >> 24;
    k *= m;
    h *= m;
    h ^= k;
    bytes += 4;
    length -= 4;
  }
  // The cases fall through on purpose: three leftover bytes pass through all three, and the
  // multiplication happens once. With none left, h goes on unchanged.
  switch (length) {
    case 3:
      h ^= static_cast<uint32_t>(bytes[2]) << 16;
      [[fallthrough]];
    case 2:
      h ^= static_cast<uint32_t>(bytes[1]) << 8;
      [[fallthrough]];
    case 1:
      h ^= bytes[0];
      h *= m;
  }
  h ^= h >> 13;
  h *= m;
  h ^= h >> 15;
  return h;
}

void HashedCharFeatureFunction::Configure(const TaskSpec* /*spec*/) {
  char_id_dimension_ = GetIntParameter("char_id_dimension", kDefaultCharIdDimension);
  // Dimension 1 would make the modulus in PrecomputeWorkspaces zero.
  CHECK_GE(char_id_dimension_, 2) << "in feature " << FeatureName();
}

void HashedCharFeatureFunction::Initialize(const TaskSpec* /*spec*/) {
  set_feature_type(new NumericFeatureType(FeatureName(), char_id_dimension_));
}

void HashedCharFeatureFunction::DeclareWorkspaces(WorkspaceCatalog* catalog) {
  // Functions of different dimensions compute different values, so only
  // those of one dimension share a workspace.
  std::string name = "hashed-char";
  // The default dimension keeps the bare name, while dimension 2 gives "hashed-char:2".
  if (char_id_dimension_ != kDefaultCharIdDimension) {
    name += ':';
    name += std::to_string(char_id_dimension_);
  }
  workspace_ = catalog->Request<VectorIntWorkspace>(name);
}

void HashedCharFeatureFunction::PrecomputeWorkspaces(WorkspaceStore* store,
                                                     const Sentence& sentence) const {
  // This test does not look at the sentence, so the store must be reset before another sentence is
  // computed.
  if (store->Has<VectorIntWorkspace>(workspace_)) return;
  // The top id is kept for positions outside the sentence: with dimension 1000, hashes fall in 0
  // to 998 and 999 means outside.
  const uint32_t modulus = static_cast<uint32_t>(char_id_dimension_ - 1);
  auto values = std::make_unique<VectorIntWorkspace>(sentence.token_size());
  for (int i = 0; i < sentence.token_size(); ++i) {
    const std::string& word = sentence.token(i).word();
    values->set_element(i,
                        static_cast<int32_t>(MurmurHash2(word.data(), word.size(), kHashSeed) %
                                             modulus));
  }
  store->Set<VectorIntWorkspace>(workspace_, std::move(values));
}

int64_t HashedCharFeatureFunction::ValueAt(const WorkspaceStore& store, const Sentence& sentence,
                                           int focus) const {
  return PrecomputedValue(store, workspace_, focus, sentence.token_size(),
                          char_id_dimension_ - 1);
}

void CharFeatureFunction::Initialize(const TaskSpec* spec) {
  // Only a pointer is kept, and the special ids are fixed from the size at this moment, so the
  // vocabulary must not grow afterwards. The numbering relies on vocabulary ids below the size; a
  // higher one would coincide with a special id.
  vocabulary_ = &ProviderForFeature(spec, *this).CharVocabulary();
  const int32_t size = CheckedVocabularySize(*vocabulary_);
  whitespace_id_ = size;
  unknown_id_ = size + 1;
  outside_id_ = size + 2;
  set_feature_type(new NumericFeatureType(FeatureName(), static_cast<int64_t>(size) + 3));
}

void CharFeatureFunction::DeclareWorkspaces(WorkspaceCatalog* catalog) {
  workspace_ = catalog->Request<VectorIntWorkspace>("char");
}

void CharFeatureFunction::PrecomputeWorkspaces(WorkspaceStore* store,
                                               const Sentence& sentence) const {
  if (store->Has<VectorIntWorkspace>(workspace_)) return;
  auto values = std::make_unique<VectorIntWorkspace>(sentence.token_size());
  for (int i = 0; i < sentence.token_size(); ++i) {
    const std::string& word = sentence.token(i).word();
    // Whitespace is tested first, so a whitespace character gets whitespace_id_ even if the
    // vocabulary lists it.
    values->set_element(i, IsWhitespaceToken(word) ? whitespace_id_
                                                   : VocabularyId(*vocabulary_, word, unknown_id_));
  }
  store->Set<VectorIntWorkspace>(workspace_, std::move(values));
}

int64_t CharFeatureFunction::ValueAt(const WorkspaceStore& store, const Sentence& sentence,
                                     int focus) const {
  return PrecomputedValue(store, workspace_, focus, sentence.token_size(), outside_id_);
}

void CharBigramFeatureFunction::Initialize(const TaskSpec* spec) {
  vocabulary_ = &ProviderForFeature(spec, *this).BigramVocabulary();
  const int32_t size = CheckedVocabularySize(*vocabulary_);
  unknown_id_ = size;
  outside_id_ = size + 1;
  set_feature_type(new NumericFeatureType(FeatureName(), static_cast<int64_t>(size) + 2));
}

void CharBigramFeatureFunction::DeclareWorkspaces(WorkspaceCatalog* catalog) {
  workspace_ = catalog->Request<VectorIntWorkspace>("char-bigram");
}

void CharBigramFeatureFunction::PrecomputeWorkspaces(WorkspaceStore* store,
                                                     const Sentence& sentence) const {
  if (store->Has<VectorIntWorkspace>(workspace_)) return;
  const std::string& text = sentence.text();
  // Prefilling gives a defined value to pairs skipped for their offsets and to the last slot,
  // which has no right neighbour.
  auto values = std::make_unique<VectorIntWorkspace>(sentence.token_size(), unknown_id_);
  for (int i = 0; i + 1 < sentence.token_size(); ++i) {
    const int64_t start = sentence.token(i).start();
    const int64_t end = sentence.token(i + 1).end();
    // Offsets that do not lie in the text have no bigram.
    if (start < 0 || end < start || static_cast<uint64_t>(end) >= text.size()) continue;
    // The end offset is inclusive, hence the + 1: in "abcb" the pair at position 1 covers bytes 1
    // to 2 and gives "bc".
    values->set_element(i, VocabularyId(*vocabulary_, text.substr(start, end - start + 1),
                                        unknown_id_));
  }
  store->Set<VectorIntWorkspace>(workspace_, std::move(values));
}

int64_t CharBigramFeatureFunction::ValueAt(const WorkspaceStore& store, const Sentence& sentence,
                                           int focus) const {
  // The last token starts no pair, so the limit is one less than the token count. One token gives
  // limit 0 and an empty sentence -1, which makes focus 0 outside in both.
  return PrecomputedValue(store, workspace_, focus, sentence.token_size() - 1, outside_id_);
}

// Each family resolves names separately, so "char" and "char-bigram" can stand for a sentence
// feature and its parser wrapper.
NLP_TUXO_REGISTER_COMPONENT(SentenceFeature, "hashed-char", HashedCharFeatureFunction);
NLP_TUXO_REGISTER_COMPONENT(SentenceFeature, "char", CharFeatureFunction);
NLP_TUXO_REGISTER_COMPONENT(SentenceFeature, "char-bigram", CharBigramFeatureFunction);
NLP_TUXO_REGISTER_COMPONENT(ParserIndexFeature, "char", ParserCharFeatureFunction);
NLP_TUXO_REGISTER_COMPONENT(ParserIndexFeature, "char-bigram", ParserCharBigramFeatureFunction);

}  // namespace mobile
}  // namespace nlp_tuxo
