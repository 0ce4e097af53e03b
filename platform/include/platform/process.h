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
[[nodiscard]] pid_t StartDetachedProcess(const std::vector<std::string>& argv);

// "Module usage": true while the process is still running. Reaps it when it has ended.
[[nodiscard]] bool ProcessIsRunning(pid_t pid);

}  // namespace platform
