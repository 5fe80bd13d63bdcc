// What a reader of a stored index file derives from its descriptor: the
// sections with their prefix links and the posting-list format of every
// (tile, attachment). Shared by the index reader and the conversion of a
// stored file back to the download form.
#ifndef VZD_OFFLINE_SEARCH_INDEX_INVERTED_INDEX_LAYOUT_H_
#define VZD_OFFLINE_SEARCH_INDEX_INVERTED_INDEX_LAYOUT_H_

#include <stddef.h>

#include <map>
#include <memory>
#include <string>
#include <vector>

#include "offline/common/io/reader.h"
#include "offline/common/statusor.h"
#include "offline/search/index/index_ids.h"
#include "offline/search/index/posting_list_format.h"
#include "offline/search/index/trie.h"
#include "offline/search/proto/search_internal_protos.sx.h"

namespace carmo_vzd_offline {
namespace search {

constexpr SectionId kNoSection = -1;

struct InvertedIndexLayout {
  std::vector<InvertedIndexDescriptorProto_Section> sections;  // by SectionId
  std::vector<SectionId> root_of;    // kNoSection unless a prefix section
  std::vector<SectionId> prefix_of;  // kNoSection unless a root section
  std::map<std::string, SectionId> section_by_name;
  std::vector<std::unique_ptr<PostingListFormat>> plain_formats;  // by TileId
  std::vector<std::unique_ptr<PostingListFormat>> name_formats;
  std::vector<std::unique_ptr<PostingListFormat>> rel_formats;

  bool IsPrefixSection(SectionId s) const { return root_of[s] != kNoSection; }
  bool IsRootSection(SectionId s) const { return prefix_of[s] != kNoSection; }
  size_t tile_count() const { return plain_formats.size(); }
  // Whether the descriptor has the tile and the section.
  bool IsKnown(TileId tile, SectionId section) const {
    return tile < tile_count() && section >= 0 && static_cast<size_t>(section) < sections.size();
  }
  // The pair must be known.
  const PostingListFormat& Format(TileId tile, SectionId section) const;
};

// Code 2 for a section without an attachment type, a tile without hit-rank
// parameters, or a header coding that no format has.
common::StatusOr<std::unique_ptr<InvertedIndexLayout>> MakeInvertedIndexLayout(
    const InvertedIndexDescriptorProto& descriptor);

// Reads the descriptor that ends the file into *descriptor and opens the
// trie over the data before it. A damaged file is code 2; errors of the
// reader are passed on.
common::StatusOr<std::unique_ptr<Trie>> OpenIndexFile(std::unique_ptr<common::Reader> reader,
                                                      InvertedIndexDescriptorProto* descriptor);

}  // namespace search
}  // namespace carmo_vzd_offline

#endif  // VZD_OFFLINE_SEARCH_INDEX_INVERTED_INDEX_LAYOUT_H_
