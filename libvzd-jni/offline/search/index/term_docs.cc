/*
 * Walks the posting lists of one term, source after source, as a single stream of documents.
 * Sources are added first, then Start opens the first list; Next and SkipTo move within the open
 * list and go on to later ones through MoveToNextList. A list is open in one of three forms, told
 * apart by the source's iterator and by single_: an iterator, one known document, or the decoder.
 */
#include "offline/search/index/term_docs.h"

#include <new>
#include <utility>

#include "offline/search/index/inverted_index_layout.h"

namespace carmo_vzd_offline {
namespace search {

void TermDocs::Clear() {
  // Only slots below count_ were constructed; a union does not destroy its member by itself.
  for (size_t k = 0; k < count_ && k < kInlineShards; ++k) inline_[k].source.~Source();
  if (count_ > kInlineShards) overflow_.clear();
  count_ = 0;
  done_ = true;
}

TermDocs::Source& TermDocs::Add() {
  if (count_ >= kInlineShards) {
    overflow_.emplace_back();
  } else {
    new (&inline_[count_].source) Source();
  }
  return At(count_++);
}

TermDocs::ShardLists& TermDocs::AddShard() { return Add().lists; }

void TermDocs::AddIterator(std::unique_ptr<TermDocIterator> iterator) { Add().iterator = std::move(iterator); }

void TermDocs::Start() {
  done_ = false;
  source_ = 0;
  place_ = 0;
  MoveToNextList();
}

// An iterator stands for one list: place_ 1 once it is open.
bool TermDocs::OpenNextList() {
  for (; source_ < count_; ++source_, place_ = 0) {
    Source& s = At(source_);
    if (s.iterator != nullptr) {
      // The iterator was opened before and has run out.
      if (place_ != 0) continue;
      place_ = 1;
      s.iterator->Reset();
      return true;
    }
    const ShardLists& l = s.lists;
    while (place_ < static_cast<size_t>(l.places_end - l.places)) {
      const TermListPlace& p = l.places[place_++];
      // The places cover every section, so those of others are passed over.
      if (p.section != l.section) continue;
      single_ = p.single;
      if (single_ == 0) {
        const char* data = l.value + p.offset;
        l.layout->Format(p.tile, p.section).StartDecoder(data, data + p.size, &decoder_);
      }
      shard_tile_ = MakeShardTile(l.shard, p.tile);
      list_done_ = false;
      return true;
    }
  }
  return false;
}

bool TermDocs::CurrentDone() const {
  const Source& s = At(source_);
  return s.iterator != nullptr ? s.iterator->done() : list_done_ || (single_ == 0 && decoder_.Done());
}

void TermDocs::TakeCurrent() {
  const Source& s = At(source_);
  doc_id_ = s.iterator != nullptr ? s.iterator->doc_id()
                                  : MakeDocId(shard_tile_, single_ != 0 ? single_ : decoder_.value());
}

void TermDocs::MoveToNextList() {
  while (OpenNextList()) {
    if (!CurrentDone()) return TakeCurrent();
  }
  done_ = true;
}

void TermDocs::Next() {
  if (done_) return;
  Source& s = At(source_);
  if (s.iterator != nullptr) {
    s.iterator->Next();
  } else if (single_ != 0) {
    list_done_ = true;
  } else {
    decoder_.Next();
  }
  if (CurrentDone()) return MoveToNextList();
  TakeCurrent();
}

void TermDocs::SkipTo(DocId target) {
  while (!done_) {
    Source& s = At(source_);
    if (s.iterator != nullptr) {
      s.iterator->SkipTo(target);
    } else if (ShardTileOf(target) > shard_tile_) {
      // The target lies in a later tile, so the rest of this list is dropped undecoded. If it lies
      // in an earlier one, no branch applies and the current document stays.
      list_done_ = true;
    } else if (ShardTileOf(target) == shard_tile_) {
      if (single_ == 0) {
        decoder_.SkipTo(LocalDocIdOf(target));
      } else if (LocalDocIdOf(target) > single_) {
        list_done_ = true;
      }
    }
    if (!CurrentDone()) return TakeCurrent();
    MoveToNextList();
  }
}

}  // namespace search
}  // namespace carmo_vzd_offline
