// Test-only: whether a flattened program accepts a whole text, by a plain
// set-of-lists simulation. It checks what the compiler built against the
// meaning of the pattern; the library's own matchers are separate.
#ifndef PATTR_TESTS_PROGRAM_RUNNER_H_
#define PATTR_TESTS_PROGRAM_RUNNER_H_

#include <set>
#include <string>
#include <vector>

#include "pattr/program.h"

namespace pattr {
namespace testing {

inline bool AcceptsWhole(const Program& prog, const std::string& input) {
  std::string text = input;
  if (prog.reversed()) text.assign(input.rbegin(), input.rend());
  StringPiece context(text);
  // The kBytes instructions live at this position, and whether an accept was reached.
  auto closure = [&](std::vector<int> lists, size_t pos, std::set<int>* bytes) {
    uint32_t flags = Program::EmptyFlagsAt(context, text.data() + pos);
    bool accept = false;
    std::set<int> seen;
    while (!lists.empty()) {
      int id = lists.back();
      lists.pop_back();
      if (!seen.insert(id).second) continue;
      for (int i = id;; i++) {
        const Instruction* ip = prog.inst(i);
        switch (ip->kind()) {
          case kBytes:
            bytes->insert(i);
            break;
          case kSave:
          case kSkip:
            lists.push_back(ip->next());
            break;
          case kAssert:
            if ((ip->empty_flags() & ~flags) == 0) lists.push_back(ip->next());
            break;
          case kAccept:
            accept = true;
            break;
          default:  // kSplitMatch: its two sides follow in the same list
            break;
        }
        if (ip->last()) break;
      }
    }
    return accept;
  };
  if (prog.start() == 0) return false;
  std::set<int> bytes;
  bool accept = closure({prog.start()}, 0, &bytes);
  for (size_t p = 0; p < text.size(); p++) {
    std::vector<int> next;
    for (int i : bytes) {
      if (prog.inst(i)->Matches(static_cast<uint8_t>(text[p]))) next.push_back(prog.inst(i)->next());
    }
    bytes.clear();
    accept = closure(next, p + 1, &bytes);
  }
  return accept;
}

}  // namespace testing
}  // namespace pattr

#endif  // PATTR_TESTS_PROGRAM_RUNNER_H_
