/*
 * Builds, shares, compares and frees the nodes of the pattern tree. The factory methods take over
 * the caller's references to the children they are given, and Release gives a reference back. A
 * node counts its references in 16 bits and moves the count to a global map, guarded by a mutex,
 * once that field is full. Whether a node is simple is worked out from its children's stored
 * answers, so trees have to be built from the bottom up. Destroy and Equal walk the tree with
 * explicit lists instead of recursion, so deep nesting does not use up the call stack.
 */
#include "pattr/regexp.h"

#include <cstring>
#include <map>
#include <vector>

#include "base/port/mutex.h"
#include "base/run_once.h"

namespace pattr {

namespace {

// True reference counts of nodes whose 16-bit count has overflowed.
constexpr uint16_t kRefOverflow = 65535;
// The mutex and the map are created when the first count overflows, and they live until the
// process ends. A node has an entry in the map exactly while its own count field reads
// kRefOverflow.
base::OnceWord ref_map_once;
base::Mutex* ref_mutex;
std::map<Regexp*, int>* ref_map;

void InitRefMap() {
  ref_mutex = new base::Mutex;
  ref_map = new std::map<Regexp*, int>;
}

}  // namespace

std::string ParseStatus::Text() const {
  std::string text = PatternErrorMessage(code_);
  // A pattern that is too large gets the bare message, even when a fragment was recorded.
  if (code_ == kPatternTooLarge || fragment_.size() == 0) return text;
  text += ": ";
  text.append(fragment_.data(), fragment_.size());
  return text;
}

Regexp::Regexp(RegexpKind kind, ParseFlagSet flags) : kind_(kind), flags_(flags) {
  child_ = nullptr;
  std::memset(&u_, 0, sizeof(u_));
}

Regexp::~Regexp() { FreeData(); }

// Frees only what the node itself owns. The references held on children must have been dropped
// before, as Destroy does, because the child pointers are simply forgotten here.
void Regexp::FreeData() {
  if (nchildren_ > 1) delete[] children_;
  nchildren_ = 0;
  child_ = nullptr;
  switch (kind_) {
    case kGroup:
    case kOpenGroupMarker:
      delete u_.group.name;
      u_.group.name = nullptr;
      break;
    case kString:
      delete[] u_.str.runes;
      u_.str.runes = nullptr;
      break;
    case kClass:
      if (u_.cls.rc != nullptr) u_.cls.rc->Delete();
      delete u_.cls.cb;
      u_.cls.rc = nullptr;
      u_.cls.cb = nullptr;
      break;
    default:
      break;
  }
}

// An array exists only for two or more children; a single one is kept in child_ directly. The
// count has to fit 16 bits, and the entries of a new array are unset until the caller fills them.
void Regexp::AllocChildren(int n) {
  if (nchildren_ > 1) delete[] children_;
  nchildren_ = static_cast<uint16_t>(n);
  if (n > 1) {
    children_ = new Regexp*[n];
  } else {
    child_ = nullptr;
  }
}

void Regexp::AppendRune(Rune r) {
  int n = u_.str.n;
  if (u_.str.runes == nullptr) {
    // The capacity is not stored but follows from n: 8 at first, then doubled whenever n reaches a
    // power of two. The ninth rune arrives with n = 8, where 8 & 7 is 0, and moves the string to
    // 16 places; the seventeenth moves it to 32. A buffer allocated in any other size would break
    // this.
    u_.str.runes = new Rune[8];
  } else if (n >= 8 && (n & (n - 1)) == 0) {
    Rune* bigger = new Rune[2 * n];
    std::memcpy(bigger, u_.str.runes, n * sizeof(Rune));
    delete[] u_.str.runes;
    u_.str.runes = bigger;
  }
  u_.str.runes[n] = r;
  u_.str.n = n + 1;
}

Regexp* Regexp::AddRef() {
  // The field itself counts up to 65534. The next reference stores 65535 in both the map and the
  // field, and from then on the field is only a marker while the map entry goes up.
  if (ref_ < kRefOverflow - 1) {
    ref_++;
    return this;
  }
  base::RunOnce(&ref_map_once, &InitRefMap);
  base::MutexLock lock(ref_mutex);
  if (ref_ == kRefOverflow - 1) {
    (*ref_map)[this] = kRefOverflow;
    ref_ = kRefOverflow;
  } else {
    (*ref_map)[this]++;
  }
  return this;
}

void Regexp::Release() {
  if (ref_ < kRefOverflow) {
    if (--ref_ == 0) Destroy();
    return;
  }
  base::MutexLock lock(ref_mutex);
  auto it = ref_map->find(this);
  // Back at 65534 the count fits the field again, so the entry is removed and later calls need no
  // lock. Zero is therefore only ever reached through the field.
  if (--it->second == kRefOverflow - 1) {
    ref_map->erase(it);
    ref_ = kRefOverflow - 1;
  }
}

int Regexp::Ref() {
  if (ref_ < kRefOverflow) return ref_;
  base::MutexLock lock(ref_mutex);
  return (*ref_map)[this];
}

void Regexp::Destroy() {
  // Nodes whose count reached zero are queued through their stack links.
  stack_link_ = nullptr;
  // The link is read before any child is queued, since the queue head changes inside the loop. A
  // child listed twice loses two references and is queued only when the last one goes.
  Regexp* queue = this;
  while (queue != nullptr) {
    Regexp* re = queue;
    queue = re->stack_link_;
    Regexp** sub = re->children();
    for (int i = 0; i < re->nchildren_; i++) {
      Regexp* c = sub[i];
      if (c == nullptr) continue;
      // The field is only a marker here and must not be decremented. Such a child keeps at least
      // 65534 references after the release, so it cannot need queueing.
      if (c->ref_ == kRefOverflow) {
        c->Release();
      } else if (--c->ref_ == 0) {
        c->stack_link_ = queue;
        queue = c;
      }
    }
    delete re;
  }
}

Regexp* Regexp::Leaf(RegexpKind kind, ParseFlagSet flags) {
  Regexp* re = new Regexp(kind, flags);
  re->simple_ = IsSimple(re);
  return re;
}

Regexp* Regexp::Char(Rune r, ParseFlagSet flags) {
  Regexp* re = new Regexp(kChar, flags);
  re->u_.rune = r;
  re->simple_ = true;
  return re;
}

Regexp* Regexp::String(const Rune* runes, int n, ParseFlagSet flags) {
  Regexp* re = new Regexp(kString, flags);
  for (int i = 0; i < n; i++) re->AppendRune(runes[i]);
  re->simple_ = true;
  return re;
}

// The node takes ownership of rc and deletes it together with itself.
Regexp* Regexp::Class(RuneClass* rc, ParseFlagSet flags) {
  Regexp* re = new Regexp(kClass, flags);
  re->u_.cls.rc = rc;
  re->simple_ = IsSimple(re);
  return re;
}

Regexp* Regexp::BuilderClass(ParseFlagSet flags) {
  // The class starts with an empty builder that collects its ranges until FinishClass turns them
  // into a fixed class.
  Regexp* re = new Regexp(kClass, flags);
  re->u_.cls.cb = new ClassBuilder;
  return re;
}

void Regexp::FinishClass() {
  // Other kinds and classes already finished are left alone, so a repeated call is harmless.
  if (kind_ != kClass || u_.cls.cb == nullptr) return;
  if (u_.cls.rc == nullptr) u_.cls.rc = u_.cls.cb->BuildRuneClass();
  delete u_.cls.cb;
  u_.cls.cb = nullptr;
}

Regexp* Regexp::Repeat(RegexpKind kind, Regexp* child, ParseFlagSet flags) {
  // Repeating the same operator adds nothing, so x** becomes x*. The flags must agree as well,
  // because a greedy and a reluctant repeat differ. The caller's reference to the child passes
  // through unchanged.
  if (child->kind() == kind && child->flags() == flags) return child;
  Regexp* re = new Regexp(kind, flags);
  re->AllocChildren(1);
  re->child_ = child;
  re->simple_ = IsSimple(re);
  return re;
}

Regexp* Regexp::ZeroOrMore(Regexp* child, ParseFlagSet flags) {
  return Repeat(kZeroOrMore, child, flags);
}
Regexp* Regexp::OneOrMore(Regexp* child, ParseFlagSet flags) {
  return Repeat(kOneOrMore, child, flags);
}
Regexp* Regexp::Optional(Regexp* child, ParseFlagSet flags) {
  return Repeat(kOptional, child, flags);
}

Regexp* Regexp::Counted(Regexp* child, ParseFlagSet flags, int min, int max) {
  Regexp* re = new Regexp(kCounted, flags);
  re->AllocChildren(1);
  re->child_ = child;
  re->u_.counted.min = min;
  re->u_.counted.max = max;
  // A counted repeat is never simple, whatever its child is.
  re->simple_ = false;
  return re;
}

Regexp* Regexp::Group(Regexp* child, ParseFlagSet flags, int number) {
  Regexp* re = new Regexp(kGroup, flags);
  re->AllocChildren(1);
  re->child_ = child;
  re->u_.group.number = number;
  re->simple_ = IsSimple(re);
  return re;
}

Regexp* Regexp::Concat(RegexpKind kind, Regexp** sub, int n, ParseFlagSet flags) {
  // No alternatives can match nothing, while an empty sequence matches the empty string, hence the
  // different leaves.
  if (n == 0) return Leaf(kind == kSequence ? kEmpty : kNothing, flags);
  if (n == 1) return sub[0];
  if (n > kMaxChildren) {
    // Rounds up, so that a list one longer than twice the limit makes three parts: two full ones
    // and a last with a single node, which comes back unwrapped. Nesting parts of the same kind
    // keeps the meaning and the order.
    int nparts = (n + kMaxChildren - 1) / kMaxChildren;
    std::vector<Regexp*> parts(nparts);
    for (int i = 0; i < nparts; i++) {
      int begin = i * kMaxChildren;
      int count = (i == nparts - 1) ? n - begin : kMaxChildren;
      parts[i] = Concat(kind, sub + begin, count, flags);
    }
    return Concat(kind, parts.data(), nparts, flags);
  }
  Regexp* re = new Regexp(kind, flags);
  re->AllocChildren(n);
  Regexp** out = re->children();
  for (int i = 0; i < n; i++) out[i] = sub[i];
  re->simple_ = IsSimple(re);
  return re;
}

Regexp* Regexp::Sequence(Regexp** sub, int n, ParseFlagSet flags) {
  return Concat(kSequence, sub, n, flags);
}

Regexp* Regexp::Choice(Regexp** sub, int n, ParseFlagSet flags) {
  return Concat(kChoice, sub, n, flags);
}

// The new node adopts the references in sub, which must hold as many entries as this node has
// children. Runes, strings and classes are not carried over, so the method is for nodes that have
// children.
Regexp* Regexp::CopyWithChildren(Regexp** sub) {
  Regexp* re = new Regexp(kind(), flags_);
  re->AllocChildren(nchildren_);
  Regexp** out = re->children();
  for (int i = 0; i < nchildren_; i++) out[i] = sub[i];
  switch (kind_) {
    case kCounted:
      re->u_.counted = u_.counted;
      break;
    case kGroup:
      re->u_.group.number = u_.group.number;
      // Each node deletes its own name, so sharing the pointer would free it twice.
      if (u_.group.name != nullptr) re->u_.group.name = new std::string(*u_.group.name);
      break;
    default:
      break;
  }
  re->simple_ = IsSimple(re);
  return re;
}

bool IsSimple(Regexp* re) {
  switch (re->kind()) {
    case kNothing:
    case kEmpty:
    case kChar:
    case kString:
    case kLineStart:
    case kLineEnd:
    case kWordBoundary:
    case kNotWordBoundary:
    case kTextStart:
    case kTextEnd:
    case kAnyCharacter:
    case kAnyOctet:
      return true;
    case kSequence:
    case kChoice:
      // Only the stored flag of each child is read, so a child must have its final flag before the
      // parent is made.
      for (int i = 0; i < re->nchildren(); i++) {
        if (!re->children()[i]->simple()) return false;
      }
      return true;
    case kGroup:
      return re->children()[0]->simple();
    case kZeroOrMore:
    case kOneOrMore:
    case kOptional: {
      Regexp* c = re->children()[0];
      if (!c->simple()) return false;
      // A repeat directly over another repeat, or over something empty or impossible, still has a
      // shorter form. A group in between hides this: (x*)* passes, since the child is then a
      // group.
      switch (c->kind()) {
        case kZeroOrMore:
        case kOneOrMore:
        case kOptional:
        case kEmpty:
        case kNothing:
          return false;
        default:
          return true;
      }
    }
    case kClass:
      // A class with no characters or with all of them does not count as simple, whether it is
      // finished or still in its builder.
      if (re->u_.cls.rc != nullptr) return !re->u_.cls.rc->empty() && !re->u_.cls.rc->full();
      if (re->u_.cls.cb != nullptr) return !re->u_.cls.cb->empty() && !re->u_.cls.cb->full();
      return false;
    default:
      return false;
  }
}

namespace {

// Ranges of a class node, finished or still being built.
std::vector<RuneSpan> ClassRanges(Regexp* re) {
  // A finished class is preferred over the builder, and a node with neither yields no ranges. This
  // lets a finished class compare equal to one still being built.
  const ClassBuilder* cb = re->class_builder();
  std::vector<RuneSpan> out;
  if (re->rune_class() != nullptr) {
    for (const RuneSpan& s : *re->rune_class()) out.push_back(s);
  } else if (cb != nullptr) {
    for (const RuneSpan& s : *cb) out.push_back(s);
  }
  return out;
}

// Compares everything but the children.
bool TopEqual(Regexp* a, Regexp* b) {
  if (a->kind() != b->kind()) return false;
  switch (a->kind()) {
    case kChar:
      // Of the flags, only those that change what this kind of node means are compared; two nodes
      // parsed under otherwise different options can be equal.
      return a->rune() == b->rune() &&
             ((a->flags() ^ b->flags()) & kIgnoreCase) == 0;
    case kString:
      // The lengths are compared first, so the memory comparison stays within both strings.
      return a->nrunes() == b->nrunes() &&
             ((a->flags() ^ b->flags()) & kIgnoreCase) == 0 &&
             std::memcmp(a->runes(), b->runes(), a->nrunes() * sizeof(Rune)) == 0;
    case kZeroOrMore:
    case kOneOrMore:
    case kOptional:
      return ((a->flags() ^ b->flags()) & kReluctant) == 0;
    case kCounted:
      return ((a->flags() ^ b->flags()) & kReluctant) == 0 && a->min() == b->min() &&
             a->max() == b->max();
    case kGroup:
      return a->group_number() == b->group_number() && a->name() == b->name();
    case kTextEnd:
      return ((a->flags() ^ b->flags()) & kDollarWasText) == 0;
    case kClass: {
      std::vector<RuneSpan> ra = ClassRanges(a);
      std::vector<RuneSpan> rb = ClassRanges(b);
      if (ra.size() != rb.size()) return false;
      for (size_t i = 0; i < ra.size(); i++) {
        if (ra[i].lo != rb[i].lo || ra[i].hi != rb[i].hi) return false;
      }
      return true;
    }
    case kSequence:
    case kChoice:
      return a->nchildren() == b->nchildren();
    default:
      return true;
  }
}

}  // namespace

bool Regexp::Equal(Regexp* a, Regexp* b) {
  // A null tree equals only another null tree.
  if (a == nullptr || b == nullptr) return a == b;
  std::vector<std::pair<Regexp*, Regexp*>> stack;
  stack.emplace_back(a, b);
  while (!stack.empty()) {
    Regexp* x = stack.back().first;
    Regexp* y = stack.back().second;
    stack.pop_back();
    // A shared subtree equals itself and need not be walked.
    if (x == y) continue;
    if (!TopEqual(x, y)) return false;
    if (x->nchildren() != y->nchildren()) return false;
    for (int i = 0; i < x->nchildren(); i++) {
      stack.emplace_back(x->children()[i], y->children()[i]);
    }
  }
  return true;
}

}  // namespace pattr
