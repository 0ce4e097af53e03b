/*
 * Starts, watches and stops child programs through posix_spawn and waitpid. Every start goes
 * through SpawnSetup, which gives the child /dev/null as its input and an optional working folder.
 * StartReapedProcess hands the collection of its child to a thread of its own, and
 * StartDetachedProcess puts its child in a new session so that StopProcess can end the child's
 * whole group.
 */
#include "platform/process.h"

#include <cerrno>
#include <csignal>
#include <cstdlib>
#include <fcntl.h>
#include <spawn.h>
#include <sys/stat.h>
#include <sys/wait.h>
#include <unistd.h>

#include <thread>

extern char** environ;

namespace platform {

// Only blanks and tabs separate words, and a run of them counts as one separator. Quotes are
// ordinary characters: a "b c" splits into a, "b and c".
std::vector<std::string> SplitCommandLine(const std::string& commandLine) {
  std::vector<std::string> words;
  std::string word;
  for (char c : commandLine) {
    if (c == ' ' || c == '\t') {
      if (!word.empty()) words.push_back(std::move(word));
      word.clear();
    } else {
      word += c;
    }
  }
  if (!word.empty()) words.push_back(std::move(word));
  return words;
}

namespace {

// What both ways of starting a program share: the argument array for posix_spawn, and file
// actions that enter `workingDir` (when given) and give the program /dev/null as its input.
class SpawnSetup {
 public:
  SpawnSetup(const std::vector<std::string>& argv, const std::string& workingDir) {
    args_.reserve(argv.size() + 1);
    // These pointers point into `argv`, which must outlive the setup; the array ends with the null
    // entry that posix_spawn requires.
    for (const std::string& a : argv) args_.push_back(const_cast<char*>(a.c_str()));
    args_.push_back(nullptr);
    posix_spawn_file_actions_init(&actions_);
    if (!workingDir.empty()) posix_spawn_file_actions_addchdir_np(&actions_, workingDir.c_str());
    // A started program never reads the viewer's own input: a question it asks (say, an
    // unpacker about to overwrite a file) ends at once instead of waiting unseen.
    posix_spawn_file_actions_addopen(&actions_, 0, "/dev/null", O_RDONLY, 0);
  }
  ~SpawnSetup() { posix_spawn_file_actions_destroy(&actions_); }
  SpawnSetup(const SpawnSetup&) = delete;
  SpawnSetup& operator=(const SpawnSetup&) = delete;

  [[nodiscard]] const char* Program() const { return args_[0]; }
  [[nodiscard]] char* const* Argv() const { return args_.data(); }
  posix_spawn_file_actions_t* Actions() { return &actions_; }

 private:
  std::vector<char*> args_;
  posix_spawn_file_actions_t actions_{};
};

}  // namespace

pid_t StartProcess(const std::vector<std::string>& argv, const std::string& workingDir) {
  if (argv.empty() || argv.front().empty()) return -1;
  SpawnSetup setup(argv, workingDir);
  pid_t pid = -1;
  // posix_spawnp searches PATH for a program name without a slash; the child inherits standard
  // output and standard error.
  const int rc =
      posix_spawnp(&pid, setup.Program(), setup.Actions(), nullptr, setup.Argv(), environ);
  return rc == 0 ? pid : -1;
}

pid_t StartReapedProcess(const std::vector<std::string>& argv) {
  const pid_t pid = StartProcess(argv);
  if (pid > 0) {
    // The thread collects the exit status so the ended child leaves no zombie. The status is
    // thrown away, and the caller must not wait on this pid itself.
    std::thread([pid] {
      int status = 0;
      while (waitpid(pid, &status, 0) < 0 && errno == EINTR) {
      }
    }).detach();
  }
  return pid;
}

bool ProcessIsRunning(pid_t pid) {
  if (pid <= 0) return false;
  int status = 0;
  pid_t r;
  do {
    // When the child has ended, this call collects its status, so a later PollProcess on the same
    // pid gets -1 instead of its exit code.
    r = waitpid(pid, &status, WNOHANG);
  } while (r < 0 && errno == EINTR);
  return r == 0;
}

pid_t StartDetachedProcess(const std::vector<std::string>& argv, const std::string& workingDir) {
  if (argv.empty() || argv.front().empty()) return -1;
  SpawnSetup setup(argv, workingDir);
  // Output also goes to /dev/null. posix_spawn, unlike StartProcess, takes argv[0] as a path and
  // does not search PATH. POSIX_SPAWN_SETSID makes the child lead a new process group whose id is
  // its pid.
  posix_spawn_file_actions_addopen(setup.Actions(), 1, "/dev/null", O_WRONLY, 0);
  posix_spawnattr_t attributes;
  posix_spawnattr_init(&attributes);
  posix_spawnattr_setflags(&attributes, POSIX_SPAWN_SETSID);
  pid_t pid = -1;
  const int rc =
      posix_spawn(&pid, setup.Program(), setup.Actions(), &attributes, setup.Argv(), environ);
  posix_spawnattr_destroy(&attributes);
  return rc == 0 ? pid : -1;
}

ProcessPoll PollProcess(pid_t pid) {
  ProcessPoll poll;
  if (pid <= 0) {
    poll.exitStatus = -1;
    return poll;
  }
  int status = 0;
  pid_t r;
  do {
    r = waitpid(pid, &status, WNOHANG);
  } while (r < 0 && errno == EINTR);
  if (r == 0) {
    poll.running = true;
  } else if (r < 0) {
    poll.exitStatus = -1;
  } else if (WIFEXITED(status)) {
    poll.exitStatus = WEXITSTATUS(status);
  } else if (WIFSIGNALED(status)) {
    // A child ended by a signal reports 128 plus the signal's number, so SIGKILL (9) gives 137. A
    // pid that is not a child, or whose status was already collected, gives -1.
    poll.exitStatus = 128 + WTERMSIG(status);
  } else {
    poll.exitStatus = -1;
  }
  return poll;
}

void StopProcess(pid_t pid) {
  if (pid <= 0) return;
  // A detached process leads its own process group: whatever it started ends with it.
  if (::kill(-pid, SIGTERM) != 0) ::kill(pid, SIGTERM);
  int status = 0;
  while (waitpid(pid, &status, 0) < 0 && errno == EINTR) {
  }
}

std::string FindOnPath(const std::string& name) {
  if (name.empty() || name.find('/') != std::string::npos) return {};
  const char* path = std::getenv("PATH");
  const std::string dirs = path != nullptr ? path : "/usr/local/bin:/usr/bin:/bin";
  std::size_t start = 0;
  // The <= lets a trailing colon yield one last empty entry. Empty and relative entries are both
  // skipped, so "/usr/bin::bin" tries only /usr/bin.
  while (start <= dirs.size()) {
    std::size_t end = dirs.find(':', start);
    if (end == std::string::npos) end = dirs.size();
    // An empty entry would mean the current directory; a program is never taken from there.
    if (end > start && dirs[start] == '/') {
      const std::string candidate = dirs.substr(start, end - start) + "/" + name;
      struct stat st {};
      if (::stat(candidate.c_str(), &st) == 0 && S_ISREG(st.st_mode) &&
          ::access(candidate.c_str(), X_OK) == 0) {
        return candidate;
      }
    }
    start = end + 1;
  }
  return {};
}

}  // namespace platform
