// Input: two bytes of parse flags (little-endian), then the pattern.
#include <cstddef>
#include <cstdint>
#include <memory>
#include <string>

#include "pattr/program.h"
#include "pattr/regexp.h"

namespace {

constexpr size_t kMaxPattern = 4096;
// In bytes: 65536 for the forward program, and half of that, 32768, for the reverse one.
constexpr int64_t kBudget = 64 << 10;

void Check(bool ok) {
  if (!ok) __builtin_trap();
}

// Every target of a flattened program stays inside it.
void CheckProgram(pattr::Program* prog) {
  Check(prog->flattened());
  Check(prog->size() >= 1);
  Check(prog->start() >= 0 && prog->start() < prog->size());
  Check(prog->unanchored_start() >= 0 && prog->unanchored_start() < prog->size());
  Check(prog->inst_count(pattr::kSplit) == 0);
  // Without this mark on the final instruction, a walk that goes on until last() would run off the
  // end of the array.
  Check(prog->inst(prog->size() - 1)->last());
  for (int i = 0; i < prog->size(); i++) {
    const pattr::Instruction* ip = prog->inst(i);
    Check(ip->next() < prog->size());
    if (ip->kind() == pattr::kSplitMatch) Check(ip->second() < prog->size());
  }
  Check(prog->bytemap_range() >= 1 && prog->bytemap_range() <= 256);
  int fb = prog->FirstByte();
  // -1 is the only accepted answer that is not a byte value.
  Check(fb >= -1 && fb <= 255);
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  // The limit applies to the pattern alone, hence the two extra bytes for the flags.
  if (size < 2 || size > kMaxPattern + 2) return 0;
  // Keeps the low 13 bits, so the bytes FF FF become 0x1FFF.
  pattr::ParseFlagSet flags = static_cast<pattr::ParseFlagSet>((data[0] | (data[1] << 8)) & 0x1FFF);
  std::string pattern(reinterpret_cast<const char*>(data + 2), size - 2);

  pattr::ParseStatus status;
  pattr::Regexp* re = pattr::Regexp::Parse(pattern, flags, &status);
  if (re == nullptr) {
    // A null result must come with an error code inside the known range, never with success.
    Check(status.code() != pattr::kSuccess && status.code() <= pattr::kGroupNameInvalid);
    const char* begin = pattern.data();
    const char* scratch_begin = status.scratch()->data();
    const char* f = status.fragment().data();
    // Fragments point into the pattern or into its UTF-8 copy.
    Check(status.fragment().empty() ||
          (f >= begin && f + status.fragment().size() <= begin + pattern.size()) ||
          (f >= scratch_begin &&
           f + status.fragment().size() <= scratch_begin + status.scratch()->size()));
    return 0;
  }

  // The text form parses back.
  std::string text = re->ToString();
  pattr::ParseStatus again_status;
  // The text is reparsed with the Perl flags, not the input's own; only Latin-1 carries over,
  // since it decides how the bytes are read as characters.
  pattr::Regexp* again = pattr::Regexp::Parse(
      text, pattr::kPerlFlags | (flags & pattr::kLatin1), &again_status);
  Check(again != nullptr);
  again->Release();

  // A null program is accepted and merely skips the check. `re` is needed by both compilations, so
  // it is released only after the second.
  std::unique_ptr<pattr::Program> fwd(pattr::CompileForward(re, kBudget));
  if (fwd) CheckProgram(fwd.get());
  std::unique_ptr<pattr::Program> rev(pattr::CompileReverse(re, kBudget / 2));
  if (rev) CheckProgram(rev.get());
  re->Release();
  return 0;
}
