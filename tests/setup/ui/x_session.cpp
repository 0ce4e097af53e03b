/*
 * Starts a private Xvfb server, points DISPLAY at it and drives its windows with xdotool, polling
 * for windows and spawning test programs beside it. The constructor learns the display number Xvfb
 * picked through a pipe and only then sets DISPLAY; the destructor stops the server and restores
 * DISPLAY, so sessions must not overlap in one process. ChildProcess builds its environment from
 * this process's, which at that point already holds the session's DISPLAY.
 */
#include "x_session.h"

#include <fcntl.h>
#include <spawn.h>
#include <sys/wait.h>
#include <unistd.h>

#include <csignal>
#include <cstdlib>
#include <cstring>
#include <thread>

#include "test_support.h"

extern char** environ;

namespace setup_testing {
namespace {

using Clock = std::chrono::steady_clock;

// The strings in argv must outlive the call, since args only points into them; args[0] is looked
// up on PATH, and -1 stands for a failed spawn.
pid_t Spawn(const std::vector<std::string>& argv, char* const* env,
            posix_spawn_file_actions_t* actions) {
  std::vector<char*> args;
  for (const std::string& arg : argv) args.push_back(const_cast<char*>(arg.c_str()));
  args.push_back(nullptr);
  pid_t pid = -1;
  return posix_spawnp(&pid, args[0], actions, nullptr, args.data(), env) == 0 ? pid : -1;
}

// Asks politely first: about 5 seconds of polling at 100 ms, then SIGKILL and a blocking wait, so
// the child is always reaped and leaves no zombie. A pid of 0 or less is ignored.
void Stop(pid_t pid) {
  if (pid <= 0) return;
  ::kill(pid, SIGTERM);
  int status = 0;
  for (int i = 0; i < 50; ++i) {
    if (::waitpid(pid, &status, WNOHANG) == pid) return;
    std::this_thread::sleep_for(std::chrono::milliseconds(100));
  }
  ::kill(pid, SIGKILL);
  ::waitpid(pid, &status, 0);
}

// Without a newline, find gives npos and the whole text comes back.
std::string FirstLine(const std::string& text) { return text.substr(0, text.find('\n')); }

}  // namespace

XSession::XSession() {
  if (const char* old = std::getenv("DISPLAY")) {
    previousDisplay_ = old;
    hadDisplay_ = true;
  }
  // If the pipe fails, display_ stays -1 and DISPLAY is left untouched, so Running() reports
  // false.
  int fds[2];
  if (::pipe(fds) != 0) return;
  posix_spawn_file_actions_t actions;
  posix_spawn_file_actions_init(&actions);
  posix_spawn_file_actions_addclose(&actions, fds[0]);
  // The child keeps only the write end, which it inherits because the pipe has no close-on-exec
  // flag; its stdin reads /dev/null.
  posix_spawn_file_actions_addopen(&actions, 0, "/dev/null", O_RDONLY, 0);
  // Xvfb writes the display number it chose to this descriptor once it is ready.
  server_ = Spawn({"Xvfb", "-displayfd", std::to_string(fds[1]), "-screen", "0", "1024x768x24",
                   "-nolisten", "tcp"},
                  environ, &actions);
  // The parent's copy of the write end must be closed, or the read below would never see end of
  // file if Xvfb died without writing.
  posix_spawn_file_actions_destroy(&actions);
  ::close(fds[1]);
  std::string number;
  char c = 0;
  while (server_ > 0 && ::read(fds[0], &c, 1) == 1 && c != '\n') number.push_back(c);
  ::close(fds[0]);
  // Covers a failed spawn too: server_ is -1, so the read loop never runs and Stop ignores it.
  if (number.empty()) {
    Stop(server_);
    server_ = -1;
    return;
  }
  // For example, Xvfb writing "5\n" gives display_ 5 and DISPLAY ":5".
  display_ = std::atoi(number.c_str());
  setenv("DISPLAY", Display().c_str(), 1);
}

XSession::~XSession() {
  Stop(server_);
  if (hadDisplay_)
    setenv("DISPLAY", previousDisplay_.c_str(), 1);
  else
    unsetenv("DISPLAY");
}

std::string XSession::WaitForWindow(const std::string& titleRegex,
                                    std::chrono::seconds timeout) const {
  const auto end = Clock::now() + timeout;
  while (Clock::now() < end) {
    std::string out;
    if (testing_support::RunTool({"xdotool", "search", "--onlyvisible", "--name", titleRegex},
                                 &out) == 0 &&
        !out.empty()) {
      // xdotool prints one id per line when several windows match; the first is taken.
      return FirstLine(out);
    }
    std::this_thread::sleep_for(std::chrono::milliseconds(200));
  }
  return {};
}

bool XSession::WaitUntilGone(const std::string& titleRegex, std::chrono::seconds timeout) const {
  const auto end = Clock::now() + timeout;
  while (Clock::now() < end) {
    std::string out;
    // The exit status is ignored, so a search that finds nothing is read only from the empty
    // output.
    testing_support::RunTool({"xdotool", "search", "--onlyvisible", "--name", titleRegex}, &out);
    if (out.empty()) return true;
    std::this_thread::sleep_for(std::chrono::milliseconds(200));
  }
  return false;
}

bool XSession::Keys(const std::string& window, const std::vector<std::string>& keys) const {
  if (testing_support::RunTool({"xdotool", "windowfocus", "--sync", window}) != 0) return false;
  // Let the toolkit take the focus change before the first key arrives.
  std::this_thread::sleep_for(std::chrono::milliseconds(300));
  for (const std::string& key : keys) {
    // Each key is a separate xdotool run, with a further pause after it.
    if (testing_support::RunTool({"xdotool", "key", "--delay", "100", key}) != 0) return false;
    std::this_thread::sleep_for(std::chrono::milliseconds(150));
  }
  return true;
}

bool XSession::Screenshot(const std::string& path) const {
  return testing_support::RunTool({"import", "-window", "root", path}) == 0;
}

// An entry from environ is dropped when any extra entry sets the same name, and the extras are
// appended. For example, LANG=C in environ and {"LANG=de"} give LANG=de only.
ChildProcess::ChildProcess(const std::vector<std::string>& argv,
                           const std::vector<std::string>& environment) {
  std::vector<std::string> env;
  for (char** e = environ; *e != nullptr; ++e) {
    const std::string entry = *e;
    const std::string name = entry.substr(0, entry.find('='));
    bool replaced = false;
    for (const std::string& extra : environment)
      replaced = replaced || extra.starts_with(name + "=");
    if (!replaced) env.push_back(entry);
  }
  env.insert(env.end(), environment.begin(), environment.end());
  std::vector<char*> envp;
  // envp points into env's strings, which live until Spawn has returned.
  for (std::string& entry : env) envp.push_back(entry.data());
  envp.push_back(nullptr);
  posix_spawn_file_actions_t actions;
  posix_spawn_file_actions_init(&actions);
  posix_spawn_file_actions_addopen(&actions, 0, "/dev/null", O_RDONLY, 0);
  pid_ = Spawn(argv, envp.data(), &actions);
  posix_spawn_file_actions_destroy(&actions);
}

ChildProcess::~ChildProcess() { Stop(pid_); }

int ChildProcess::Wait(std::chrono::seconds timeout) {
  const auto end = Clock::now() + timeout;
  while (pid_ > 0 && Clock::now() < end) {
    int status = 0;
    if (::waitpid(pid_, &status, WNOHANG) == pid_) {
      pid_ = -1;
      // A process ended by a signal also reports -1.
      return WIFEXITED(status) ? WEXITSTATUS(status) : -1;
    }
    std::this_thread::sleep_for(std::chrono::milliseconds(100));
  }
  // Reached on timeout or when never started; Stop ignores a pid of -1, and clearing pid_ keeps
  // the destructor from stopping it twice.
  Stop(pid_);
  pid_ = -1;
  return -1;
}

}  // namespace setup_testing
