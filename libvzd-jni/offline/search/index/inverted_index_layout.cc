/*
 * Turns the descriptor stored at the end of an index file into lookup tables, and opens the trie
 * over the data before it. OpenIndexFile runs first: it fills the caller's descriptor, whose
 * format flags pick the kind of trie. MakeInvertedIndexLayout then takes that descriptor and
 * builds section tables indexed by SectionId and three posting-list formats per tile. Format picks
 * among those three by the attachment type of the section.
 */
#include "offline/search/index/inverted_index_layout.h"

#include <utility>

#include "offline/common/io/mem_blocks.h"
#include "offline/search/index/block_trie.h"
#include "offline/search/index/length_suffixed_block.h"
#include "offline/search/index/name_attachment.h"
#include "offline/search/index/rel_token_attachment.h"
#include "offline/search/index/simple_trie.h"

namespace carmo_vzd_offline {
namespace search {
namespace {

common::Status Damaged() { return common::Status(common::kUnknown, 0); }

// A tile without a posting_list_format message gets the gamma header. The fixed header is used
// only when the message is present and gamma_header() reads false, and then its width must be
// given.
common::StatusOr<std::unique_ptr<PostingListFormat>> MakeFormat(
    const InvertedIndexDescriptorProto_Tile& tile, std::unique_ptr<TokenAttachment> attachment) {
  if (tile.has_posting_list_format() && !tile.posting_list_format().gamma_header()) {
    if (!tile.posting_list_format().has_fixed_header_bits()) return Damaged();
    return MakeFixedHeaderPostingListFormat(tile.posting_list_format().fixed_header_bits(),
                                            std::move(attachment));
  }
  return MakeGammaHeaderPostingListFormat(std::move(attachment));
}

common::StatusOr<std::unique_ptr<Trie>> OpenTrie(const InvertedIndexDescriptorProto& descriptor,
                                                 std::unique_ptr<common::Reader> data) {
  // Tested before block_trie, so a descriptor with both flags set is read as a simple trie.
  if (descriptor.format().simple_trie()) {
    // Loaded whole into bytes of its own: a reader's blocks may view memory
    // that lives only as long as the reader.
    std::string bytes(static_cast<size_t>(data->Size()), '\0');
    if (!data->Read(0, data->Size(), &bytes[0]).ok()) return Damaged();
    return MakeSimpleTrie(std::make_unique<StringDataMemBlock>(std::move(bytes)));
  }
  if (descriptor.format().block_trie()) {
    std::unique_ptr<Trie> trie = BlockTrie::Create(std::move(data));
    if (trie == nullptr) return Damaged();
    return trie;
  }
  return Damaged();
}

}  // namespace

// Indexes without checks, so callers ask IsKnown first. The default case serves NO_ATTACHMENT,
// since MakeInvertedIndexLayout refuses types outside the enum's range.
const PostingListFormat& InvertedIndexLayout::Format(TileId tile, SectionId section) const {
  switch (sections[section].attachment_type()) {
    case NAME_ATTACHMENT:
      return *name_formats[tile];
    case REL_ATTACHMENT:
      return *rel_formats[tile];
    default:
      return *plain_formats[tile];
  }
}

common::StatusOr<std::unique_ptr<InvertedIndexLayout>> MakeInvertedIndexLayout(
    const InvertedIndexDescriptorProto& descriptor) {
  auto layout = std::make_unique<InvertedIndexLayout>();
  const int section_count = descriptor.section_size();
  for (int i = 0; i < section_count; ++i) {
    layout->sections.push_back(descriptor.section(i));
    // emplace keeps the first entry, so of two sections with one name the lower id is found by
    // name.
    layout->section_by_name.emplace(descriptor.section(i).name(), i);
  }
  // Both tables get their full size before the links are followed, because a linked section may
  // come later in the list than the section naming it.
  layout->root_of.assign(section_count, kNoSection);
  layout->prefix_of.assign(section_count, kNoSection);
  for (int i = 0; i < section_count; ++i) {
    const InvertedIndexDescriptorProto_Section& section = descriptor.section(i);
    if (!section.has_attachment_type() || section.attachment_type() > REL_ATTACHMENT ||
        section.attachment_type() < NO_ATTACHMENT) {
      return Damaged();
    }
    if (!section.has_linked_section()) continue;
    auto root = layout->section_by_name.find(section.linked_section());
    // A link to a name that no section has is ignored, and the section counts as an ordinary one.
    if (root == layout->section_by_name.end()) continue;
    layout->root_of[i] = root->second;
    // The first prefix section linked to a root wins. With "name" as 0 and "name_prefix" as 1
    // linked to it, root_of is {-1, 0} and prefix_of is {1, -1}.
    if (layout->prefix_of[root->second] == kNoSection) layout->prefix_of[root->second] = i;
  }
  for (const InvertedIndexDescriptorProto_Tile& tile : descriptor.tile()) {
    if (!tile.name_attachment_format().has_min_fixed()) return Damaged();
    VZD_ASSIGN_OR_RETURN(std::unique_ptr<TokenAttachment> names,
                         MakeMinFixedNameAttachment(tile.name_attachment_format().min_fixed()));
    VZD_ASSIGN_OR_RETURN(auto plain, MakeFormat(tile, MakeEmptyTokenAttachment()));
    VZD_ASSIGN_OR_RETURN(auto name, MakeFormat(tile, std::move(names)));
    VZD_ASSIGN_OR_RETURN(auto rel, MakeFormat(tile, MakeRelTokenAttachment()));
    // The three vectors grow together, one entry per tile, so a TileId indexes each of them and
    // tile_count() can use just one.
    layout->plain_formats.push_back(std::move(plain));
    layout->name_formats.push_back(std::move(name));
    layout->rel_formats.push_back(std::move(rel));
  }
  return layout;
}

common::StatusOr<std::unique_ptr<Trie>> OpenIndexFile(std::unique_ptr<common::Reader> reader,
                                                      InvertedIndexDescriptorProto* descriptor) {
  std::string footer;
  VZD_RETURN_IF_ERROR(ReadIndexFooter(&reader, &footer));
  if (!descriptor->ParseFromString(footer)) return Damaged();
  return OpenTrie(*descriptor, std::move(reader));
}

}  // namespace search
}  // namespace carmo_vzd_offline
