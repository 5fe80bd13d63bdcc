// The addresses of a stored feature. A feature keeps a serialized
// AddressSetProto: address lines as term sets and addresses that point at
// term sets, its own or those of another document of the same tile (a
// street or locality holding the shared part). The decoder follows those
// references one level and returns each address as decoded terms with the
// documents it names.
#ifndef VZD_OFFLINE_SEARCH_FEATURE_ADDRESS_DECODER_H_
#define VZD_OFFLINE_SEARCH_FEATURE_ADDRESS_DECODER_H_

#include <stddef.h>
#include <stdint.h>

#include <memory>
#include <string>
#include <type_traits>
#include <utility>
#include <variant>
#include <vector>

#include "offline/common/statusor.h"
#include "offline/search/index/index_ids.h"
#include "wireless/qestral/proto/search_index_encodings.sx.h"

namespace carmo_vzd_offline {
namespace search {

// A tagged union of its alternatives, read with a visitor.
template <typename... Alternatives>
class VisitableOneOf {
 public:
  template <typename T, typename = std::enable_if_t<!std::is_same<std::decay_t<T>, VisitableOneOf>::value>>
  explicit VisitableOneOf(T value) : value_(std::move(value)) {}

  size_t index() const { return value_.index(); }
  template <typename T>
  const T* get() const {
    return std::get_if<T>(&value_);
  }
  template <typename Visitor>
  decltype(auto) Visit(Visitor&& visitor) const {
    return std::visit(std::forward<Visitor>(visitor), value_);
  }
  bool operator==(const VisitableOneOf& o) const { return value_ == o.value_; }

 private:
  std::variant<Alternatives...> value_;
};

struct AddressTerm {
  enum TermType : int32_t { kLiteral = 0, kRange = 1, kReference = 2, kSeparator = 3, kNewLine = 4 };

  struct Literal {
    std::string text;
    std::string language;
    uint32_t kind = 0;
    uint32_t level = 0;
    bool flag_a = false;
    bool flag_b = false;
    bool operator==(const Literal& o) const {
      return text == o.text && language == o.language && kind == o.kind && level == o.level &&
             flag_a == o.flag_a && flag_b == o.flag_b;
    }
  };
  struct Reference {
    DocId doc_id = 0;
    uint32_t level = 0;
    bool flag_a = false;
    bool flag_b = false;
    bool operator==(const Reference& o) const {
      return doc_id == o.doc_id && level == o.level && flag_a == o.flag_a && flag_b == o.flag_b;
    }
  };
  struct Separator {
    std::string text;
    int32_t precedence = 0;
    bool operator==(const Separator& o) const { return text == o.text && precedence == o.precedence; }
  };
  struct NewLine {
    int32_t importance = 0;
    std::string separator_text;
    int32_t separator_precedence = 0;
    bool operator==(const NewLine& o) const {
      return importance == o.importance && separator_text == o.separator_text &&
             separator_precedence == o.separator_precedence;
    }
  };
  struct Range {
    bool flag = false;
    bool operator==(const Range& o) const { return flag == o.flag; }
  };

  TermType term_type;
  VisitableOneOf<Literal, Reference, Separator, NewLine, Range> value;

  bool operator==(const AddressTerm& o) const { return term_type == o.term_type && value == o.value; }
};

struct DecodedAddress {
  std::vector<AddressTerm> terms;
  std::vector<DocId> doc_ids;

  bool operator==(const DecodedAddress& o) const { return terms == o.terms && doc_ids == o.doc_ids; }
};

// The documents of one tile as the address decoder reads them.
class RawAddressSource {
 public:
  virtual ~RawAddressSource() = default;
  // The document's serialized AddressSetProto.
  virtual common::StatusOr<std::string> GetRawAddress(DocId doc_id) = 0;
};

class AddressDecoder {
 public:
  virtual ~AddressDecoder() = default;
  // One address per element of the set's `address`, from its first term-set
  // reference (alternative reference) respectively.
  virtual common::StatusOr<std::vector<DecodedAddress>> GetAddresses(DocId doc_id, RawAddressSource* source) const = 0;
  virtual common::StatusOr<std::vector<DecodedAddress>> GetAlternativeAddresses(DocId doc_id,
                                                                                RawAddressSource* source) const = 0;
  // The parent named by the document's set, 0 for none.
  virtual common::StatusOr<DocId> GetAddressParent(DocId doc_id, RawAddressSource* source) const = 0;
};

// Every failure fails the whole call with code 2, or with the source's
// error: an unparsable set or term set, a term without any field, a
// reference to a holder that does not read (local document 0 included) and
// a term-set position outside the holder's list.
class ProtoAddressDecoder : public AddressDecoder {
 public:
  common::StatusOr<std::vector<DecodedAddress>> GetAddresses(DocId doc_id, RawAddressSource* source) const override;
  common::StatusOr<std::vector<DecodedAddress>> GetAlternativeAddresses(DocId doc_id,
                                                                        RawAddressSource* source) const override;
  common::StatusOr<DocId> GetAddressParent(DocId doc_id, RawAddressSource* source) const override;
};

// Needs `as_address_set` true; code 2 otherwise.
common::StatusOr<std::unique_ptr<AddressDecoder>> MakeAddressDecoder(const FormattedAddressEncodingProto& encoding);

}  // namespace search
}  // namespace carmo_vzd_offline

#endif  // VZD_OFFLINE_SEARCH_FEATURE_ADDRESS_DECODER_H_
