/*
 * Checks the parser directly in this process and the load-time flag through child processes, since
 * a flag read at load cannot be read again here. RunChild starts this same binary with an edited
 * environment and a filter that selects only the reporting test, then collects both output streams
 * and the exit status.
 */
#include "base/env_flags.h"

#include <spawn.h>
#include <stdio.h>
#include <stdlib.h>
#include <sys/wait.h>
#include <unistd.h>

#include <string>
#include <vector>

#include "gmock/gmock.h"
#include "gtest/gtest.h"

extern char** environ;

namespace {

constexpr char kChildMode[] = "VZD_ENV_FLAGS_TEST_CHILD";

// In the child run this test reports the flag the library read at load.
TEST(EnvFlagsChild, ReportValue) {
  // Without the marker variable, which RunChild sets, an ordinary run of the whole binary skips
  // this test.
  if (getenv(kChildMode) == nullptr) GTEST_SKIP() << "runs only as the child of the tests below";
  printf("flag=%d\n", base::IgnoreRacesOnFlags() ? 1 : 0);
}

struct ChildResult {
  // Stays -1 when the child did not exit normally, for example when a signal ended it.
  int exit_status = -1;
  std::string out;
  std::string err;
};

// Reads until end of file or an error, then closes the descriptor, so the caller must not close it
// again.
std::string ReadAll(int fd) {
  std::string text;
  char buf[4096];
  ssize_t n;
  while ((n = read(fd, buf, sizeof(buf))) > 0) text.append(buf, static_cast<size_t>(n));
  close(fd);
  return text;
}

// Runs this test binary again with IGNORE_RACES_ON_FLAGS set to `value` (unset
// when null), so that the load-time reading happens in a fresh process.
ChildResult RunChild(const char* value) {
  std::vector<std::string> env;
  for (char** e = environ; *e != nullptr; ++e) {
    // The 22 characters compared include the equals sign, so a variable whose name merely starts
    // the same way is kept. Dropping the inherited entry avoids a duplicate of the one added
    // below.
    if (strncmp(*e, "IGNORE_RACES_ON_FLAGS=", 22) != 0) env.push_back(*e);
  }
  env.push_back(std::string(kChildMode) + "=1");
  if (value != nullptr) env.push_back(std::string("IGNORE_RACES_ON_FLAGS=") + value);
  std::vector<char*> envp;
  // These pointers refer to the strings in env, which must not change or grow until the spawn is
  // done.
  for (auto& s : env) envp.push_back(&s[0]);
  envp.push_back(nullptr);
  std::string filter = "--gtest_filter=EnvFlagsChild.ReportValue";
  std::string self = "/proc/self/exe";
  char* argv[] = {&self[0], &filter[0], nullptr};

  int out_pipe[2], err_pipe[2];
  EXPECT_EQ(0, pipe(out_pipe));
  EXPECT_EQ(0, pipe(err_pipe));
  posix_spawn_file_actions_t actions;
  posix_spawn_file_actions_init(&actions);
  posix_spawn_file_actions_adddup2(&actions, out_pipe[1], 1);
  posix_spawn_file_actions_adddup2(&actions, err_pipe[1], 2);
  posix_spawn_file_actions_addclose(&actions, out_pipe[0]);
  posix_spawn_file_actions_addclose(&actions, err_pipe[0]);
  pid_t pid;
  ChildResult result;
  int rc = posix_spawn(&pid, "/proc/self/exe", &actions, nullptr, argv, envp.data());
  posix_spawn_file_actions_destroy(&actions);
  // The parent has to close its write ends before reading; while they stay open, the reads below
  // would never reach end of file.
  close(out_pipe[1]);
  close(err_pipe[1]);
  EXPECT_EQ(0, rc);
  result.out = ReadAll(out_pipe[0]);
  result.err = ReadAll(err_pipe[0]);
  int status = 0;
  waitpid(pid, &status, 0);
  if (WIFEXITED(status)) result.exit_status = WEXITSTATUS(status);
  return result;
}

TEST(IgnoreRacesOnFlagsTest, AcceptedValuesInAFreshProcess) {
  const struct {
    const char* value;
    const char* flag;
  } kCases[] = {{nullptr, "flag=1"}, {"YES", "flag=1"}, {"f", "flag=0"},
                {"1", "flag=1"},     {"No", "flag=0"},  {"TRUE", "flag=1"}};
  for (const auto& c : kCases) {
    SCOPED_TRACE(c.value == nullptr ? "(unset)" : c.value);
    ChildResult r = RunChild(c.value);
    EXPECT_EQ(0, r.exit_status) << r.err;
    // A substring match, because the test framework prints its own lines to standard output as
    // well.
    EXPECT_THAT(r.out, testing::HasSubstr(c.flag));
  }
}

TEST(IgnoreRacesOnFlagsTest, MalformedValueEndsTheProcessAtLoad) {
  for (const char* value : {"maybe", "", "yess", "2"}) {
    SCOPED_TRACE(value);
    ChildResult r = RunChild(value);
    EXPECT_EQ(1, r.exit_status);
    EXPECT_EQ(std::string("ERROR: error parsing env variable 'IGNORE_RACES_ON_FLAGS' with value '") +
                  value + "'\n",
              r.err);
    // No flag line means that the process ended before the reporting test could run.
    EXPECT_THAT(r.out, testing::Not(testing::HasSubstr("flag=")));
  }
}

TEST(BoolFromEnvTest, Forms) {
  const struct {
    const char* text;
    bool value;
  } kCases[] = {{"1", true},  {"t", true},   {"T", true},  {"true", true},  {"TrUe", true},
                {"y", true},  {"yes", true}, {"0", false}, {"f", false},    {"false", false},
                {"n", false}, {"NO", false}, {"FALSE", false}};
  for (const auto& c : kCases) {
    setenv("VZD_TEST_BOOL", c.text, 1);
    // The default passed is the opposite of the expected value, so falling back to it would fail
    // the check.
    EXPECT_EQ(c.value, base::BoolFromEnv("VZD_TEST_BOOL", !c.value)) << c.text;
  }
  unsetenv("VZD_TEST_BOOL");
  EXPECT_TRUE(base::BoolFromEnv("VZD_TEST_BOOL", true));
  EXPECT_FALSE(base::BoolFromEnv("VZD_TEST_BOOL", false));
}

TEST(BoolFromEnvDeathTest, BadValueExitsWithStatusOne) {
  setenv("VZD_TEST_BOOL", "maybe", 1);
  // The exit happens in a child process made by the death test, so this process goes on and can
  // unset the variable.
  EXPECT_EXIT(base::BoolFromEnv("VZD_TEST_BOOL", true), testing::ExitedWithCode(1),
              "ERROR: error parsing env variable 'VZD_TEST_BOOL' with value 'maybe'\n");
  unsetenv("VZD_TEST_BOOL");
}

}  // namespace
