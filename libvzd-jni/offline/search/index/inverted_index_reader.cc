// The reader of one shard's stored index file.
#include <algorithm>
#include <atomic>
#include <map>
#include <mutex>
#include <unordered_map>
#include <utility>
#include <vector>

#include "offline/common/encryption/decryptor_factory.h"
#include "offline/common/encryption/encrypted_reader.h"
#include "offline/common/io/mem_blocks.h"
#include "offline/search/index/exact_keys.h"
#include "offline/search/index/inverted_index.h"
#include "offline/search/index/inverted_index_layout.h"
#include "offline/search/index/posting_list_format.h"
#include "offline/search/index/prefix_unions.h"

namespace carmo_vzd_offline {
namespace search {
namespace {

common::Status Damaged() { return common::Status(common::kUnknown, 0); }

// One (tile, section) pair of a term value and where its posting list lies.
struct TermValueEntry {
  TileId tile;
  SectionId section;
  // Points into the bytes of the value that was parsed, so an entry is usable only while those
  // bytes stay in place.
  const char* data;
  size_t size;
};

// Where the posting lists of a term's value lie, remembered by term: finding
// them walks every list of the value (a cell term's lists hold thousands of
// documents), and requests over the same area ask for the same terms again.
// The index file does not change under its reader, so a value of the same
// length has its lists in the same places.
class TermValuePlaces {
 public:
  using Places = std::shared_ptr<const std::vector<TermListPlace>>;

  // The places of the value of `key`, when they are remembered.
  Places Find(const std::string& key, StringPiece value) const {
    std::lock_guard<std::mutex> lock(mutex_);
    const auto found = places_.find(key);
    // Only the length is compared, not the bytes. That is enough because one index file gives one
    // value per key.
    if (found == places_.end() || found->second.value_size != value.size()) return nullptr;
    // The shared pointer is copied under the lock, so a clear() by another thread does not free
    // places still in use.
    return found->second.places;
  }

  void Remember(const std::string& key, StringPiece value, const Places& places) {
    std::lock_guard<std::mutex> lock(mutex_);
    // A bound on the memory; the terms of the next requests come back.
    if (places_.size() >= kMaxTerms) places_.clear();
    places_[key] = {value.size(), places};
  }

 private:
  static constexpr size_t kMaxTerms = 4096;
  struct Remembered {
    size_t value_size;
    Places places;
  };
  mutable std::mutex mutex_;
  std::unordered_map<std::string, Remembered> places_;
};

// The pieces of the posting lists of one (section, tile).
struct Accumulator {
  // Holds the second and later slices, or every slice when the walk over extensions collects them.
  std::string bytes;
  // Holds the first slice uncopied when AddSlice collects; stays null in the walk over extensions.
  std::shared_ptr<MemBlock> block;
};
using Collection = std::map<SectionId, std::map<TileId, Accumulator>>;

// Answers lookups in one shard: the trie maps a term to a value made of posting lists, and the
// layout says which format reads each list. The lookups are const but still record what they learn
// in places_, last_term_section_ and unions_. The first locks its own mutex and the second is
// atomic.
class InvertedIndexImpl : public InvertedIndex {
 public:
  InvertedIndexImpl(uint16_t shard, std::unique_ptr<InvertedIndexLayout> layout,
                    std::unique_ptr<Trie> trie)
      : shard_(shard), layout_(std::move(layout)), trie_(std::move(trie)) {}

  bool GetTermIterators(const std::string& term, const std::vector<std::string>& sections,
                        std::vector<Match>* out) const override {
    std::string suffix;
    std::unique_ptr<MemBlock> block;
    // No key starts with the term. That is an answer without matches, not a failure, so it returns
    // true; false is kept for values or lists that cannot be read.
    if (!trie_->FindPrefix(term, &suffix, &block)) return true;
    return ExtractTermResults(term, suffix, std::move(block), sections, out);
  }

  bool GetPrefixIterators(const std::string& prefix, const std::vector<std::string>& sections,
                          std::vector<Match>* out) const override {
    std::string suffix;
    std::unique_ptr<MemBlock> block;
    if (!trie_->FindPrefix(prefix, &suffix, &block)) return true;
    return ExtractPrefixResults(suffix, std::move(block), prefix, sections, out);
  }

  bool GetTermAndPrefixIterators(const std::string& term, const std::string& prefix,
                                 const std::vector<std::string>& sections,
                                 std::vector<Match>* term_out,
                                 std::vector<Match>* prefix_out) const override {
    // Two different keys need two trie lookups. When they are equal, one lookup and one block
    // serve both halves.
    if (term != prefix) {
      return GetTermIterators(term, sections, term_out) &&
             GetPrefixIterators(prefix, sections, prefix_out);
    }
    std::string suffix;
    std::unique_ptr<MemBlock> found;
    if (!trie_->FindPrefix(term, &suffix, &found)) return true;
    // Turned into a shared pointer because the slices made for the term and for the prefix both
    // refer to this block.
    std::shared_ptr<MemBlock> block = std::move(found);
    // Both calls copy the pointer. Moving it into the first would hand the second a null block and
    // send it into the walk over all extensions.
    return ExtractTermResults(term, suffix, block, sections, term_out) &&
           ExtractPrefixResults(suffix, block, prefix, sections, prefix_out);
  }

  bool GetTermDocs(const std::string& term, const std::string& section, TermDocs* out) const override {
    std::shared_ptr<MemBlock> keep;
    StringPiece value;
    Trie::ValueNote* note = nullptr;
    if (!trie_->FindNotedValue(term, &keep, &value, &note)) return true;
    // The places noted beside the value in the trie's decoded block need no
    // lookup by term, and live while the block does.
    TermValuePlaces::Places keep_places;
    const std::vector<TermListPlace>* places = nullptr;
    if (note != nullptr) {
      places = note->GetBorrowed<std::vector<TermListPlace>>([&] { return MakePlaces(value); });
    } else {
      keep_places = PlacesOf(term, value);
      places = keep_places.get();
    }
    // Checked before the section name, so a damaged value fails the call even when the section
    // does not exist, just as GetTermIterators does.
    if (places == nullptr) return false;
    const SectionId id = TermSection(section);
    if (id < 0) return true;
    const TermListPlace* first = places->data();
    const TermListPlace* const end = first + places->size();
    while (first != end && first->section != id) ++first;
    // The term exists but has no list in this section: nothing is added to *out.
    if (first == end) return true;
    TermDocs::ShardLists& lists = out->AddShard();
    // Owns the bytes that lists.value points into, and the noted places when those were borrowed
    // from the block.
    lists.keep = std::move(keep);
    lists.value = value.data();
    lists.places = first;
    // The end of all the value's places, not of this section's, which is why the section id goes
    // along with the range.
    lists.places_end = end;
    lists.keep_places = std::move(keep_places);
    // Borrowed from this index, which therefore has to outlive the TermDocs it fills.
    lists.layout = layout_.get();
    lists.section = id;
    lists.shard = shard_;
    return true;
  }

  // Rebuilds a document from the postings, since the index is ordered by term and not by document.
  // This visits every term of the trie, so the cost grows with the whole index and not with the
  // document.
  DocumentProto GetDocument(DocId doc) const override {
    DocumentProto document;
    if (static_cast<uint16_t>(doc >> 48) != shard_) return document;
    // The shard lies in the bits from 48 up and the tile in those from 32 up. For
    // 0x0002000100000004 the shard is 2, the shift by 32 gives 0x00020001, and the cast leaves
    // tile 1.
    const TileId tile = static_cast<TileId>(doc >> 32);
    std::map<SectionId, std::map<std::string, DocumentProto_Token>> tokens;
    std::unique_ptr<Trie::Iterator> it = trie_->NewIterator("");
    std::vector<TermValueEntry> entries;
    for (; it != nullptr && !it->Done(); it->Next()) {
      // A value that cannot be parsed is passed over here, while the lookups by term fail on it.
      if (!ParseTermValue(it->value(), &entries)) continue;
      for (const TermValueEntry& e : entries) {
        // Prefix sections are left out because their keys are beginnings of terms, not tokens the
        // document holds.
        if (e.tile != tile || layout_->IsPrefixSection(e.section)) continue;
        // The block borrows the bytes of it->value() without owning them, so the postings are used
        // up within this step of the trie iterator.
        std::unique_ptr<TermDocIterator> postings = layout_->Format(e.tile, e.section)
            .NewTermIterator(MakeShardTile(shard_, tile), common::MakeNoCleanupMemBlock(e.data, e.size));
        postings->SkipTo(doc);
        // SkipTo stops at the first document not below the target, so landing on a different one
        // means that this term is not in the document.
        if (postings->done() || postings->doc_id() != doc) continue;
        postings->GetToken(&tokens[e.section][it->key()]);
      }
    }
    // Both maps are ordered, so sections come out by id and tokens by text.
    for (auto& section : tokens) {
      DocumentProto_Section* out = document.add_section();
      out->set_name(layout_->sections[section.first].name());
      out->set_attachment_type(layout_->sections[section.first].attachment_type());
      for (auto& token : section.second) {
        DocumentProto_Token* t = out->add_token();
        *t = token.second;
        // Set after the assignment above, which replaces the whole token.
        t->set_text(token.first);
      }
    }
    return document;
  }

  // Prefix sections are counted here too, unlike in GetDocument. Values that do not parse and
  // lists without statistics are left out of the sums.
  void AddStats(InvertedIndexStats* stats) const override {
    std::unique_ptr<Trie::Iterator> it = trie_->NewIterator("");
    std::vector<TermValueEntry> entries;
    for (; it != nullptr && !it->Done(); it->Next()) {
      if (!ParseTermValue(it->value(), &entries)) continue;
      for (const TermValueEntry& e : entries) {
        InvertedIndexStatsProto_PostingList list;
        list.set_term(it->key());
        if (!layout_->Format(e.tile, e.section).FillStats(e.data, e.data + e.size, &list)) continue;
        AddPostingListStats(stats, layout_->sections[e.section].name(), list);
      }
    }
  }

 private:
  // The entries of a term value; false when it is damaged or names a tile
  // or section that the descriptor does not have.
  bool ParseTermValue(StringPiece value, std::vector<TermValueEntry>* out) const {
    out->clear();
    const char* const end = value.data() + value.size();
    std::vector<TileSection> pairs;
    // The header names the (tile, section) pairs, and the lists follow back to back in the same
    // order without stored lengths. Each list's end is found by letting its format skip it, so one
    // unreadable list makes all later ones unreachable.
    const char* p = DecodeTermValueHeader(value.data(), end, &pairs);
    if (p == nullptr) return false;
    for (const TileSection& pair : pairs) {
      // Must come before Format, which indexes the tile and section tables without checks.
      if (!IsKnown(pair.tile, pair.section)) return false;
      const char* after = layout_->Format(pair.tile, pair.section).SkipPostingList(p, end);
      if (after == nullptr) return false;
      out->push_back({pair.tile, pair.section, p, static_cast<size_t>(after - p)});
      p = after;
    }
    return true;
  }

  // The places of the lists of the value of `key`, through the remembered
  // ones; null when the value is damaged.
  TermValuePlaces::Places PlacesOf(const std::string& key, StringPiece value) const {
    TermValuePlaces::Places places = places_.Find(key, value);
    if (places != nullptr) return places;
    // Made outside the lock. Two threads that miss the same key both do the work and store equal
    // places.
    places = MakePlaces(value);
    // A damaged value is not remembered, so it is parsed again, and fails again, on the next
    // request.
    if (places != nullptr) places_.Remember(key, value, places);
    return places;
  }

  // The places of the lists of the value; null when it is damaged.
  TermValuePlaces::Places MakePlaces(StringPiece value) const {
    std::vector<TermValueEntry> entries;
    if (!ParseTermValue(value, &entries)) return nullptr;
    auto made = std::make_shared<std::vector<TermListPlace>>();
    InterpolativeDecoder decoder;
    for (const TermValueEntry& e : entries) {
      layout_->Format(e.tile, e.section).StartDecoder(e.data, e.data + e.size, &decoder);
      // Non-zero only for a list of exactly one document: {6} gives 6, while {1, 5} gives 0.
      const LocalDocId single = !decoder.Done() && decoder.count() == 1 ? decoder.value() : 0;
      // The start is stored as an offset, not a pointer, because the same value may lie at another
      // address the next time it is loaded.
      made->push_back({e.tile, e.section, static_cast<size_t>(e.data - value.data()), e.size, single});
    }
    return made;
  }

  // ParseTermValue of the value of `key`, through the remembered places.
  bool ParseTermValueOf(const std::string& key, StringPiece value, std::vector<TermValueEntry>* out) const {
    const TermValuePlaces::Places places = PlacesOf(key, value);
    if (places == nullptr) return false;
    out->clear();
    // Offsets become pointers again, into the bytes of the value passed in now.
    for (const TermListPlace& p : *places) out->push_back({p.tile, p.section, value.data() + p.offset, p.size});
    return true;
  }

  bool IsKnown(TileId tile, SectionId section) const { return layout_->IsKnown(tile, section); }

  // The section of the name when it holds exact terms, else -1. The last
  // one found is tried first: a caller asks for the same section again and
  // again, and a scan of the few sections costs less than the map by name.
  SectionId TermSection(const std::string& name) const {
    // Relaxed order is enough: the id is only a hint, its name is compared again, and the sections
    // do not change once the index is built.
    const SectionId last = last_term_section_.load(std::memory_order_relaxed);
    if (last >= 0 && SameKey(layout_->sections[last].name(), name)) return last;
    SectionId id = 0;
    while (static_cast<size_t>(id) < layout_->sections.size() && layout_->sections[id].name() != name) ++id;
    // An unknown name and a prefix section get the same answer, so callers see a prefix section as
    // absent.
    if (static_cast<size_t>(id) == layout_->sections.size() || layout_->IsPrefixSection(id)) return -1;
    // Only ids that passed the test above are stored, so the shortcut need not ask again whether
    // the section is a prefix section.
    last_term_section_.store(id, std::memory_order_relaxed);
    return id;
  }

  // The sections of the names; every section when there are none.
  class Requested {
   public:
    // all_ depends on the names given, not on the ids found. A request for {"x"} with no such
    // section matches nothing, while an empty request matches every section.
    Requested(const InvertedIndexLayout& layout, const std::vector<std::string>& names) : all_(names.empty()) {
      for (const std::string& name : names) {
        auto it = layout.section_by_name.find(name);
        if (it != layout.section_by_name.end()) ids_.push_back(it->second);
      }
    }
    bool operator()(SectionId s) const { return all_ || std::find(ids_.begin(), ids_.end(), s) != ids_.end(); }

   private:
    bool all_;
    std::vector<SectionId> ids_;  // a request names a few sections
  };

  Requested RequestedSections(const std::vector<std::string>& names) const { return Requested(*layout_, names); }

  static void AddSlice(const std::shared_ptr<MemBlock>& value, const TermValueEntry& e,
                       Accumulator* acc) {
    // The first slice refers to the value without a copy. Later ones are gathered in bytes, and
    // MergeCollection joins the first to them.
    if (acc->block == nullptr) {
      acc->block = common::MakeSubMemBlock(value, e.data, e.size);
    } else {
      acc->bytes.append(e.data, e.size);
    }
  }

  bool ExtractTermResults(const std::string& term, const std::string& suffix, std::shared_ptr<MemBlock> block,
                          const std::vector<std::string>& sections, std::vector<Match>* out) const {
    // A suffix means that the key found is longer than the term: "mai" finds "main" with suffix
    // "n", which is not a match.
    if (!suffix.empty() || block == nullptr) return true;
    const auto requested = RequestedSections(sections);
    std::vector<TermValueEntry> entries;
    if (!ParseTermValueOf(term, block->AsStringPiece(), &entries)) return false;
    Collection collection;
    for (const TermValueEntry& e : entries) {
      if (layout_->IsPrefixSection(e.section) || !requested(e.section)) continue;
      AddSlice(block, e, &collection[e.section][e.tile]);
    }
    return BuildMatches(&collection, out);
  }

  bool ExtractPrefixResults(const std::string& suffix, std::shared_ptr<MemBlock> block,
                            const std::string& prefix, const std::vector<std::string>& sections,
                            std::vector<Match>* out) const {
    const auto requested = RequestedSections(sections);
    Collection collection;
    std::vector<TermValueEntry> entries;
    const auto is_prefix_section = [this](TileId tile, SectionId section) {
      // IsKnown goes first because IsPrefixSection indexes root_of directly, and the pairs come
      // from the file.
      return IsKnown(tile, section) && layout_->IsPrefixSection(section);
    };
    if (block != nullptr &&
        TermValueHeaderContains(block->data(), block->data() + block->length(), is_prefix_section)) {
      // The key found carries the union over its strict extensions.
      if (!ParseTermValueOf(prefix + suffix, block->AsStringPiece(), &entries)) return false;
      for (const TermValueEntry& e : entries) {
        if (layout_->IsPrefixSection(e.section)) {
          const SectionId root = layout_->root_of[e.section];
          // Filed under the root section, so the match carries the root's name and the caller does
          // not see the prefix section.
          if (requested(root)) AddSlice(block, e, &collection[root][e.tile]);
        } else if (layout_->IsRootSection(e.section) && !suffix.empty() && requested(e.section)) {
          // With a suffix, the key found is itself an extension of the prefix, so its own postings
          // belong to the answer. Without one it equals the prefix, and only strict extensions
          // count.
          AddSlice(block, e, &collection[e.section][e.tile]);
        }
      }
    } else {
      std::string key = prefix;
      // The zero byte keeps the prefix and the names apart: "x" with {"street"} gives x, zero,
      // street. The names stay in request order, so the same sections in another order are
      // remembered separately.
      for (const std::string& name : sections) key.append(1, '\0').append(name);
      std::vector<MergedList> lists;
      if (unions_.Find(key, &lists)) return AddMatches(lists, out);
      std::unique_ptr<Trie::Iterator> it = trie_->NewIterator(prefix);
      if (it == nullptr) return false;
      for (; !it->Done(); it->Next()) {
        // The walk starts at the prefix's own key if there is one. It is left out so that the
        // result matches stored prefix lists, which cover strict extensions.
        if (it->key() == prefix) continue;
        if (!ParseTermValueOf(it->key(), it->value(), &entries)) return false;
        for (const TermValueEntry& e : entries) {
          // Sections without a prefix section take no part in prefix lookups, even when they are
          // requested by name.
          if (!layout_->IsRootSection(e.section) || !requested(e.section)) continue;
          // Copied because the iterator's value comes without a shared block that a slice could
          // hold on to.
          collection[e.section][e.tile].bytes.append(e.data, e.size);
        }
      }
      if (!MergeCollection(&collection, &lists)) return false;
      // Reached only after every extension was parsed and merged, so a failed walk leaves nothing
      // behind for later requests.
      unions_.Remember(key, lists);
      return AddMatches(lists, out);
    }
    return BuildMatches(&collection, out);
  }

  bool BuildMatches(Collection* collection, std::vector<Match>* out) const {
    std::vector<MergedList> lists;
    return MergeCollection(collection, &lists) && AddMatches(lists, out);
  }

  // One list per (section, tile), in section then tile order; a single
  // slice is used in place.
  bool MergeCollection(Collection* collection, std::vector<MergedList>* lists) const {
    for (auto& section : *collection) {
      for (auto& tile : section.second) {
        const PostingListFormat& format = layout_->Format(tile.first, section.first);
        Accumulator& acc = tile.second;
        if (acc.block != nullptr && acc.bytes.empty()) {
          lists->push_back({section.first, tile.first, acc.block});
          continue;
        }
        // An entry exists but collected no bytes, and an empty input is not taken for a posting
        // list.
        if (acc.block == nullptr && acc.bytes.empty()) return false;
        // The first slice ends up last: slices A, B, C are merged from the bytes B, C, A. The
        // merge therefore must not depend on the order of its input lists.
        if (acc.block != nullptr) acc.bytes.append(acc.block->data(), acc.block->length());
        common::StatusOr<std::string> merged = MergePostingLists(format, acc.bytes);
        if (!merged.ok()) return false;
        lists->push_back(
            {section.first, tile.first, std::make_shared<StringDataMemBlock>(std::move(merged).value())});
      }
    }
    return true;
  }

  // One match per section of `lists`, over its tiles' lists in sequence.
  bool AddMatches(const std::vector<MergedList>& lists, std::vector<Match>* out) const {
    // The outer loop has no step of its own, as the inner one moves k on. Lists of one section
    // must be adjacent, which the map order in MergeCollection provides; otherwise a section would
    // give several matches.
    for (size_t k = 0; k < lists.size();) {
      const SectionId section = lists[k].section;
      std::vector<std::unique_ptr<TermDocIterator>> iterators;
      for (; k < lists.size() && lists[k].section == section; ++k) {
        const MergedList& l = lists[k];
        iterators.push_back(layout_->Format(l.tile, l.section).NewTermIterator(MakeShardTile(shard_, l.tile), l.block));
      }
      // A section with a single tile hands out its iterator directly. With more, the sequence
      // relies on ascending tiles, because the tile lies above the local id in a DocId.
      std::unique_ptr<TermDocIterator> iterator =
          iterators.size() == 1 ? std::move(iterators[0])
                                : MakeSequenceDocIterator(std::move(iterators), "");
      out->push_back({layout_->sections[section].name(), std::move(iterator)});
    }
    return true;
  }

  uint16_t shard_;
  std::unique_ptr<InvertedIndexLayout> layout_;
  std::unique_ptr<Trie> trie_;
  mutable TermValuePlaces places_;
  // -1 until the first section is found, which makes TermSection scan.
  mutable std::atomic<SectionId> last_term_section_{-1};
  mutable PrefixUnions unions_;
};

}  // namespace

common::StatusOr<std::unique_ptr<InvertedIndex>> MakeInvertedIndexFromReader(
    uint16_t shard, std::unique_ptr<common::Reader> reader) {
  InvertedIndexDescriptorProto descriptor;
  // Comes before the layout because it fills the descriptor that the layout is built from.
  VZD_ASSIGN_OR_RETURN(std::unique_ptr<Trie> trie, OpenIndexFile(std::move(reader), &descriptor));
  VZD_ASSIGN_OR_RETURN(std::unique_ptr<InvertedIndexLayout> layout,
                       MakeInvertedIndexLayout(descriptor));
  std::unique_ptr<InvertedIndex> index =
      std::make_unique<InvertedIndexImpl>(shard, std::move(layout), std::move(trie));
  return index;
}

common::StatusOr<std::unique_ptr<InvertedIndex>> MakeInvertedIndex(
    uint16_t shard, const ShardDescriptorProto_InvertedIndex& entry,
    common::FileManager* file_manager, const common::KeyRecord& key,
    common::CachingReaderCache* block_cache) {
  // Checked before the file manager is asked for anything. Only the first file name is used.
  if (entry.file_name_size() == 0 || !common::IsSafePathComponent(entry.file_name(0))) {
    return Damaged();
  }
  std::unique_ptr<common::Reader> reader = file_manager->OpenReader(entry.file_name(0));
  if (reader == nullptr) return Damaged();
  // With no key bytes, or with type kKeyRecordNone, the file is read as it is.
  if (!key.key.empty() && key.type != common::kKeyRecordNone) {
    common::DecryptorFactory factory;
    VZD_ASSIGN_OR_RETURN(std::unique_ptr<common::Decryptor> decryptor, factory.CreateDecryptor(key));
    reader = common::MakeEncryptedReader(std::move(decryptor), std::move(reader));
  }
  if (block_cache != nullptr) {
    // Placed outside the decrypting reader, so the cached blocks are already decrypted and a hit
    // costs no decryption. The index keeps reading through block_cache, which has to outlive it.
    reader = std::make_unique<common::CachingReader>(block_cache, std::move(reader));
  }
  return MakeInvertedIndexFromReader(shard, std::move(reader));
}

}  // namespace search
}  // namespace carmo_vzd_offline
