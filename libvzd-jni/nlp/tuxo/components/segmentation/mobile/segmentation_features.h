// The character features of the word segmenter, on a sentence whose tokens
// are single characters:
//   "hashed-char"  a hash of the character: 0 .. D-2, outside D-1
//                  (D = parameter char_id_dimension, 1000 by default)
//   "char"         the character's vocabulary id: whitespace V, unknown V+1,
//                  outside V+2
//   "char-bigram"  the id of the bigram the character starts: unknown V,
//                  outside V+1
// (V: the vocabulary size of the task's segmentation model provider). The
// parser-level "char" and "char-bigram" evaluate the same at a located focus
// and give the focus -1 a root value of its own, one past the sentence
// feature's domain.
#ifndef NLP_TUXO_COMPONENTS_SEGMENTATION_MOBILE_SEGMENTATION_FEATURES_H_
#define NLP_TUXO_COMPONENTS_SEGMENTATION_MOBILE_SEGMENTATION_FEATURES_H_

#include <cstddef>
#include <cstdint>
#include <string>

#include "nlp/tuxo/components/common/mobile/feature_function.h"
#include "nlp/tuxo/components/common/mobile/sentence.sx.h"
#include "nlp/tuxo/components/dependencies/mobile/parser_state.h"
#include "nlp/tuxo/components/segmentation/mobile/model_provider.h"

namespace nlp_tuxo {
namespace mobile {

// The 32-bit MurmurHash2 (multiplier 0x5bd1e995) of `length` bytes.
uint32_t MurmurHash2(const char* data, size_t length, uint32_t seed);

class HashedCharFeatureFunction : public SentenceFeature {
 public:
  static constexpr int kDefaultCharIdDimension = 1000;
  static constexpr uint32_t kHashSeed = 0xBEEF;

  // Reads char_id_dimension, which must be at least 2.
  void Configure(const TaskSpec* spec) override;
  void Initialize(const TaskSpec* spec) override;
  void DeclareWorkspaces(WorkspaceCatalog* catalog) override;
  void PrecomputeWorkspaces(WorkspaceStore* store, const Sentence& sentence) const override;
  int64_t ValueAt(const WorkspaceStore& store, const Sentence& sentence, int focus) const override;

  int char_id_dimension() const { return char_id_dimension_; }

 private:
  int workspace_ = -1;
  int char_id_dimension_ = kDefaultCharIdDimension;
};

class CharFeatureFunction : public SentenceFeature {
 public:
  // Takes the vocabulary of the task's provider; fatal without a provider.
  void Initialize(const TaskSpec* spec) override;
  void DeclareWorkspaces(WorkspaceCatalog* catalog) override;
  void PrecomputeWorkspaces(WorkspaceStore* store, const Sentence& sentence) const override;
  int64_t ValueAt(const WorkspaceStore& store, const Sentence& sentence, int focus) const override;

  int32_t whitespace_id() const { return whitespace_id_; }
  int32_t unknown_id() const { return unknown_id_; }
  int32_t outside_id() const { return outside_id_; }

 private:
  int workspace_ = -1;
  int32_t whitespace_id_ = -1;
  int32_t unknown_id_ = -1;
  int32_t outside_id_ = -1;
  const SegmentationVocabulary* vocabulary_ = nullptr;
};

class CharBigramFeatureFunction : public SentenceFeature {
 public:
  // Takes the bigram vocabulary of the task's provider; fatal without one.
  void Initialize(const TaskSpec* spec) override;
  void DeclareWorkspaces(WorkspaceCatalog* catalog) override;
  // The key of token i is the text from token i's start to token i+1's end.
  void PrecomputeWorkspaces(WorkspaceStore* store, const Sentence& sentence) const override;
  int64_t ValueAt(const WorkspaceStore& store, const Sentence& sentence, int focus) const override;

  int32_t unknown_id() const { return unknown_id_; }
  int32_t outside_id() const { return outside_id_; }

 private:
  int workspace_ = -1;
  int32_t unknown_id_ = -1;
  int32_t outside_id_ = -1;
  const SegmentationVocabulary* vocabulary_ = nullptr;
};

// A parser-level feature that contains the sentence feature F.
template <typename F>
class ParserSentenceFeatureFunction : public ParserIndexFeature {
 public:
  const F& sentence_feature() const { return feature_; }
  int32_t root_value() const { return root_value_; }

 protected:
  F feature_;
  int32_t root_value_ = -1;
};

template <typename F>
class BasicParserSentenceFeatureFunction : public ParserSentenceFeatureFunction<F> {
 public:
  // F shares this function's owner, descriptor and prefix; F's own Configure
  // is not called.
  void Configure(const TaskSpec* /*spec*/) override {
    this->feature_.set_owner(this->owner());
    this->feature_.set_descriptor(this->descriptor());
    this->feature_.set_prefix(this->prefix());
  }

  void Initialize(const TaskSpec* spec) override {
    this->feature_.Initialize(spec);
    const FeatureType& inner = *this->feature_.feature_type();
    this->root_value_ = static_cast<int32_t>(inner.DomainSize());
    this->set_feature_type(new RootFeatureType(this->FeatureName(), inner, this->root_value_));
  }

  void DeclareWorkspaces(WorkspaceCatalog* catalog) override {
    this->feature_.DeclareWorkspaces(catalog);
  }

  void PrecomputeWorkspaces(WorkspaceStore* store, const ParserState& state) const override {
    this->feature_.PrecomputeWorkspaces(store, state.sentence());
  }

  int64_t ValueAt(const WorkspaceStore& store, const ParserState& state, int focus) const override {
    if (focus == -1) return this->root_value_;
    return this->feature_.ValueAt(store, state.sentence(), focus);
  }
};

using ParserCharFeatureFunction = BasicParserSentenceFeatureFunction<CharFeatureFunction>;
using ParserCharBigramFeatureFunction =
    BasicParserSentenceFeatureFunction<CharBigramFeatureFunction>;

}  // namespace mobile
}  // namespace nlp_tuxo

#endif  // NLP_TUXO_COMPONENTS_SEGMENTATION_MOBILE_SEGMENTATION_FEATURES_H_
