// The built-in word tries: the vocabulary of the address words that are not
// place names, stored in the library's read-only data as block-trie images.
// Each image is decoded once for the process; every call opens a new trie
// over the decoded table, which answers as the image would.
#ifndef VZD_OFFLINE_SEARCH_WORDS_WORD_TRIES_H_
#define VZD_OFFLINE_SEARCH_WORDS_WORD_TRIES_H_

#include <memory>

#include "offline/search/index/trie.h"

namespace carmo_vzd_offline {
namespace search {

// Values: SpecialWordConstraintSetProto.
std::unique_ptr<Trie> MakeVisibleTypeTrie();  // street types, kind 0
std::unique_ptr<Trie> MakeDirectionalTrie();  // kind 1
std::unique_ptr<Trie> MakePremiseTrie();      // kind 2
std::unique_ptr<Trie> MakeStreetNumIdTrie();  // words introducing a house number, kind 3
// Values: NearMeLanguagesProto.
std::unique_ptr<Trie> MakeNearMeTrie();
// Values: StopwordConstraintSetProto.
std::unique_ptr<Trie> MakeStopwordTrie();

enum class WordTrie { kVisibleType, kDirectional, kPremise, kStreetNumId, kNearMe, kStopword };
// The stored block-trie image itself, which the decoded tables must answer as.
std::unique_ptr<Trie> OpenWordTrieImageForTest(WordTrie which);

}  // namespace search
}  // namespace carmo_vzd_offline

#endif  // VZD_OFFLINE_SEARCH_WORDS_WORD_TRIES_H_
