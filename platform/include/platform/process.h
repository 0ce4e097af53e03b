#pragma once

#include <string>
#include <sys/types.h>
#include <vector>

namespace platform {

// Splits a command line at blanks, as the old program starter did. No shell is involved,
// so quotes and metacharacters in the text stay literal.
[[nodiscard]] std::vector<std::string> SplitCommandLine(const std::string& commandLine);

// Starts `argv[0]` (searched on PATH when it has no "/") with the given arguments in
// `workingDir` (the current directory when empty). Returns the process id, or -1 when
// the program could not be started. Its standard input is /dev/null.
[[nodiscard]] pid_t StartProcess(const std::vector<std::string>& argv,
                                 const std::string& workingDir = {});

// Starts a program the caller does not wait for (a viewer, an editor): as StartProcess,
// and its end is collected in the background, so that it never lingers as a zombie.
[[nodiscard]] pid_t StartReapedProcess(const std::vector<std::string>& argv);

// "Module usage": true while the process is still running. Reaps it when it has ended.
[[nodiscard]] bool ProcessIsRunning(pid_t pid);

// Starts `argv[0]` (a path, not searched) in `workingDir` in a session of its own, so it
// has no controlling terminal: a question it would ask there (a password, say) fails at
// once instead of waiting unseen. Its standard input and output are /dev/null. Returns
// the process id, or -1 when it could not be started.
[[nodiscard]] pid_t StartDetachedProcess(const std::vector<std::string>& argv,
                                         const std::string& workingDir);

// What a poll of a started process found. `exitStatus` is the program's exit code, or
// 128 + the signal number when a signal ended it; it is meaningful once `running` is false.
struct ProcessPoll {
  bool running = false;
  int exitStatus = 0;
};
// Reaps the process when it has ended. A process that cannot be waited for counts as
// ended with status -1.
[[nodiscard]] ProcessPoll PollProcess(pid_t pid);

// Ends a process started by StartDetachedProcess, with the processes it started, and reaps it.
void StopProcess(pid_t pid);

// The full path of `name` found in the directories of $PATH (an executable regular
// file), or empty. A name holding "/" is not searched.
[[nodiscard]] std::string FindOnPath(const std::string& name);

}  // namespace platform
