/*
 * Tests the platform helpers for starting processes, naming shared libraries, showing message
 * boxes and nesting the wait cursor. Processes are started from argument vectors and polled until
 * they end. Message boxes and the wait cursor are observed through installed handlers, which each
 * test puts back or clears afterwards, so later tests get the handlers they had before.
 */
#include "platform/library.h"
#include "platform/process.h"
#include "platform/ui.h"
#include "test_support.h"

#include <chrono>
#include <fstream>
#include <string>
#include <gtest/gtest.h>
#include <thread>

namespace {

TEST(CommandLine, SplitsAtBlanksAndKeepsShellCharactersLiteral) {
  // Splitting happens only at spaces and tabs. Quotes do not group words and ';' stays part of its
  // word, so 'x y' becomes two arguments, and a line of blanks gives no arguments at all.
  EXPECT_EQ(platform::SplitCommandLine("  unzip  -o\ta.zip 'x y' ;rm "),
            (std::vector<std::string>{"unzip", "-o", "a.zip", "'x", "y'", ";rm"}));
  EXPECT_TRUE(platform::SplitCommandLine("   ").empty());
}

TEST(Process, RunsInTheGivenDirectoryAndReportsWhenItEnds) {
  testing_support::TempDir dir;
  const pid_t pid = platform::StartProcess({"touch", "made-here"}, dir.Path().string());
  ASSERT_GT(pid, 0);
  // Polls at most 500 times at 10 ms each, about five seconds, before the process is judged not to
  // have ended.
  for (int i = 0; i < 500 && platform::ProcessIsRunning(pid); ++i) {
    std::this_thread::sleep_for(std::chrono::milliseconds(10));
  }
  EXPECT_FALSE(platform::ProcessIsRunning(pid));
  EXPECT_TRUE(std::filesystem::exists(dir.Path() / "made-here"));
}

// The state letter of a process in /proc ('Z' for a zombie), or 0 when it is gone.
char ProcessState(pid_t pid) {
  // A line that cannot be read means the /proc entry is gone, which the callers treat as state 0.
  std::ifstream stat("/proc/" + std::to_string(pid) + "/stat");
  std::string line;
  if (!std::getline(stat, line)) return 0;
  // The name field is in parentheses and may itself contain ')' or blanks, so the state is found
  // after the last ')'. In "pid (name) S ..." the state letter is two characters past that
  // bracket.
  const std::size_t close = line.rfind(')');
  return close != std::string::npos && close + 2 < line.size() ? line[close + 2] : 0;
}

TEST(Process, ADetachedProgramThatEndsLeavesNoZombie) {
  // A child whose exit is never collected stays in /proc with state 'Z', so only a vanished entry,
  // state 0, passes.
  const pid_t pid = platform::StartReapedProcess({"true"});
  ASSERT_GT(pid, 0);
  char state = 'R';
  for (int i = 0; i < 500 && (state = ProcessState(pid)) != 0; ++i) {
    std::this_thread::sleep_for(std::chrono::milliseconds(10));
  }
  EXPECT_EQ(state, 0) << "process state " << state;
}

TEST(Process, AMissingProgramDoesNotStart) {
  // Both a path that does not exist and an empty argument vector give -1 instead of a pid.
  EXPECT_EQ(platform::StartProcess({"/nonexistent/program"}), -1);
  EXPECT_EQ(platform::StartProcess({}), -1);
}

TEST(Library, MapsOldModuleNamesToSharedObjects) {
  // The ".DLL" suffix is dropped whatever its case, the rest is lowered, and the result is wrapped
  // as lib….so.
  EXPECT_EQ(platform::SharedObjectName("LORVAZIP.DLL"), "liblorvazip.so");
  EXPECT_EQ(platform::SharedObjectName("LorvaGif.dll"), "liblorvagif.so");
  EXPECT_FALSE(platform::Library::Load("NOSUCHLIB.DLL").IsLoaded());
}

TEST(MessageBoxes, StandardBoxesCarryTheirCaptionsIconsAndAnswers) {
  std::vector<platform::MessageBoxRequest> seen;
  // The handler answers No to every box, so both question boxes return false. The previous handler
  // is restored before the ASSERT, so a failing assertion cannot leave this lambda installed with
  // a dangling reference to seen.
  auto previous = platform::SetMessageBoxHandler([&](const platform::MessageBoxRequest& r) {
    seen.push_back(r);
    return platform::BoxAnswer::No;
  });
  platform::ErrorBox("bad");
  EXPECT_FALSE(platform::ErrorQuestionBox("sure?"));
  EXPECT_FALSE(platform::QuestionBox("really?"));
  platform::SetMessageBoxHandler(previous);
  ASSERT_EQ(seen.size(), 3u);
  EXPECT_EQ(seen[0].caption, "Lorvane Error");
  EXPECT_EQ(seen[0].icon, platform::BoxIcon::Stop);
  EXPECT_EQ(seen[0].beep, platform::Beep::Yes);
  EXPECT_EQ(seen[1].buttons, platform::BoxButtons::YesNo);
  EXPECT_EQ(seen[2].caption, "Lorvane");
  EXPECT_EQ(seen[2].icon, platform::BoxIcon::None);
  EXPECT_EQ(seen[2].beep, platform::Beep::No);
}

TEST(WaitCursor, NestedWaitsRestoreOnlyAtTheOutermostEnd) {
  int begins = 0, ends = 0;
  // The explicit BeginWait and the scoped WaitCursor nest, so only the outer EndWait reaches the
  // end handler. The handler pair is cleared before the counts are checked.
  platform::SetWaitCursorHandler({[&] { ++begins; }, [&] { ++ends; }});
  platform::BeginWait();
  { platform::WaitCursor inner; }
  EXPECT_EQ(ends, 0);
  platform::EndWait();
  platform::EndWait();  // unbalanced: ignored
  platform::SetWaitCursorHandler({});
  EXPECT_EQ(begins, 1);
  EXPECT_EQ(ends, 1);
}

}  // namespace
