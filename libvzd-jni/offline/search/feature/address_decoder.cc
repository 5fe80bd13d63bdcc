/*
 * Both address calls run Decode, which parses the document's set, picks one of two term-set
 * references per address and turns the serialized term set into AddressTerm values. The term set
 * lies in the document's own set or in a holder's, fetched from the source. Local ids are resolved
 * within the shard tile of the requested document. The first error ends the call without a partial
 * result, and nothing is kept between calls.
 */
#include "offline/search/feature/address_decoder.h"

#include "offline/search/proto/search_internal_protos.sx.h"

namespace carmo_vzd_offline {
namespace search {

using common::Status;
using common::StatusOr;

namespace {

Status Damaged() { return Status(common::kUnknown, 0); }

// The message has no move constructor: it is parsed where the caller keeps it.
Status ReadAddressSet(DocId doc_id, RawAddressSource* source, AddressSetProto* set) {
  // An error of the source passes through unchanged. Empty bytes parse, as a set without addresses
  // or parent.
  VZD_ASSIGN_OR_RETURN(std::string raw, source->GetRawAddress(doc_id));
  if (!set->ParseFromString(raw)) return Damaged();
  return Status();
}

StatusOr<std::vector<AddressTerm>> DecodeTermSet(const std::string& bytes, DocId doc_id) {
  AddressSetProto_TermSet set;
  if (!set.ParseFromString(bytes)) return Damaged();
  std::vector<AddressTerm> terms;
  terms.reserve(static_cast<size_t>(set.term_size()));
  for (const AddressSetProto_Term& term : set.term()) {
    // The first field present in this order decides: a term with both a literal and a separator
    // becomes a literal.
    if (term.has_literal()) {
      const AddressSetProto_Term_Literal& l = term.literal();
      terms.push_back({AddressTerm::kLiteral, decltype(AddressTerm::value)(AddressTerm::Literal{
                                                  l.text(), l.language(), l.kind(), l.level(), l.flag_a(), l.flag_b()})});
    } else if (term.has_reference_literal()) {
      const AddressSetProto_Term_ReferenceLiteral& r = term.reference_literal();
      // Local id 0 means the requested document, even when the term set comes from a holder. For
      // document 40, 0 gives 40 and 12 gives document 12 of the same tile.
      const DocId target = r.local_doc_id() == 0 ? doc_id : MakeDocId(ShardTileOf(doc_id), r.local_doc_id());
      terms.push_back({AddressTerm::kReference, decltype(AddressTerm::value)(AddressTerm::Reference{
                                                    target, r.level(), r.flag_a(), r.flag_b()})});
    } else if (term.has_range_literal()) {
      // The type is set apart from the value because the enum and the variant are ordered
      // differently: kRange is 1, but Range is alternative 4.
      terms.push_back({AddressTerm::kRange,
                       decltype(AddressTerm::value)(AddressTerm::Range{term.range_literal().flag()})});
    } else if (term.has_separator()) {
      terms.push_back({AddressTerm::kSeparator, decltype(AddressTerm::value)(AddressTerm::Separator{
                                                    term.separator().text(), term.separator().precedence()})});
    } else if (term.has_new_line()) {
      const AddressSetProto_Term_NewLine& n = term.new_line();
      terms.push_back({AddressTerm::kNewLine, decltype(AddressTerm::value)(AddressTerm::NewLine{
                                                  n.importance(), n.separator().text(), n.separator().precedence()})});
    } else {
      return Damaged();
    }
  }
  return terms;
}

StatusOr<std::vector<DecodedAddress>> Decode(DocId doc_id, RawAddressSource* source, bool alternative) {
  AddressSetProto set;
  VZD_RETURN_IF_ERROR(ReadAddressSet(doc_id, source, &set));
  std::vector<DecodedAddress> addresses;
  addresses.reserve(static_cast<size_t>(set.address_size()));
  for (const AddressSetProto_Address& address : set.address()) {
    const AddressSetProto_Address_TermSetIndex& t =
        alternative ? address.alt_term_set_index() : address.term_set_index();
    DecodedAddress decoded;
    // Presence counts, not just the value. Without the field the own list is used; a present 0
    // means the set's parent; another value names the holder. With parent 5, both 0 and 5 read
    // document 5.
    if (t.has_local_doc_id()) {
      const LocalDocId holder = t.local_doc_id() != 0 ? t.local_doc_id() : set.local_doc_id();
      if (holder == 0) return Damaged();
      AddressSetProto holder_set;
      // Nothing is cached: two addresses with the same holder read it twice. Of the holder only
      // its term sets are used, so references cannot form a loop.
      VZD_RETURN_IF_ERROR(ReadAddressSet(MakeDocId(ShardTileOf(doc_id), holder), source, &holder_set));
      // Compared unsigned before the cast to int, so an index like 4000000000 is refused instead
      // of turning negative.
      if (t.index() >= static_cast<uint32_t>(holder_set.term_set_size())) return Damaged();
      // Passes the requested document, not the holder, so self references in a shared term set
      // mean the document being decoded.
      VZD_ASSIGN_OR_RETURN(decoded.terms, DecodeTermSet(holder_set.term_set(static_cast<int>(t.index())), doc_id));
    } else {
      if (t.index() >= static_cast<uint32_t>(set.term_set_size())) return Damaged();
      VZD_ASSIGN_OR_RETURN(decoded.terms, DecodeTermSet(set.term_set(static_cast<int>(t.index())), doc_id));
    }
    decoded.doc_ids.reserve(static_cast<size_t>(address.value_size()));
    for (uint32_t local : address.value()) decoded.doc_ids.push_back(MakeDocId(ShardTileOf(doc_id), local));
    addresses.push_back(std::move(decoded));
  }
  return addresses;
}

}  // namespace

StatusOr<std::vector<DecodedAddress>> ProtoAddressDecoder::GetAddresses(DocId doc_id, RawAddressSource* source) const {
  return Decode(doc_id, source, false);
}

StatusOr<std::vector<DecodedAddress>> ProtoAddressDecoder::GetAlternativeAddresses(DocId doc_id,
                                                                                   RawAddressSource* source) const {
  return Decode(doc_id, source, true);
}

// The parent's own set is not read, so an id is returned even if that document is absent. DocId 0
// means no parent, as opposed to an error.
StatusOr<DocId> ProtoAddressDecoder::GetAddressParent(DocId doc_id, RawAddressSource* source) const {
  AddressSetProto set;
  VZD_RETURN_IF_ERROR(ReadAddressSet(doc_id, source, &set));
  if (set.local_doc_id() == 0) return DocId{0};
  return MakeDocId(ShardTileOf(doc_id), set.local_doc_id());
}

// The encoding just gates the creation; the decoder keeps nothing of it.
StatusOr<std::unique_ptr<AddressDecoder>> MakeAddressDecoder(const FormattedAddressEncodingProto& encoding) {
  if (!encoding.as_address_set()) return Damaged();
  return std::unique_ptr<AddressDecoder>(std::make_unique<ProtoAddressDecoder>());
}

}  // namespace search
}  // namespace carmo_vzd_offline
