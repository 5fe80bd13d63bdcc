// Feature functions: created by registered type name from a descriptor,
// configured and initialised from a task spec, and evaluated on an
// object (a sentence or a parser state) at an optional focus.
//
// Order of use for one extractor: create the top-level functions, Configure
// them (which creates and configures nested functions), Initialize them
// (which gives every function its feature type), DeclareWorkspaces into one
// catalog; then per object reset a store from the catalog, PrecomputeWorkspaces
// once and AppendValues for every evaluation.
//
// Families:
//   FeatureFunction<Sentence, int>     "sentence+index feature function"
//   FeatureFunction<ParserState, int>  "parser+index feature function"
//   FeatureFunction<ParserState>       "parser feature function"
#ifndef NLP_TUXO_COMPONENTS_COMMON_MOBILE_FEATURE_FUNCTION_H_
#define NLP_TUXO_COMPONENTS_COMMON_MOBILE_FEATURE_FUNCTION_H_

#include <cstdint>
#include <memory>
#include <string>
#include <type_traits>
#include <vector>

#include "base/logging.h"
#include "nlp/tuxo/components/common/mobile/feature_descriptor.h"
#include "nlp/tuxo/components/common/mobile/feature_types.h"
#include "nlp/tuxo/components/common/mobile/registry.h"
#include "nlp/tuxo/components/common/mobile/workspace.h"

namespace nlp_tuxo {
namespace mobile {

class GenericFeatureExtractor;  // the creator of a set of functions; opaque here
class ParserState;
class Sentence;
class TaskSpec;

namespace feature_internal {
// The location that the framework's fatal checks report.
constexpr char kFeatureExtractorSource[] = "nlp/tuxo/components/common/mobile/feature-extractor";
}  // namespace feature_internal

class GenericFeatureFunction {
 public:
  GenericFeatureFunction() = default;
  GenericFeatureFunction(const GenericFeatureFunction&) = delete;
  GenericFeatureFunction& operator=(const GenericFeatureFunction&) = delete;
  // Deletes the feature type.
  virtual ~GenericFeatureFunction();

  // The value of the first descriptor parameter named `name`, or "".
  std::string GetParameter(const std::string& name) const;
  // `default_value` for an empty value; otherwise the value as a C integer
  // with automatic base ("0x1f", "017", "-5"). A value that is not wholly an
  // int32 prints "Error parsing <value>" to standard output and aborts.
  int GetIntParameter(const std::string& name, int default_value) const;

  // The descriptor's name, or else the prefix, ".", and the descriptor's full
  // text form; without surrounding white space.
  std::string FeatureName() const;
  // The prefix of this function's nested functions: prefix + "." + the
  // descriptor's text form without nested descriptors.
  std::string SubPrefix() const;

  GenericFeatureExtractor* owner() const { return owner_; }
  void set_owner(GenericFeatureExtractor* owner) { owner_ = owner; }
  const FeatureDescriptor* descriptor() const { return descriptor_; }
  void set_descriptor(const FeatureDescriptor* descriptor) { descriptor_ = descriptor; }
  const std::string& prefix() const { return prefix_; }
  void set_prefix(const std::string& prefix) { prefix_ = prefix; }

  FeatureType* feature_type() const { return feature_type_; }
  // Takes ownership; a function has at most one type (a second is fatal).
  void set_feature_type(FeatureType* type);

 private:
  GenericFeatureExtractor* owner_ = nullptr;
  const FeatureDescriptor* descriptor_ = nullptr;
  FeatureType* feature_type_ = nullptr;
  std::string prefix_;
};

// A family of feature functions on OBJ, evaluated with ARGS (the focus).
template <typename OBJ, typename... ARGS>
class FeatureFunction : public GenericFeatureFunction,
                        public RegisterableClass<FeatureFunction<OBJ, ARGS...>> {
 public:
  using Self = FeatureFunction<OBJ, ARGS...>;
  using Object = OBJ;

  virtual void Configure(const TaskSpec* /*spec*/) {}
  virtual void Initialize(const TaskSpec* /*spec*/) {}
  virtual void DeclareWorkspaces(WorkspaceCatalog* /*catalog*/) {}

  // Appends the feature type when it is set.
  virtual void AppendFeatureTypes(std::vector<FeatureType*>* types) const {
    if (feature_type() != nullptr) types->push_back(feature_type());
  }

  // The feature type, else the only type AppendFeatureTypes yields, else null.
  virtual FeatureType* SingleFeatureType() const {
    if (feature_type() != nullptr) return feature_type();
    std::vector<FeatureType*> types;
    AppendFeatureTypes(&types);
    return types.size() == 1 ? types[0] : nullptr;
  }

  virtual const char* RegistryName() const { return Self::registry()->name; }

  virtual void PrecomputeWorkspaces(WorkspaceStore* /*store*/, const OBJ& /*object*/) const {}

  // Appends (feature type, ValueAt) unless the value is -1.
  virtual void AppendValues(const WorkspaceStore& store, const OBJ& object, ARGS... args,
                            FeatureValueList* values) const {
    const int64_t value = ValueAt(store, object, args...);
    if (value != -1) values->Add(feature_type(), value);
  }

  // -1 means no value.
  virtual int64_t ValueAt(const WorkspaceStore& /*store*/, const OBJ& /*object*/,
                          ARGS... /*args*/) const {
    return -1;
  }
};

// A feature function with nested functions of family NESTED, created from the
// nested descriptors.
template <typename NESTED, typename OBJ, typename... ARGS>
class NestedFeatureFunction : public FeatureFunction<OBJ, ARGS...> {
 public:
  using Nested = NESTED;

  // Creates the nested functions, configures them, then ConfigureNested.
  void Configure(const TaskSpec* spec) override {
    const std::string sub_prefix = this->SubPrefix();
    const FeatureDescriptor& descriptor = *this->descriptor();
    for (int i = 0; i < descriptor.nested_size(); ++i) {
      const FeatureDescriptor& nested_descriptor = descriptor.nested(i);
      std::unique_ptr<NESTED> function(NESTED::Create(nested_descriptor.type()));
      function->set_owner(this->owner());
      function->set_descriptor(&nested_descriptor);
      function->set_prefix(sub_prefix);
      nested_.push_back(std::move(function));
    }
    for (auto& function : nested_) function->Configure(spec);
    ConfigureNested(spec);
  }

  void Initialize(const TaskSpec* spec) override {
    for (auto& function : nested_) function->Initialize(spec);
    InitializeNested(spec);
  }

  void DeclareWorkspaces(WorkspaceCatalog* catalog) override {
    for (auto& function : nested_) function->DeclareWorkspaces(catalog);
  }

  // Functions whose nested family reads another object type forward
  // themselves (see ParserTokenFeatureFunction).
  void PrecomputeWorkspaces(WorkspaceStore* store, const OBJ& object) const override {
    if constexpr (std::is_same<typename NESTED::Object, OBJ>::value) {
      for (auto& function : nested_) function->PrecomputeWorkspaces(store, object);
    } else {
      (void)store;
      (void)object;
    }
  }

  void AppendFeatureTypes(std::vector<FeatureType*>* types) const override {
    CHECK_AT(feature_internal::kFeatureExtractorSource, 381, !nested_.empty())
        << "Nested features require nested features to be defined.";
    for (auto& function : nested_) function->AppendFeatureTypes(types);
  }

  virtual void ConfigureNested(const TaskSpec* /*spec*/) {}
  virtual void InitializeNested(const TaskSpec* /*spec*/) {}

  const std::vector<std::unique_ptr<NESTED>>& nested() const { return nested_; }

 protected:
  std::vector<std::unique_ptr<NESTED>> nested_;
};

// The base of locators that transform the focus for their nested functions.
template <typename OBJ, typename... ARGS>
class MetaFeatureFunction
    : public NestedFeatureFunction<FeatureFunction<OBJ, ARGS...>, OBJ, ARGS...> {};

// A locator L rewrites the focus with
//   void UpdateArgs(const WorkspaceStore&, const OBJ&, ARGS*...) const
// and evaluates its nested functions there.
template <typename L, typename OBJ, typename... ARGS>
class FeatureLocator : public MetaFeatureFunction<OBJ, ARGS...> {
 public:
  void AppendFeatureTypes(std::vector<FeatureType*>* types) const override {
    CHECK_AT(feature_internal::kFeatureExtractorSource, 505, this->feature_type() == nullptr)
        << "FeatureLocators should not have an intrinsic type.";
    MetaFeatureFunction<OBJ, ARGS...>::AppendFeatureTypes(types);
  }

  void AppendValues(const WorkspaceStore& store, const OBJ& object, ARGS... args,
                    FeatureValueList* values) const override {
    static_cast<const L*>(this)->UpdateArgs(store, object, &args...);
    for (auto& function : this->nested_) function->AppendValues(store, object, args..., values);
  }

  int64_t ValueAt(const WorkspaceStore& store, const OBJ& object, ARGS... args) const override {
    if (this->nested_.empty()) return -1;
    static_cast<const L*>(this)->UpdateArgs(store, object, &args...);
    return this->nested_[0]->ValueAt(store, object, args...);
  }
};

// A function without a focus that computes one for its nested functions with
//   int GetFocus(const WorkspaceStore&, const OBJ&) const
template <typename L, typename OBJ>
class FeatureAddFocusLocator : public NestedFeatureFunction<FeatureFunction<OBJ, int>, OBJ> {
 public:
  void AppendValues(const WorkspaceStore& store, const OBJ& object,
                    FeatureValueList* values) const override {
    const int focus = static_cast<const L*>(this)->GetFocus(store, object);
    for (auto& function : this->nested_) function->AppendValues(store, object, focus, values);
  }

  int64_t ValueAt(const WorkspaceStore& store, const OBJ& object) const override {
    if (this->nested_.empty()) return -1;
    const int focus = static_cast<const L*>(this)->GetFocus(store, object);
    return this->nested_[0]->ValueAt(store, object, focus);
  }
};

template <>
struct ComponentRegistryName<FeatureFunction<Sentence, int>> {
  static constexpr char value[] = "sentence+index feature function";
};
template <>
struct ComponentRegistryName<FeatureFunction<ParserState, int>> {
  static constexpr char value[] = "parser+index feature function";
};
template <>
struct ComponentRegistryName<FeatureFunction<ParserState>> {
  static constexpr char value[] = "parser feature function";
};

using SentenceFeature = FeatureFunction<Sentence, int>;
using ParserIndexFeature = FeatureFunction<ParserState, int>;
using ParserFeature = FeatureFunction<ParserState>;

}  // namespace mobile
}  // namespace nlp_tuxo

#endif  // NLP_TUXO_COMPONENTS_COMMON_MOBILE_FEATURE_FUNCTION_H_
