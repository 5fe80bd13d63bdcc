/*
 * Parses boolean environment variables and keeps one such setting in a constant filled during
 * static initialisation, so later changes to the environment do not reach it.
 */
#include "base/env_flags.h"

#include <stdio.h>
#include <stdlib.h>
#include <strings.h>

namespace base {

bool BoolFromEnv(const char* name, bool default_value) {
  const char* text = getenv(name);
  // Only an unset variable takes the default; one set to an empty string matches no word below and
  // ends the process.
  if (text == nullptr) return default_value;
  static const char* const kTrue[] = {"1", "t", "true", "y", "yes"};
  static const char* const kFalse[] = {"0", "f", "false", "n", "no"};
  // Both tables are walked with one index, so they must keep the same length as the loop bound.
  for (int i = 0; i < 5; ++i) {
    if (strcasecmp(text, kTrue[i]) == 0) return true;
    if (strcasecmp(text, kFalse[i]) == 0) return false;
  }
  char message[255];
  snprintf(message, sizeof(message), "ERROR: error parsing env variable '%s' with value '%s'%s%s\n",
           name, text, "", "");
  fputs(message, stderr);
  fflush(stderr);
  exit(1);
}

namespace {
// Read at load so that a malformed value stops the process before any use.
const bool ignore_races_on_flags = BoolFromEnv("IGNORE_RACES_ON_FLAGS", true);
}  // namespace

bool IgnoreRacesOnFlags() { return ignore_races_on_flags; }

}  // namespace base
