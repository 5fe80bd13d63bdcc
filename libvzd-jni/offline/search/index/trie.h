// Tries: sorted maps from byte-string keys to byte-string values that answer
// prefix questions.
//
// Trie order, the one key order of every trie here: byte-wise with bytes as
// unsigned values, except that a key comes after all its extensions (abc,
// abd, ab, ac). The keys that begin with a prefix P are contiguous, and P
// itself, when it is a key, is the last of them. Builders take keys in this
// order and iterators return them in it.
#ifndef VZD_OFFLINE_SEARCH_INDEX_TRIE_H_
#define VZD_OFFLINE_SEARCH_INDEX_TRIE_H_

#include <stddef.h>

#include <memory>
#include <string>

#include "base/run_once.h"
#include "offline/common/status.h"
#include "ovra/strings/memblock.h"
#include "ovra/strings/stringpiece.h"

namespace carmo_vzd_offline {
namespace search {

// base::RunOnce of a callable; a word already done costs one load.
template <typename F>
void RunOnceCalling(base::OnceWord* word, F& fn) {
  base::RunOnceWithArg(word, [](void* f) { (*static_cast<F*>(f))(); }, &fn);
}

class Trie {
 public:
  class Iterator {
   public:
    virtual ~Iterator() = default;
    // Valid until the next move.
    virtual const std::string& key() const = 0;
    // Valid until the iterator moves to another block of the trie.
    virtual StringPiece value() const = 0;
    virtual bool Done() const = 0;
    virtual void Next() = 0;
  };

  // A place beside one value where its reader keeps what it derives from
  // the value's bytes, made once and shared by the lookups that find it.
  class ValueNote {
   public:
    // The note, from `make` (which returns std::shared_ptr<const T>, null
    // allowed) on the first call.
    template <typename T, typename Make>
    std::shared_ptr<const T> Get(const Make& make) {
      GetBorrowed<T>(make);
      return std::static_pointer_cast<const T>(note_);
    }
    // Get, as a pointer that lives as long as the note (no count to move).
    template <typename T, typename Make>
    const T* GetBorrowed(const Make& make) {
      auto set = [this, &make] { note_ = make(); };
      RunOnceCalling(&once_, set);
      return static_cast<const T*>(note_.get());
    }

   private:
    base::OnceWord once_{0};
    std::shared_ptr<const void> note_;
  };

  virtual ~Trie() = default;
  // True exactly when some key begins with key. completion then receives the
  // longest common prefix of all such keys, less key itself; value receives
  // that common prefix's value when it is a key, else null. Both may be null.
  virtual bool FindPrefix(const std::string& key, std::string* completion,
                          std::unique_ptr<MemBlock>* value) const = 0;
  // The value of exactly `key`: the answer of FindPrefix when it completes
  // nothing and has a value. *value views it; *keep holds the memory it lies
  // in. False, leaving both alone, when the key is absent (or the trie cannot
  // be read). Tries that keep their blocks decoded answer without
  // allocating.
  virtual bool FindValue(const std::string& key, std::shared_ptr<MemBlock>* keep, StringPiece* value) const;
  // FindValue, and the value's note, which lives while *keep does; *note is
  // null when the trie keeps none for the value (this base keeps none).
  virtual bool FindNotedValue(const std::string& key, std::shared_ptr<MemBlock>* keep, StringPiece* value,
                              ValueNote** note) const {
    *note = nullptr;
    return FindValue(key, keep, value);
  }
  // The keys that begin with prefix, in trie order; null when the trie
  // cannot be read.
  virtual std::unique_ptr<Iterator> NewIterator(const std::string& prefix) const = 0;
};

class TrieBuilder {
 public:
  virtual ~TrieBuilder() = default;
  // Keys come in trie order.
  virtual common::Status Add(const std::string& key, const char* value, size_t length) = 0;
  virtual common::Status Finish() = 0;
};

// Whether a comes before b in trie order.
bool TrieOrderLess(StringPiece a, StringPiece b);

}  // namespace search
}  // namespace carmo_vzd_offline

#endif  // VZD_OFFLINE_SEARCH_INDEX_TRIE_H_
