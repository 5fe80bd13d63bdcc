// Repeated fields: RepeatedScalarField for numbers, bools and enums, and
// RepeatedPtrField for strings and messages, which keeps cleared elements
// for reuse.
#ifndef SERIX_REPEATED_FIELD_H_
#define SERIX_REPEATED_FIELD_H_

#include <algorithm>
#include <cstddef>
#include <cstdint>
#include <cstring>
#include <string>
#include <type_traits>

#include "serix/arena.h"

namespace zentrik {
namespace serix {

template <typename T>
class RepeatedScalarField {
  static_assert(std::is_trivially_copyable<T>::value, "scalar elements only");

 public:
  RepeatedScalarField() : current_size_(0), total_size_(0), rep_(nullptr) {}
  explicit RepeatedScalarField(Arena* arena) : current_size_(0), total_size_(0), rep_(nullptr) {
    if (arena != nullptr) {
      // Records the arena for later growth.
      rep_ = static_cast<Rep*>(arena->AllocateAligned(kRepHeaderSize));
      rep_->arena = arena;
    }
  }
  RepeatedScalarField(const RepeatedScalarField& other) : RepeatedScalarField() {
    if (other.current_size_ != 0) {
      Reserve(other.current_size_);
      CopyElements(other);
    }
  }
  RepeatedScalarField& operator=(const RepeatedScalarField& other) {
    if (this != &other) CopyFrom(other);
    return *this;
  }
  // Takes a heap field's block; a field on an arena is copied, since its
  // block goes with the arena. Only running out of memory can fail here, and
  // that ends the process either way.
  RepeatedScalarField(RepeatedScalarField&& other) noexcept : RepeatedScalarField() {
    if (other.GetArena() == nullptr) {
      InternalSwap(&other);
    } else {
      CopyFrom(other);
    }
  }
  // Exchanges blocks with a field on the same arena (the moved-from field
  // then holds what this one held); copies from a field on another arena.
  RepeatedScalarField& operator=(RepeatedScalarField&& other) noexcept {
    if (this == &other) return *this;
    if (GetArena() == other.GetArena()) {
      InternalSwap(&other);
    } else {
      CopyFrom(other);
    }
    return *this;
  }
  ~RepeatedScalarField() { FreeHeapRep(); }

  int size() const { return current_size_; }
  int Capacity() const { return total_size_; }
  bool empty() const { return current_size_ == 0; }
  Arena* GetArena() const { return rep_ != nullptr ? rep_->arena : nullptr; }

  const T& Get(int index) const { return rep_->elements[index]; }
  const T& operator[](int index) const { return rep_->elements[index]; }
  T& operator[](int index) { return rep_->elements[index]; }
  T* Mutable(int index) { return &rep_->elements[index]; }
  void Set(int index, const T& value) { rep_->elements[index] = value; }

  void Add(const T& value) {
    if (current_size_ == total_size_) Reserve(current_size_ + 1);
    rep_->elements[current_size_++] = value;
  }
  // Appends without growing; the caller reserved room.
  void AddAlreadyReserved(const T& value) { rep_->elements[current_size_++] = value; }
  // Appends `n` elements, which the caller fills, within the reserved room.
  T* AddNAlreadyReserved(int n) {
    if (n == 0) return data();
    T* first = &rep_->elements[current_size_];
    current_size_ += n;
    return first;
  }
  void RemoveLast() { --current_size_; }
  void Truncate(int new_size) {
    if (new_size < current_size_) current_size_ = new_size;
  }
  void Clear() { current_size_ = 0; }

  void Reserve(int new_size);
  // The bytes of the block that Reserve(new_size) would allocate; 0 when the
  // room is already there.
  size_t ReserveBytes(int new_size) const {
    if (total_size_ >= new_size) return 0;
    return kRepHeaderSize + sizeof(T) * static_cast<size_t>(NewCapacity(new_size));
  }
  void MergeFrom(const RepeatedScalarField& other) {
    if (other.current_size_ == 0) return;
    Reserve(current_size_ + other.current_size_);
    memcpy(&rep_->elements[current_size_], other.data(), sizeof(T) * other.current_size_);
    current_size_ += other.current_size_;
  }
  void CopyFrom(const RepeatedScalarField& other) {
    if (this == &other) return;
    Clear();
    MergeFrom(other);
  }
  // Exchanges contents; fields on different arenas exchange copies.
  void Swap(RepeatedScalarField* other);

  T* data() { return rep_ != nullptr ? rep_->elements : nullptr; }
  const T* data() const { return rep_ != nullptr ? rep_->elements : nullptr; }
  T* begin() { return data(); }
  T* end() { return data() + current_size_; }
  const T* begin() const { return data(); }
  const T* end() const { return data() + current_size_; }

 private:
  struct Rep {
    Arena* arena;
    T elements[1];
  };
  static constexpr size_t kRepHeaderSize = sizeof(Arena*);

  void InternalSwap(RepeatedScalarField* other) {
    std::swap(current_size_, other->current_size_);
    std::swap(total_size_, other->total_size_);
    std::swap(rep_, other->rep_);
  }
  int NewCapacity(int new_size) const { return std::max(std::max(total_size_ * 2, 4), new_size); }
  void CopyElements(const RepeatedScalarField& other) {
    memcpy(rep_->elements, other.data(), sizeof(T) * other.current_size_);
    current_size_ = other.current_size_;
  }
  void FreeHeapRep() {
    if (rep_ != nullptr && rep_->arena == nullptr) ::operator delete(rep_);
  }

  int current_size_;
  int total_size_;
  Rep* rep_;
};

template <typename T>
void RepeatedScalarField<T>::Reserve(int new_size) {
  if (total_size_ >= new_size) return;
  Arena* arena = GetArena();
  const int new_capacity = NewCapacity(new_size);
  const size_t bytes = kRepHeaderSize + sizeof(T) * static_cast<size_t>(new_capacity);
  Rep* new_rep = static_cast<Rep*>(arena == nullptr ? ::operator new(bytes)
                                                    : arena->AllocateAligned(bytes));
  new_rep->arena = arena;
  if (current_size_ > 0) memcpy(new_rep->elements, rep_->elements, sizeof(T) * current_size_);
  FreeHeapRep();
  rep_ = new_rep;
  total_size_ = new_capacity;
}

template <typename T>
void RepeatedScalarField<T>::Swap(RepeatedScalarField* other) {
  if (this == other) return;
  if (GetArena() == other->GetArena()) {
    InternalSwap(other);
    return;
  }
  RepeatedScalarField temp(*other);
  other->CopyFrom(*this);
  CopyFrom(temp);
}

namespace internal {

// Element operations of RepeatedPtrField: strings, or generated messages
// (which offer Create(arena), Clear and MergeFrom).
template <typename T>
struct PtrElementHandler {
  static T* New(Arena* arena, const T*) { return T::Create(arena); }
  static void Clear(T* element) { element->Clear(); }
  static void Merge(const T& from, T* to) { to->MergeFrom(from); }
  static void Delete(T* element) { delete element; }
};

template <>
struct PtrElementHandler<std::string> {
  static std::string* New(Arena* arena, const std::string*) {
    return arena != nullptr ? arena->CreateString() : new std::string;
  }
  static void Clear(std::string* element) { element->clear(); }
  static void Merge(const std::string& from, std::string* to) { to->assign(from); }
  static void Delete(std::string* element) { delete element; }
};

}  // namespace internal

template <typename T>
class RepeatedPtrField {
  using Handler = internal::PtrElementHandler<T>;

 public:
  RepeatedPtrField() : arena_(nullptr), current_size_(0), total_size_(0), rep_(nullptr) {}
  explicit RepeatedPtrField(Arena* arena)
      : arena_(arena), current_size_(0), total_size_(0), rep_(nullptr) {}
  RepeatedPtrField(const RepeatedPtrField& other) : RepeatedPtrField() { MergeFrom(other); }
  RepeatedPtrField& operator=(const RepeatedPtrField& other) {
    if (this != &other) CopyFrom(other);
    return *this;
  }
  // Takes a heap field's block and elements; a field on an arena is copied,
  // since its elements go with the arena. Only running out of memory can
  // fail here, and that ends the process either way.
  RepeatedPtrField(RepeatedPtrField&& other) noexcept : RepeatedPtrField() {
    if (other.arena_ == nullptr) {
      InternalSwap(&other);
    } else {
      CopyFrom(other);
    }
  }
  // Exchanges blocks with a field on the same arena (the moved-from field
  // then holds what this one held); copies from a field on another arena.
  RepeatedPtrField& operator=(RepeatedPtrField&& other) noexcept {
    if (this == &other) return *this;
    if (arena_ == other.arena_) {
      InternalSwap(&other);
    } else {
      CopyFrom(other);
    }
    return *this;
  }
  ~RepeatedPtrField() { Destroy(); }

  int size() const { return current_size_; }
  int Capacity() const { return total_size_; }
  int AllocatedSize() const { return rep_ != nullptr ? rep_->allocated_size : 0; }
  bool empty() const { return current_size_ == 0; }
  Arena* GetArena() const { return arena_; }

  const T& Get(int index) const { return *At(index); }
  const T& operator[](int index) const { return *At(index); }
  T& operator[](int index) { return *At(index); }
  T* Mutable(int index) { return At(index); }

  // A cleared spare when one is kept, else a new element.
  T* Add();
  void Reserve(int new_size) {
    if (new_size > current_size_) InternalExtend(new_size - current_size_);
  }
  void Clear() {
    for (int i = 0; i < current_size_; ++i) Handler::Clear(At(i));
    current_size_ = 0;
  }
  void RemoveLast() { Handler::Clear(At(--current_size_)); }
  void MergeFrom(const RepeatedPtrField& other);
  void CopyFrom(const RepeatedPtrField& other) {
    if (this == &other) return;
    Clear();
    MergeFrom(other);
  }
  // Drops `count` pointers from `start` on without deleting them; the caller
  // has taken their elements.
  void CloseGap(int start, int count);
  // Deletes `count` elements from `start` on (heap fields) and closes the gap.
  void DeleteSubrange(int start, int count) {
    if (arena_ == nullptr) {
      for (int i = start; i < start + count; ++i) Handler::Delete(At(i));
    }
    CloseGap(start, count);
  }
  // Exchanges contents; fields on different arenas exchange copies.
  void Swap(RepeatedPtrField* other);
  // Exchanges the elements at two positions (their pointers, not copies).
  void SwapElements(int a, int b) { std::swap(rep_->elements[a], rep_->elements[b]); }

  class const_iterator {
   public:
    const_iterator(T* const* p) : p_(p) {}
    const T& operator*() const { return **p_; }
    const T* operator->() const { return *p_; }
    const_iterator& operator++() {
      ++p_;
      return *this;
    }
    bool operator!=(const const_iterator& o) const { return p_ != o.p_; }
    bool operator==(const const_iterator& o) const { return p_ == o.p_; }

   private:
    T* const* p_;
  };
  const_iterator begin() const { return const_iterator(rep_ != nullptr ? rep_->elements : nullptr); }
  const_iterator end() const {
    return const_iterator(rep_ != nullptr ? rep_->elements + current_size_ : nullptr);
  }

 private:
  struct Rep {
    int allocated_size;
    T* elements[1];
  };
  static constexpr size_t kRepHeaderSize = sizeof(void*);

  T* At(int index) const { return rep_->elements[index]; }
  // Both fields are on the same arena, or both on the heap.
  void InternalSwap(RepeatedPtrField* other) {
    std::swap(current_size_, other->current_size_);
    std::swap(total_size_, other->total_size_);
    std::swap(rep_, other->rep_);
  }
  // Makes room for `extend` more elements beyond the current size.
  void InternalExtend(int extend);
  void Destroy();

  Arena* arena_;
  int current_size_;
  int total_size_;
  Rep* rep_;
};

template <typename T>
void RepeatedPtrField<T>::InternalExtend(int extend) {
  const int new_size = current_size_ + extend;
  if (total_size_ >= new_size) return;
  const int new_capacity = std::max(std::max(total_size_ * 2, 4), new_size);
  const size_t bytes = kRepHeaderSize + sizeof(T*) * static_cast<size_t>(new_capacity);
  Rep* new_rep = static_cast<Rep*>(arena_ == nullptr ? ::operator new(bytes)
                                                     : arena_->AllocateAligned(bytes));
  if (rep_ != nullptr && rep_->allocated_size > 0) {
    memcpy(new_rep->elements, rep_->elements, sizeof(T*) * rep_->allocated_size);
    new_rep->allocated_size = rep_->allocated_size;
  } else {
    new_rep->allocated_size = 0;
  }
  if (rep_ != nullptr && arena_ == nullptr) ::operator delete(rep_);
  rep_ = new_rep;
  total_size_ = new_capacity;
}

template <typename T>
T* RepeatedPtrField<T>::Add() {
  if (rep_ != nullptr && current_size_ < rep_->allocated_size) {
    return rep_->elements[current_size_++];
  }
  if (rep_ == nullptr || rep_->allocated_size == total_size_) InternalExtend(1);
  T* element = Handler::New(arena_, nullptr);
  ++rep_->allocated_size;
  rep_->elements[current_size_++] = element;
  return element;
}

template <typename T>
void RepeatedPtrField<T>::MergeFrom(const RepeatedPtrField& other) {
  if (other.current_size_ == 0) return;
  if (this == &other) {
    RepeatedPtrField copy(other);
    MergeFrom(copy);
    return;
  }
  const int count = other.current_size_;
  InternalExtend(count);
  T** dest = rep_->elements + current_size_;
  const int reusable = std::min(count, rep_->allocated_size - current_size_);
  for (int i = 0; i < reusable; ++i) Handler::Merge(*other.At(i), dest[i]);
  for (int i = reusable; i < count; ++i) {
    T* element = Handler::New(arena_, other.At(i));
    Handler::Merge(*other.At(i), element);
    dest[i] = element;
  }
  current_size_ += count;
  rep_->allocated_size = std::max(rep_->allocated_size, current_size_);
}

template <typename T>
void RepeatedPtrField<T>::CloseGap(int start, int count) {
  if (count <= 0) return;
  for (int i = start + count; i < rep_->allocated_size; ++i) {
    rep_->elements[i - count] = rep_->elements[i];
  }
  current_size_ -= count;
  rep_->allocated_size -= count;
}

template <typename T>
void RepeatedPtrField<T>::Swap(RepeatedPtrField* other) {
  if (this == other) return;
  if (arena_ == other->arena_) {
    InternalSwap(other);
    return;
  }
  RepeatedPtrField temp(*other);
  other->CopyFrom(*this);
  CopyFrom(temp);
}

template <typename T>
void RepeatedPtrField<T>::Destroy() {
  if (rep_ != nullptr && arena_ == nullptr) {
    for (int i = 0; i < rep_->allocated_size; ++i) Handler::Delete(rep_->elements[i]);
    ::operator delete(rep_);
  }
  rep_ = nullptr;
}

}  // namespace serix
}  // namespace zentrik

#endif  // SERIX_REPEATED_FIELD_H_
