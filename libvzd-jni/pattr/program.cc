// Post-processing of compiled programs: no-op removal, match-everything
// loops, flattening into instruction lists, byte classes and the first byte.
#include "pattr/program.h"

#include "pattr/dfa.h"

#include <algorithm>
#include <cstdio>
#include <utility>
#include <vector>

namespace pattr {

namespace {

// Instruction indexes in insertion order, each at most once.
class IndexQueue {
 public:
  // Every index passed in later must lie in 0..size-1, because the marks are sized once, here.
  explicit IndexQueue(int size) : seen_(size, false) {}
  bool Insert(int id) {
    if (seen_[id]) return false;
    seen_[id] = true;
    order_.push_back(id);
    return true;
  }
  bool Contains(int id) const { return seen_[id]; }
  // Undoes only the marks that were set, so clearing costs the length of the queue and not the
  // size of the program; Flatten clears once per root.
  void Clear() {
    for (int id : order_) seen_[id] = false;
    order_.clear();
  }
  // Indexes may be added while iterating by position.
  size_t count() const { return order_.size(); }
  int at(size_t i) const { return order_[i]; }

 private:
  std::vector<bool> seen_;
  std::vector<int> order_;
};

// Whether ip reaches an accept through skips and saves only.
bool ReachesAccept(const Instruction* inst, int id, int size) {
  // A path without a cycle visits at most size instructions, so running out of steps means that
  // the skips and saves loop back on themselves and no accept is reached.
  for (int steps = 0; steps <= size; steps++) {
    const Instruction* ip = &inst[id];
    switch (ip->kind()) {
      case kSave:
      case kSkip:
        id = ip->next();
        break;
      case kAccept:
        return true;
      default:
        return false;
    }
  }
  return false;
}

bool IsAnyByteLoop(const Instruction* inst, int id, int split) {
  const Instruction* ip = &inst[id];
  return ip->kind() == kBytes && ip->next() == split && ip->lo() == 0x00 && ip->hi() == 0xFF;
}

// Splits the 256 byte values into classes that no instruction tells apart.
class ByteMapBuilder {
 public:
  // A set entry of splits_ marks the last byte of a range, and colors_ has meaning only at such
  // entries. At first there is a single range, 0 to 255, of colour 256. Byte 255 stays a split for
  // good, which is what ends every NextSplit scan.
  ByteMapBuilder() {
    splits_[255] = true;
    colors_[255] = 256;
  }

  void Mark(int lo, int hi) {
    if (lo == 0 && hi == 255) return;  // would recolour everything to no effect
    ranges_.emplace_back(lo, hi);
  }

  // Cuts the existing ranges at both ends of each marked range, both sides of a cut keeping the
  // old colour, then recolours what lies inside. Marking only 'a' to 'z' (97 to 122) puts splits
  // at 96 and 122: 0-96 and 123-255 keep colour 256 while 97-122 becomes 257, and Build turns that
  // into two classes, 0 and 1.
  void Merge() {
    for (const auto& r : ranges_) {
      int lo = r.first - 1;
      int hi = r.second;
      if (lo >= 0 && !splits_[lo]) {
        splits_[lo] = true;
        colors_[lo] = colors_[NextSplit(lo + 1)];
      }
      // With hi at 255 the split already exists, so hi + 1 never indexes past the array.
      if (!splits_[hi]) {
        splits_[hi] = true;
        colors_[hi] = colors_[NextSplit(hi + 1)];
      }
      for (int c = lo + 1; c < 256;) {
        int next = NextSplit(c);
        colors_[next] = Recolor(colors_[next]);
        if (next == hi) break;
        c = next + 1;
      }
    }
    colormap_.clear();
    ranges_.clear();
  }

  void Build(uint8_t* bytemap, int* count) {
    // The colours in use are 256 or more, so numbering from 0 again cannot collide with them, and
    // the classes come out without gaps. The colour map must be empty at this point, as Merge
    // leaves it.
    next_color_ = 0;
    for (int c = 0; c < 256;) {
      int next = NextSplit(c);
      uint8_t b = static_cast<uint8_t>(Recolor(colors_[next]));
      while (c <= next) bytemap[c++] = b;
    }
    *count = next_color_;
  }

 private:
  int NextSplit(int c) const {
    while (!splits_[c]) c++;
    return c;
  }
  // The new colour of an old one within the current merge.
  int Recolor(int old_color) {
    // A colour found on the right was handed out earlier in the same merge, so bytes covered by
    // two marked ranges are not recoloured twice. Equal old colours get equal new ones, which is
    // why ranges marked before one merge can share a class.
    for (const auto& kv : colormap_) {
      if (kv.first == old_color || kv.second == old_color) return kv.second;
    }
    int c = next_color_++;
    colormap_.emplace_back(old_color, c);
    return c;
  }

  bool splits_[256] = {};
  int colors_[256] = {};
  int next_color_ = 257;
  std::vector<std::pair<int, int>> colormap_;
  std::vector<std::pair<int, int>> ranges_;
};

const char* KindName(InstructionKind k) {
  // Indexed by the numeric value of InstructionKind, so the order has to follow that enum.
  static const char* const kNames[] = {"split", "splitmatch", "bytes", "save",
                                       "assert", "accept", "skip", "reject"};
  return kNames[k];
}

}  // namespace

std::string Instruction::Dump() const {
  char buf[80];
  switch (kind()) {
    case kSplit:
    case kSplitMatch:
      std::snprintf(buf, sizeof(buf), "%s -> %d | %d", KindName(kind()), next(), second());
      break;
    case kBytes:
      std::snprintf(buf, sizeof(buf), "bytes [%02x-%02x]%s -> %d", lo(), hi(), fold() ? "/i" : "",
                    next());
      break;
    case kSave:
      std::snprintf(buf, sizeof(buf), "save %d -> %d", slot(), next());
      break;
    case kAssert:
      std::snprintf(buf, sizeof(buf), "assert %#x -> %d", empty_flags(), next());
      break;
    case kAccept:
      std::snprintf(buf, sizeof(buf), "accept %d", match_id());
      break;
    case kSkip:
      std::snprintf(buf, sizeof(buf), "skip -> %d", next());
      break;
    case kReject:
      std::snprintf(buf, sizeof(buf), "reject");
      break;
  }
  return buf;
}

// The program owns both DFAs, the instruction array and the one-pass table; whichever was not
// built is null, and deleting it does nothing.
Program::~Program() {
  delete first_dfa_;
  delete longest_dfa_;
  delete[] inst_;
  delete[] onepass_table_;
}

std::string Program::Dump() const {
  std::string out;
  for (int i = 0; i < size_; i++) {
    char head[16];
    // A dot marks the last instruction of a list, a plus one that is followed by more of the same
    // list.
    std::snprintf(head, sizeof(head), "%d%s ", i, inst_[i].last() ? "." : "+");
    out += head;
    out += inst_[i].Dump();
    out += '\n';
  }
  return out;
}

// p may point one past the last byte, so each neighbour is read only after its bound check. For
// the context "a\nb" with p at 'b' the result is kAtLineStart plus kAtWordBoundary, 1 + 16 = 17;
// an empty context gives 1 + 4 + 2 + 8 + 32 = 47.
uint32_t Program::EmptyFlagsAt(StringPiece context, const char* p) {
  const char* begin = context.data();
  const char* end = context.data() + context.size();
  uint32_t flags = 0;
  if (p == begin) {
    flags |= kAtTextStart | kAtLineStart;
  } else if (p[-1] == '\n') {
    flags |= kAtLineStart;
  }
  if (p == end) {
    flags |= kAtTextEnd | kAtLineEnd;
  } else if (p[0] == '\n') {
    flags |= kAtLineEnd;
  }
  bool before = p != begin && IsWordByte(static_cast<uint8_t>(p[-1]));
  bool after = p != end && IsWordByte(static_cast<uint8_t>(p[0]));
  flags |= (before != after) ? kAtWordBoundary : kNotAtWordBoundary;
  return flags;
}

void Program::Optimize() {
  IndexQueue reachable(size_);
  // Jump over chains of skips.
  reachable.Insert(start_);
  for (size_t i = 0; i < reachable.count(); i++) {
    Instruction* ip = &inst_[reachable.at(i)];
    if (ip->kind() == kAccept || ip->kind() == kReject) continue;
    // The chain ends at the first instruction that is no skip, or at 0, the fail instruction.
    // Bypassed skips stay in the array; Flatten leaves them out of its lists.
    int j = ip->next();
    while (j != 0 && inst_[j].kind() == kSkip) j = inst_[j].next();
    ip->set_next(j);
    reachable.Insert(j);
    if (ip->kind() == kSplit) {
      j = ip->second();
      while (j != 0 && inst_[j].kind() == kSkip) j = inst_[j].next();
      ip->set_second(j);
      reachable.Insert(j);
    }
  }
  // A split between a loop over any byte and a path to accept matches every
  // extension of the text.
  reachable.Clear();
  reachable.Insert(start_);
  for (size_t i = 0; i < reachable.count(); i++) {
    int id = reachable.at(i);
    Instruction* ip = &inst_[id];
    if (ip->kind() == kAccept || ip->kind() == kReject) continue;
    reachable.Insert(ip->next());
    if (ip->kind() != kSplit) continue;
    reachable.Insert(ip->second());
    // The first pass has already bypassed the skips, so IsAnyByteLoop can judge the direct target
    // alone. Both orders are tested because the loop is the preferred branch in a greedy repeat
    // and the second one in a reluctant repeat.
    int j = ip->next();
    int k = ip->second();
    if ((IsAnyByteLoop(inst_, j, id) && ReachesAccept(inst_, k, size_)) ||
        (ReachesAccept(inst_, j, size_) && IsAnyByteLoop(inst_, k, id))) {
      ip->set_kind(kSplitMatch);
    }
  }
}

void Program::Flatten() {
  // The walks below know nothing of falling through to id + 1, which is how flattened lists
  // continue, so a second run would misread the program.
  if (flattened_) return;
  flattened_ = true;

  // Roots: the fail instruction, both starts, then every target of an
  // instruction that consumes or tests something.
  std::vector<int> rootmap(size_, -1);
  int nroots = 0;
  auto add_root = [&](int id) {
    if (rootmap[id] < 0) rootmap[id] = nroots++;
  };
  // The order fixes the root numbers: 0 for the fail instruction, 1 for unanchored_start_ and 2
  // for start_ when all differ. The remapping of the starts at the end relies on this.
  add_root(0);
  add_root(unanchored_start_);
  add_root(start_);
  std::vector<int> roots_in_order;
  {
    IndexQueue reachable(size_);
    // Only unanchored_start_ seeds the walk, so start_ must be reachable from it; otherwise the
    // targets of its instructions would have no root number when the lists are emitted.
    std::vector<int> stack{unanchored_start_};
    while (!stack.empty()) {
      int id = stack.back();
      stack.pop_back();
      while (reachable.Insert(id)) {
        const Instruction* ip = &inst_[id];
        bool follow = true;
        switch (ip->kind()) {
          case kSplit:
          case kSplitMatch:
            stack.push_back(ip->second());
            id = ip->next();
            break;
          case kBytes:
          case kSave:
          case kAssert:
            add_root(ip->next());
            id = ip->next();
            break;
          case kSkip:
            id = ip->next();
            break;
          default:
            follow = false;
            break;
        }
        if (!follow) break;
      }
    }
  }
  std::vector<int> root_ids(nroots);
  for (int id = 0; id < size_; id++) {
    if (rootmap[id] >= 0) root_ids[rootmap[id]] = id;
  }

  // Emit one list per root; next fields name roots until remapped below.
  std::vector<Instruction> flat;
  std::vector<int> flatmap(nroots);
  IndexQueue reachable(size_);
  for (int r = 0; r < nroots; r++) {
    int root = root_ids[r];
    flatmap[r] = static_cast<int>(flat.size());
    reachable.Clear();
    // The next target is followed at once while the second waits on the stack, so list order is
    // the priority order of the splits. An instruction met twice within one list keeps its first,
    // higher-priority place.
    std::vector<int> stack{root};
    while (!stack.empty()) {
      int id = stack.back();
      stack.pop_back();
      while (reachable.Insert(id)) {
        if (id != root && rootmap[id] >= 0) {
          // Another list: continue there.
          Instruction skip;
          // A skip stands in for the other list's contents, so alternatives shared by many roots
          // are not copied into each of them.
          skip.InitSkip(rootmap[id]);
          flat.push_back(skip);
          break;
        }
        const Instruction* ip = &inst_[id];
        bool follow = false;
        switch (ip->kind()) {
          case kSplitMatch: {
            Instruction m;
            // The two targets are the next two entries of the list, given as final indexes and not
            // as root numbers: a marker at 7 names 8 and 9. The remapping loop must therefore pass
            // it over.
            m.InitSplit(static_cast<int>(flat.size()) + 1, static_cast<int>(flat.size()) + 2);
            m.set_kind(kSplitMatch);
            flat.push_back(m);
          }
            [[fallthrough]];
          case kSplit:
            stack.push_back(ip->second());
            id = ip->next();
            follow = true;
            break;
          case kSkip:
            id = ip->next();
            follow = true;
            break;
          case kBytes:
          case kSave:
          case kAssert: {
            Instruction copy = *ip;
            copy.set_next(rootmap[ip->next()]);
            flat.push_back(copy);
            break;
          }
          case kAccept:
          case kReject:
            flat.push_back(*ip);
            break;
        }
        if (!follow) break;
      }
    }
    if (flat.size() == static_cast<size_t>(flatmap[r])) {
      // A list that reaches nothing new can only fail.
      Instruction reject;
      reject.InitReject();
      flat.push_back(reject);
    }
    // The reject above guarantees that the back entry belongs to this list; without it an empty
    // list would put the bit on the tail of another one.
    flat.back().set_last();
  }

  list_count_ = nroots;
  std::fill(inst_count_, inst_count_ + kInstructionKinds, 0);
  for (Instruction& ins : flat) {
    // Accept and reject carry next 0, which stays 0 because the list of root 0 is emitted first.
    if (ins.kind() != kSplitMatch) ins.set_next(flatmap[ins.next()]);
    inst_count_[ins.kind()]++;
  }
  // An unanchored start at the fail instruction means that nothing can match, so both starts
  // become 0. When the two starts coincide they share root 1, and root 2, if there is one, is
  // something else.
  if (unanchored_start_ == 0) {
    start_ = 0;
  } else if (unanchored_start_ == start_) {
    unanchored_start_ = start_ = flatmap[1];
  } else {
    unanchored_start_ = flatmap[1];
    start_ = flatmap[2];
  }

  delete[] inst_;
  size_ = static_cast<int>(flat.size());
  inst_ = new Instruction[size_];
  std::copy(flat.begin(), flat.end(), inst_);
}

void Program::ComputeByteMap() {
  // Needs the flattened layout, since last bits and neighbouring instructions decide which ranges
  // are merged together.
  ByteMapBuilder builder;
  bool marked_lines = false;
  bool marked_words = false;
  for (int id = 0; id < size_; id++) {
    const Instruction* ip = &inst_[id];
    if (ip->kind() == kBytes) {
      int lo = ip->lo();
      int hi = ip->hi();
      builder.Mark(lo, hi);
      // A folding instruction also accepts the upper-case forms of its letters, so those must be
      // split off too. For a range from 'x' to 0x80 only the part 'x' to 'z' has such forms, and
      // 'X' to 'Z' is marked as well.
      if (ip->fold() && lo <= 'z' && hi >= 'a') {
        int flo = std::max(lo, static_cast<int>('a'));
        int fhi = std::min(hi, static_cast<int>('z'));
        builder.Mark(flo - 'a' + 'A', fhi - 'a' + 'A');
      }
      // Ranges of one list leading to the same place are merged together.
      if (!ip->last() && id + 1 < size_ && inst_[id + 1].kind() == kBytes &&
          inst_[id + 1].next() == ip->next()) {
        continue;
      }
      builder.Merge();
    } else if (ip->kind() == kAssert) {
      // An assertion depends on neighbouring bytes that no byte range may mention, so newline
      // needs a class apart. Marking it once serves all line assertions of the program.
      if ((ip->empty_flags() & (kAtLineStart | kAtLineEnd)) && !marked_lines) {
        builder.Mark('\n', '\n');
        builder.Merge();
        marked_lines = true;
      }
      if ((ip->empty_flags() & (kAtWordBoundary | kNotAtWordBoundary)) && !marked_words) {
        // The first round marks the four runs of word bytes (digits, upper case, underscore, lower
        // case) and merges them as one set; the second does the same for the runs between them.
        for (bool word : {true, false}) {
          for (int i = 0, j; i < 256; i = j) {
            for (j = i + 1; j < 256 && IsWordByte(static_cast<uint8_t>(i)) ==
                                           IsWordByte(static_cast<uint8_t>(j));
                 j++) {
            }
            if (IsWordByte(static_cast<uint8_t>(i)) == word) builder.Mark(i, j - 1);
          }
          builder.Merge();
        }
        marked_words = true;
      }
    }
  }
  builder.Merge();
  builder.Build(bytemap_, &bytemap_range_);
}

int Program::ComputeFirstByte() const {
  // Explores every path from start_ to its first byte instruction, treating assertions as if they
  // held, and gives up with -1 as soon as two answers are possible. For abc|axe both paths yield
  // 'a', so the result is 97; for abc|xyz the 'x' contradicts the 'a' and the result is -1.
  IndexQueue seen(size_);
  std::vector<int> stack{start_};
  int b = -1;
  while (!stack.empty()) {
    int id = stack.back();
    stack.pop_back();
    while (seen.Insert(id)) {
      const Instruction* ip = &inst_[id];
      bool follow = false;
      switch (ip->kind()) {
        case kAccept:
          // A match can end here before any byte is read, so no first byte is required.
          return -1;
        case kBytes:
          if (!ip->last()) stack.push_back(id + 1);
          // A folded letter stands for two byte values, so it counts as a range even when lo
          // equals hi.
          if (ip->lo() != ip->hi() || (ip->fold() && 'a' <= ip->lo() && ip->lo() <= 'z')) {
            return -1;
          }
          if (b == -1) {
            b = ip->lo();
          } else if (b != ip->lo()) {
            return -1;
          }
          break;
        case kSplitMatch:
          // Behind the marker stand the any-byte loop and the path to accept, and either one makes
          // the answer -1.
          id = id + 1;
          follow = true;
          break;
        case kSave:
        case kAssert:
        case kSkip:
          if (!ip->last()) stack.push_back(id + 1);
          id = ip->next();
          follow = true;
          break;
        default:  // kReject ends its path
          break;
      }
      if (!follow) break;
    }
  }
  return b;
}

void Program::InitFirstByte(void* self) {
  Program* p = static_cast<Program*>(self);
  p->first_byte_.store(p->ComputeFirstByte(), std::memory_order_relaxed);
}

int Program::FirstByte() {
  // The program must be flattened before the first call, because the walk reads lists and its
  // answer is kept from then on.
  base::RunOnceWithArg(&first_byte_once_, &Program::InitFirstByte, this);
  return first_byte_.load(std::memory_order_relaxed);
}

}  // namespace pattr
