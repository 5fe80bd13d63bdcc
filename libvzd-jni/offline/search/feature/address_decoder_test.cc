/*
 * Feeds hand-built address sets to ProtoAddressDecoder through an in-memory source and compares
 * the decoded terms, documents and errors. Small builders make the serialized side (TermSet,
 * LiteralTerm, Address) and the expected side (Literal). The source logs each requested document,
 * which lets a test check how often a holder is read as well as what comes out.
 */
#include "offline/search/feature/address_decoder.h"

#include <map>
#include <string>
#include <vector>

#include "gtest/gtest.h"
#include "offline/search/proto/search_internal_protos.sx.h"

namespace carmo_vzd_offline {
namespace search {
namespace {

// Address sets by DocId; every read is counted.
class FakeRawAddressSource : public RawAddressSource {
 public:
  common::StatusOr<std::string> GetRawAddress(DocId doc_id) override {
    // Logged before the lookup, so requests for unknown documents count too.
    reads.push_back(doc_id);
    auto it = sets.find(doc_id);
    // Code 2, the same code the decoder gives for damaged data.
    if (it == sets.end()) return common::Status(common::kUnknown, 0);
    return it->second;
  }
  std::map<DocId, std::string> sets;
  std::vector<DocId> reads;
};

// Returns bytes because an address set holds its term sets serialized, which is also why a damaged
// term set can sit inside a set that parses.
std::string TermSet(const std::vector<AddressSetProto_Term>& terms) {
  AddressSetProto_TermSet set;
  for (const AddressSetProto_Term& t : terms) *set.add_term() = t;
  return set.SerializeAsString();
}

AddressSetProto_Term LiteralTerm(const std::string& text) {
  AddressSetProto_Term t;
  t.mutable_literal()->set_text(text);
  return t;
}

// The expected counterpart of LiteralTerm: fields other than the text keep their defaults, as the
// decoder reads them from an unset message field.
AddressTerm Literal(const std::string& text) {
  AddressTerm::Literal l;
  l.text = text;
  return {AddressTerm::kLiteral, decltype(AddressTerm::value)(l)};
}

// The main reference has no holder field and so means the own list. `alt_holder` has three cases:
// -1 leaves the field out (own list), 0 sets it to 0 (the set's parent), and a positive value
// names that document.
AddressSetProto_Address Address(int own_index, int alt_index, int alt_holder, std::vector<uint32_t> values) {
  AddressSetProto_Address a;
  a.mutable_term_set_index()->set_index(static_cast<uint32_t>(own_index));
  a.mutable_alt_term_set_index()->set_index(static_cast<uint32_t>(alt_index));
  if (alt_holder >= 0) a.mutable_alt_term_set_index()->set_local_doc_id(static_cast<uint32_t>(alt_holder));
  for (uint32_t v : values) a.add_value(v);
  return a;
}

constexpr DocId Doc(uint16_t shard, TileId tile, LocalDocId local) { return MakeDocId(MakeShardTile(shard, tile), local); }

TEST(AddressDecoderTest, EveryTermKindDecodes) {
  AddressSetProto_Term literal = LiteralTerm("Main Street");
  literal.mutable_literal()->set_language("en");
  literal.mutable_literal()->set_kind(3);
  literal.mutable_literal()->set_level(4);
  literal.mutable_literal()->set_flag_b(true);
  // `reference_self` sets no local id and must resolve to the document itself, while `reference`
  // names document 12.
  AddressSetProto_Term reference_self, reference, range, separator, new_line, plain_new_line, both;
  reference_self.mutable_reference_literal()->set_level(2);
  reference.mutable_reference_literal()->set_local_doc_id(12);
  reference.mutable_reference_literal()->set_flag_a(true);
  range.mutable_range_literal()->set_flag(true);
  separator.mutable_separator()->set_text(", ");
  separator.mutable_separator()->set_precedence(-3);
  new_line.mutable_new_line()->set_importance(5);
  new_line.mutable_new_line()->mutable_separator()->set_text(" - ");
  new_line.mutable_new_line()->mutable_separator()->set_precedence(7);
  plain_new_line.mutable_new_line();
  // Carries two fields at once; the literal must win and the separator be dropped.
  both = LiteralTerm("first");
  both.mutable_separator()->set_text("ignored");

  AddressSetProto set;
  set.add_term_set(TermSet({literal, reference_self, reference, range, separator, new_line, plain_new_line, both}));
  *set.add_address() = Address(0, 0, -1, {4, 9});
  FakeRawAddressSource source;
  const DocId doc = Doc(3, 2, 40);
  source.sets[doc] = set.SerializeAsString();

  auto addresses = ProtoAddressDecoder().GetAddresses(doc, &source);
  ASSERT_TRUE(addresses.ok());
  ASSERT_EQ(1u, addresses.value().size());
  const DecodedAddress& a = addresses.value()[0];
  // The values 4 and 9 are local ids and come back as documents of the same shard 3 and tile 2.
  EXPECT_EQ((std::vector<DocId>{Doc(3, 2, 4), Doc(3, 2, 9)}), a.doc_ids);
  ASSERT_EQ(8u, a.terms.size());
  const std::vector<AddressTerm::TermType> types = {AddressTerm::kLiteral, AddressTerm::kReference,
                                                    AddressTerm::kReference, AddressTerm::kRange,
                                                    AddressTerm::kSeparator, AddressTerm::kNewLine,
                                                    AddressTerm::kNewLine, AddressTerm::kLiteral};
  // Positions in the variant, which differ from the enum values: a range has type 1 but position
  // 4, a separator type 3 but position 2.
  const std::vector<size_t> positions = {0, 1, 1, 4, 2, 3, 3, 0};
  for (size_t i = 0; i < types.size(); ++i) {
    EXPECT_EQ(types[i], a.terms[i].term_type) << i;
    EXPECT_EQ(positions[i], a.terms[i].value.index()) << i;
  }
  EXPECT_EQ((AddressTerm::Literal{"Main Street", "en", 3, 4, false, true}), *a.terms[0].value.get<AddressTerm::Literal>());
  EXPECT_EQ((AddressTerm::Reference{doc, 2, false, false}), *a.terms[1].value.get<AddressTerm::Reference>());
  EXPECT_EQ((AddressTerm::Reference{Doc(3, 2, 12), 0, true, false}), *a.terms[2].value.get<AddressTerm::Reference>());
  EXPECT_TRUE(a.terms[3].value.get<AddressTerm::Range>()->flag);
  EXPECT_EQ((AddressTerm::Separator{", ", -3}), *a.terms[4].value.get<AddressTerm::Separator>());
  EXPECT_EQ((AddressTerm::NewLine{5, " - ", 7}), *a.terms[5].value.get<AddressTerm::NewLine>());
  // A new line without a separator message reads as empty text and precedence 0.
  EXPECT_EQ((AddressTerm::NewLine{0, "", 0}), *a.terms[6].value.get<AddressTerm::NewLine>());
  EXPECT_EQ("first", a.terms[7].value.get<AddressTerm::Literal>()->text);
  // The visitor sees the active alternative.
  const std::string visited = a.terms[4].value.Visit([](const auto& v) -> std::string {
    using T = std::decay_t<decltype(v)>;
    // Needs `if constexpr`, since Reference, NewLine and Range have no `text` and a plain `if`
    // would not compile. The declared return type gives every alternative the same result type, as
    // std::visit demands.
    if constexpr (std::is_same<T, AddressTerm::Separator>::value) return v.text;
    return "other";
  });
  EXPECT_EQ(", ", visited);
}

TEST(AddressDecoderTest, OwnAndParentTermSets) {
  const DocId doc = Doc(1, 4, 8);
  const DocId parent = Doc(1, 4, 5);
  AddressSetProto own;
  // Makes document 5 the parent, which the first address reaches through holder 0 and the second
  // by naming 5.
  own.set_local_doc_id(5);
  own.add_term_set(TermSet({LiteralTerm("12")}));
  own.add_term_set(TermSet({LiteralTerm("14")}));
  *own.add_address() = Address(1, 1, 0, {8});  // alternative: the parent's list
  *own.add_address() = Address(0, 0, 5, {});
  AddressSetProto parent_set;
  parent_set.add_term_set(TermSet({LiteralTerm("Elm")}));
  parent_set.add_term_set(TermSet({LiteralTerm("Elm Street")}));
  FakeRawAddressSource source;
  source.sets[doc] = own.SerializeAsString();
  source.sets[parent] = parent_set.SerializeAsString();
  ProtoAddressDecoder decoder;

  auto addresses = decoder.GetAddresses(doc, &source);
  ASSERT_TRUE(addresses.ok());
  // The first address uses index 1, "14", and its value 8 is the document itself. The second uses
  // index 0, "12", and names no documents.
  EXPECT_EQ((std::vector<DecodedAddress>{{{Literal("14")}, {doc}}, {{Literal("12")}, {}}}), addresses.value());
  // Main references without a holder need a single read.
  EXPECT_EQ((std::vector<DocId>{doc}), source.reads);

  source.reads.clear();
  auto alternative = decoder.GetAlternativeAddresses(doc, &source);
  ASSERT_TRUE(alternative.ok());
  // The same two addresses now take their terms from the parent's list: index 1 is "Elm Street"
  // and index 0 is "Elm". The documents still come from the address, not from the holder.
  EXPECT_EQ((std::vector<DecodedAddress>{{{Literal("Elm Street")}, {doc}}, {{Literal("Elm")}, {}}}), alternative.value());
  // The holder is read again for every address that points at it.
  EXPECT_EQ((std::vector<DocId>{doc, parent, parent}), source.reads);

  EXPECT_EQ(parent, decoder.GetAddressParent(doc, &source).value());
}

TEST(AddressDecoderTest, ParentsAndEmptySets) {
  FakeRawAddressSource source;
  AddressSetProto with_parent;
  with_parent.set_local_doc_id(5);
  source.sets[Doc(1, 4, 2)] = with_parent.SerializeAsString();
  // Empty bytes are a valid set with neither parent nor addresses, not an error.
  source.sets[Doc(0, 0, 1)] = "";
  ProtoAddressDecoder decoder;
  // Document 5 is not in the source, so this also shows that the parent is named without being
  // read.
  EXPECT_EQ(Doc(1, 4, 5), decoder.GetAddressParent(Doc(1, 4, 2), &source).value());
  EXPECT_EQ(0u, decoder.GetAddressParent(Doc(0, 0, 1), &source).value());
  EXPECT_TRUE(decoder.GetAddresses(Doc(0, 0, 1), &source).value().empty());
  EXPECT_TRUE(decoder.GetAlternativeAddresses(Doc(1, 4, 2), &source).value().empty());
}

TEST(AddressDecoderTest, DamagedSetsFailTheWholeCall) {
  const DocId doc = Doc(2, 1, 3);
  struct Case {
    const char* name;
    AddressSetProto set;
  };
  std::vector<Case> cases;
  // Each case starts from a set that decodes and then changes it, so the failure can be put down
  // to that edit. `edit` is `auto` because each lambda has its own type.
  const auto add = [&](const char* name, auto edit) {
    AddressSetProto set;
    set.add_term_set(TermSet({LiteralTerm("ok")}));
    *set.add_address() = Address(0, 0, -1, {});
    edit(&set);
    cases.push_back({name, set});
  };
  // The holder field is present with 0, which points to the parent, but the set names none.
  add("holder 0 in a set without parent", [](AddressSetProto* s) {
    s->mutable_address(0)->mutable_term_set_index()->set_local_doc_id(0);
  });
  add("term without any field", [](AddressSetProto* s) { s->set_term_set(0, TermSet({AddressSetProto_Term()})); });
  // The list has one term set, so 0 is the last valid index and 1 is the first refused.
  add("index at the end of the list", [](AddressSetProto* s) {
    s->mutable_address(0)->mutable_term_set_index()->set_index(1);
  });
  // As a signed 32-bit number this index would be negative and slip past a signed bounds check.
  add("index far beyond the list", [](AddressSetProto* s) {
    s->mutable_address(0)->mutable_term_set_index()->set_index(4000000000u);
  });
  // The length 2 is given explicitly, so the string holds exactly these two bytes. The outer set
  // still parses; the failure appears when the term set is decoded.
  add("unparsable term set", [](AddressSetProto* s) { s->set_term_set(0, std::string("\x0A\x09", 2)); });
  // Document 77 is not in the source, so the source's own error comes through.
  add("holder that does not read", [](AddressSetProto* s) {
    s->mutable_address(0)->mutable_term_set_index()->set_local_doc_id(77);
  });
  // Holder 1 exists, with one term set, so here it is the index 3 that fails. The bound is the
  // holder's list, not the document's.
  add("holder index beyond its list", [](AddressSetProto* s) {
    s->mutable_address(0)->mutable_term_set_index()->set_local_doc_id(1);
    s->mutable_address(0)->mutable_term_set_index()->set_index(3);
  });
  // The first address decodes well, yet the call must fail as a whole instead of returning one
  // address.
  add("a good address before a bad one", [](AddressSetProto* s) {
    *s->add_address() = Address(5, 0, -1, {});
  });
  AddressSetProto holder;
  holder.add_term_set(TermSet({LiteralTerm("h")}));
  for (const Case& c : cases) {
    FakeRawAddressSource source;
    source.sets[doc] = c.set.SerializeAsString();
    // Present in every case, so just the case naming document 77 fails for want of a holder.
    source.sets[Doc(2, 1, 1)] = holder.SerializeAsString();
    auto addresses = ProtoAddressDecoder().GetAddresses(doc, &source);
    ASSERT_FALSE(addresses.ok()) << c.name;
    EXPECT_EQ(2, addresses.status().code()) << c.name;
  }
  // Here the outer set itself does not parse, which fails the parent lookup as well. The last
  // check asks for a document the source lacks.
  FakeRawAddressSource source;
  source.sets[doc] = std::string("\x12\x05", 2);
  EXPECT_EQ(2, ProtoAddressDecoder().GetAddresses(doc, &source).status().code());
  EXPECT_EQ(2, ProtoAddressDecoder().GetAddressParent(doc, &source).status().code());
  EXPECT_EQ(2, ProtoAddressDecoder().GetAddressParent(Doc(0, 0, 9), &source).status().code());
}

TEST(AddressDecoderTest, OnlyTheAddressSetEncodingMakesADecoder) {
  FormattedAddressEncodingProto encoding;
  // An unset flag is refused just like an explicit false.
  EXPECT_EQ(2, MakeAddressDecoder(encoding).status().code());
  encoding.set_as_address_set(false);
  EXPECT_EQ(2, MakeAddressDecoder(encoding).status().code());
  encoding.set_as_address_set(true);
  EXPECT_TRUE(MakeAddressDecoder(encoding).ok());
}

}  // namespace
}  // namespace search
}  // namespace carmo_vzd_offline
