/*
 * Looks country codes up by substring search in a comma-separated list, and compiles the no-break
 * space pattern once, on first use, into an object that is never deleted, so returned references
 * stay valid.
 */
#include "offline/routing/describer/describer_constants.h"

#include <string.h>

#include "base/run_once.h"

namespace wendric {
namespace {

base::OnceWord no_break_space_once;
const pattr::PATTR* no_break_space = nullptr;

void CompileNoBreakSpace() { no_break_space = new pattr::PATTR("\xC2\xA0|\xE2\x80\xAF"); }

}  // namespace

bool CountryListContains(const char* list, const std::string& code) {
  return code.size() == 2 && strstr(list, code.c_str()) != nullptr;
}

const pattr::PATTR& NoBreakSpacePattern() {
  base::RunOnce(&no_break_space_once, &CompileNoBreakSpace);
  return *no_break_space;
}

}  // namespace wendric
