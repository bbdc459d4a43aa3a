// Child processes: argument lists without a shell, environment, working folder, captured streams.
#include "platform/child_process.hpp"

#include <gtest/gtest.h>

#include <string>

#include "support/temp_dir.hpp"

namespace orvane::platform {
namespace {

// Runs the script through `sh -c` with its output captured. Arguments appended later become the
// script's own parameters.
ChildCommand shell(std::string script) {
  ChildCommand command;
  command.program = "sh";
  command.args = {"-c", std::move(script)};
  command.output = ChildOutput::Capture;
  return command;
}

TEST(RunChild, CapturesBothStreamsAndTheStatus) {
  Result<ChildOutcome> run = run_child(shell("printf out; printf err >&2; exit 3"));
  ASSERT_TRUE(run.ok()) << run.failure().message;
  EXPECT_EQ(run.value().status, 3);
  EXPECT_EQ(run.value().out, "out");
  EXPECT_EQ(run.value().err, "err");
}

TEST(RunChild, FullPipesOnBothStreamsNeverBlock) {
  // Far more than a pipe holds, on both streams, interleaved.
  Result<ChildOutcome> run =
      run_child(shell("i=0; while [ $i -lt 4000 ]; do echo 0123456789abcdef0123456789abcdef; "
                      "echo fedcba9876543210fedcba9876543210 >&2; i=$((i+1)); done"));
  ASSERT_TRUE(run.ok());
  // Each line is 32 characters and a newline, so 4000 * 33 = 132000 bytes on each stream. Reading
  // one stream to its end before the other would hang, with the child stuck on the full pipe.
  EXPECT_EQ(run.value().out.size(), 4000u * 33u);
  EXPECT_EQ(run.value().err.size(), 4000u * 33u);
}

TEST(RunChild, ArgumentsReachTheProgramWordForWord) {
  ChildCommand command = shell("printf '%s|' \"$@\"");
  // After `-c script` the shell takes the next word as $0, so "name" is missing from the output
  // and "$@" begins at "a b".
  command.args.insert(command.args.end(), {"name", "a b", "$HOME", ";rm -rf x", "-x"});
  Result<ChildOutcome> run = run_child(command);
  ASSERT_TRUE(run.ok());
  EXPECT_EQ(run.value().out, "a b|$HOME|;rm -rf x|-x|");
}

TEST(RunChild, AddedVariablesWorkingFolderAndEmptyInput) {
  test::TempDir dir;
  // `cat` returns only at the end of its input, so reaching [end] shows that the child's standard
  // input is empty.
  ChildCommand command = shell("printf '%s %s ' \"$ORVANE_CHILD_A\" \"$(pwd)\"; cat; printf '[end]'");
  // The same name twice: the later value has to win.
  command.env = {{"ORVANE_CHILD_A", "first"}, {"ORVANE_CHILD_A", "second"}};
  command.cwd = dir.path();
  Result<ChildOutcome> run = run_child(command);
  ASSERT_TRUE(run.ok());
  EXPECT_EQ(run.value().out, "second " + dir.path().string() + " [end]");
}

TEST(RunChild, CouldNotStartIsAFailureWithTheSystemText) {
  ChildCommand missing;
  missing.program = "orvane-no-such-program-here";
  Result<ChildOutcome> run = run_child(missing);
  ASSERT_FALSE(run.ok());
  EXPECT_EQ(run.failure().message, "No such file or directory (os error 2)");

  ChildCommand no_folder = shell("true");
  // `sh` itself can be found, so this failure comes from the folder alone.
  no_folder.cwd = "/nonexistent/orvane/folder";
  EXPECT_FALSE(run_child(no_folder).ok());
}

TEST(RunChild, ASignalEndsAsOneHundredTwentyEightPlusItsNumber) {
  // $$ is the shell's own process id, so the signal ends the child itself and there is no exit
  // code to pass on; 128 + 9 gives 137.
  Result<ChildOutcome> run = run_child(shell("kill -9 $$"));
  ASSERT_TRUE(run.ok());
  EXPECT_EQ(run.value().status, 128 + 9);
}

}  // namespace
}  // namespace orvane::platform
