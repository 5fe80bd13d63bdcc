// Settings read from the environment when the library loads.
#ifndef VZD_BASE_ENV_FLAGS_H_
#define VZD_BASE_ENV_FLAGS_H_

namespace base {

// The boolean value of environment variable `name`, or `default_value` when it
// is unset. Accepts 1/t/true/y/yes and 0/f/false/n/no in any case; any other
// text writes an error line to standard error and exits with status 1.
bool BoolFromEnv(const char* name, bool default_value);

// The base layer's flag setting from "IGNORE_RACES_ON_FLAGS" (default true),
// read at load. Nothing in the library acts on it.
bool IgnoreRacesOnFlags();

}  // namespace base

#endif  // VZD_BASE_ENV_FLAGS_H_
