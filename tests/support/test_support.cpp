/*
 * Helpers for tests: a temporary directory removed with its contents, a whole-file read, a scoped
 * override of LORVANE_WINDIR, a recorder that replaces the message box handler and answers from a
 * queue, and RunTool, which spawns a program on PATH and can collect its output. The
 * three-argument RunTool sends standard error to a temporary file through a shell wrapper and then
 * reuses the two-argument form.
 */
#include "test_support.h"

#include <cstdlib>
#include <fstream>
#include <iterator>
#include <spawn.h>
#include <stdexcept>
#include <sys/wait.h>
#include <unistd.h>

extern char** environ;

namespace testing_support {

TempDir::TempDir() {
  std::string pattern = (std::filesystem::temp_directory_path() / "lorvane-test-XXXXXX").string();
  // mkdtemp rewrites the XXXXXX in place, so pattern then holds the directory it made.
  if (mkdtemp(pattern.data()) == nullptr) throw std::runtime_error("mkdtemp failed");
  path_ = pattern;
}

TempDir::~TempDir() {
  // Errors during removal are ignored so the destructor cannot throw.
  std::error_code ignored;
  std::filesystem::remove_all(path_, ignored);
}

std::string TempDir::Write(std::string_view name, std::string_view bytes) const {
  const std::string path = File(name);
  std::ofstream out(path, std::ios::binary | std::ios::trunc);
  out.write(bytes.data(), static_cast<std::streamsize>(bytes.size()));
  return path;
}

std::string ReadFile(const std::string& path) {
  std::ifstream in(path, std::ios::binary);
  // A file that cannot be opened reads as an empty string.
  return {std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>()};
}

ScopedWindowsDirectory::ScopedWindowsDirectory(const std::filesystem::path& dir) {
  if (const char* old = std::getenv("LORVANE_WINDIR")) {
    previous_ = old;
    hadPrevious_ = true;
  }
  setenv("LORVANE_WINDIR", dir.c_str(), 1);
}

ScopedWindowsDirectory::~ScopedWindowsDirectory() {
  if (hadPrevious_) setenv("LORVANE_WINDIR", previous_.c_str(), 1);
  else unsetenv("LORVANE_WINDIR");
}

BoxRecorder::BoxRecorder(platform::BoxAnswer yesNoDefault) : yesNoDefault_(yesNoDefault) {
  // The handler captures this, so the destructor must put the previous handler back before the
  // recorder goes. Every request is recorded before it is answered, and queued answers are used
  // first in, first out.
  previous_ = platform::SetMessageBoxHandler([this](const platform::MessageBoxRequest& request) {
    shown_.push_back(request);
    if (answers_.empty()) {
      return request.buttons == platform::BoxButtons::YesNo ? yesNoDefault_ : platform::BoxAnswer::Ok;
    }
    const platform::BoxAnswer answer = answers_.front();
    answers_.pop_front();
    return answer;
  });
}

BoxRecorder::~BoxRecorder() { platform::SetMessageBoxHandler(previous_); }

std::vector<std::string> BoxRecorder::Texts() const {
  std::vector<std::string> texts;
  for (const auto& box : shown_) texts.push_back(box.text);
  return texts;
}

int RunTool(const std::vector<std::string>& argv, std::string* output) {
  if (argv.empty()) return -1;
  std::vector<char*> args;
  for (const auto& arg : argv) args.push_back(const_cast<char*>(arg.c_str()));
  args.push_back(nullptr);
  int fds[2] = {-1, -1};
  if (output != nullptr && pipe(fds) != 0) return -1;
  posix_spawn_file_actions_t actions;
  posix_spawn_file_actions_init(&actions);
  if (output != nullptr) {
    // The child's stdout becomes the write end, and both original ends are closed in the child so
    // only stdout holds the pipe.
    posix_spawn_file_actions_adddup2(&actions, fds[1], STDOUT_FILENO);
    posix_spawn_file_actions_addclose(&actions, fds[0]);
    posix_spawn_file_actions_addclose(&actions, fds[1]);
  }
  pid_t pid = 0;
  const int rc = posix_spawnp(&pid, args[0], &actions, nullptr, args.data(), environ);
  posix_spawn_file_actions_destroy(&actions);
  if (output != nullptr) {
    // Closing the parent's write end lets read reach end of file once the child exits. All output
    // is read before waitpid, so a child never blocks on a full pipe.
    close(fds[1]);
    if (rc == 0) {
      char buffer[65536];
      ssize_t got = 0;
      while ((got = read(fds[0], buffer, sizeof buffer)) > 0) output->append(buffer, static_cast<std::size_t>(got));
    }
    close(fds[0]);
  }
  if (rc != 0) return -1;
  int status = 0;
  if (waitpid(pid, &status, 0) < 0 || !WIFEXITED(status)) return -1;
  return WEXITSTATUS(status);
}

int RunTool(const std::vector<std::string>& argv, std::string* output, std::string* errors) {
  if (errors == nullptr) return RunTool(argv, output);
  // The errors go to a file, so neither pipe can fill while the other is read.
  char name[] = "/tmp/lorvane-tool-errors-XXXXXX";
  const int fd = mkstemp(name);
  if (fd < 0) return -1;
  // Inside sh -c, $0 is the tool and "$@" its arguments; exec replaces the shell, so the status
  // returned is the tool's. For example, {"xdotool","key","a"} runs xdotool with key a.
  std::vector<std::string> wrapped = {"/bin/sh", "-c", "exec \"$0\" \"$@\" 2>\"$LORVANE_TOOL_ERRORS\""};
  wrapped.insert(wrapped.end(), argv.begin(), argv.end());
  const char* previous = std::getenv("LORVANE_TOOL_ERRORS");
  const std::string saved = previous != nullptr ? previous : "";
  // The variable is set in this process so the child inherits it through environ, and it is
  // restored afterwards.
  setenv("LORVANE_TOOL_ERRORS", name, 1);
  const int status = RunTool(wrapped, output);
  if (previous != nullptr) {
    setenv("LORVANE_TOOL_ERRORS", saved.c_str(), 1);
  } else {
    unsetenv("LORVANE_TOOL_ERRORS");
  }
  // Only the name is needed after mkstemp; the file is read by name and then removed.
  close(fd);
  *errors = ReadFile(name);
  unlink(name);
  return status;
}

}  // namespace testing_support
