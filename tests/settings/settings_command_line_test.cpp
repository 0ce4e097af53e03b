// The real program with settings files it cannot read: it runs on the defaults, ends in
// time with its normal result and says once on standard error what it could not read.
#include "test_support.h"

#include <gtest/gtest.h>
#include <fcntl.h>
#include <grp.h>
#include <signal.h>
#include <sys/stat.h>
#include <sys/wait.h>
#include <unistd.h>

#include <chrono>
#include <cstdio>
#include <filesystem>
#include <fstream>
#include <string>
#include <thread>
#include <vector>

namespace {

namespace fs = std::filesystem;
using testing_support::TempDir;

const std::string kProgram = std::string(LORVANE_BIN_DIR) + "/lorvane";
constexpr uid_t kNobody = 65534;

struct Outcome {
  bool finished = false;  // false: killed at the deadline
  int exitCode = -1;      // -1: ended by a signal
  std::string out;
  std::string err;
};

std::string ReadAll(std::FILE* file) {
  std::string text;
  std::rewind(file);
  char buffer[4096];
  for (std::size_t got; (got = std::fread(buffer, 1, sizeof buffer, file)) > 0;) text.append(buffer, got);
  return text;
}

// Runs the program in `cwd` with `env` only, killing it after ten seconds. When the test
// runs as root and `unprivileged` is set, the program runs as nobody, whom permission bits
// do stop.
Outcome RunProgram(const std::vector<std::string>& args, const fs::path& cwd,
                   const std::vector<std::string>& env, bool unprivileged) {
  std::vector<char*> argv;
  std::vector<std::string> all = args;
  all.insert(all.begin(), kProgram);
  for (std::string& arg : all) argv.push_back(arg.data());
  argv.push_back(nullptr);
  std::vector<std::string> envCopy = env;
  std::vector<char*> envp;
  for (std::string& entry : envCopy) envp.push_back(entry.data());
  envp.push_back(nullptr);

  std::FILE* out = std::tmpfile();
  std::FILE* err = std::tmpfile();
  Outcome outcome;
  const pid_t pid = fork();
  if (pid == 0) {
    dup2(fileno(out), STDOUT_FILENO);
    dup2(fileno(err), STDERR_FILENO);
    if (unprivileged && geteuid() == 0) {
      if (setgroups(0, nullptr) != 0 || setgid(kNobody) != 0 || setuid(kNobody) != 0) _exit(126);
    }
    if (chdir(cwd.c_str()) != 0) _exit(125);
    execve(argv[0], argv.data(), envp.data());
    _exit(127);
  }
  if (pid > 0) {
    const auto deadline = std::chrono::steady_clock::now() + std::chrono::seconds(10);
    int status = 0;
    for (;;) {
      const pid_t done = waitpid(pid, &status, WNOHANG);
      if (done == pid) {
        outcome.finished = true;
        break;
      }
      if (std::chrono::steady_clock::now() > deadline) {
        kill(pid, SIGKILL);
        waitpid(pid, &status, 0);
        break;
      }
      std::this_thread::sleep_for(std::chrono::milliseconds(20));
    }
    if (outcome.finished && WIFEXITED(status)) outcome.exitCode = WEXITSTATUS(status);
  }
  outcome.out = ReadAll(out);
  outcome.err = ReadAll(err);
  std::fclose(out);
  std::fclose(err);
  return outcome;
}

// Where the bad file stands: the copy in the current directory, which is probed first,
// or the one in the Windows directory.
enum class Place { CurrentDirectory, WindowsDirectory };

struct Row {
  const char* name;
  Place place;
  const char* file;
  // Makes `path` a bad file; returns the path the message names.
  void (*make)(const fs::path& path);
  const char* reason;
  bool unprivileged;  // needs a user whom permission bits stop
};

void PrintTo(const Row& row, std::ostream* os) { *os << row.name; }

void MakeDirectory(const fs::path& path) { fs::create_directory(path); }
void MakeFifo(const fs::path& path) { ASSERT_EQ(mkfifo(path.c_str(), 0644), 0); }
void MakeLinkToDevZero(const fs::path& path) { fs::create_symlink("/dev/zero", path); }
void MakeSymlinkLoop(const fs::path& path) {
  fs::create_symlink("loop", path);
  fs::create_symlink(path.filename(), path.parent_path() / "loop");
}
// A settings folder that holds the file but may not be searched.
void LockFolder(const fs::path& path) {
  std::ofstream(path) << "[Lorvane]\nViewType=Hex\n";
  fs::permissions(path.parent_path(), fs::perms::owner_read | fs::perms::owner_write);
}

const Row kRows[] = {
    {"DirectoryInTheCurrentDirectory", Place::CurrentDirectory, "QUENTARO.INI", MakeDirectory, "it is a directory", false},
    {"DirectoryInTheWindowsDirectory", Place::WindowsDirectory, "QUENTARO.INI", MakeDirectory, "it is a directory", false},
    {"FifoInTheCurrentDirectory", Place::CurrentDirectory, "QUENTARO.INI", MakeFifo, "not a regular file", false},
    {"FifoInTheWindowsDirectory", Place::WindowsDirectory, "QUENTARO.INI", MakeFifo, "not a regular file", false},
    {"LinkToDevZero", Place::WindowsDirectory, "QUENTARO.INI", MakeLinkToDevZero, "not a regular file", false},
    {"SymbolicLinkLoop", Place::WindowsDirectory, "QUENTARO.INI", MakeSymlinkLoop,
     "Too many levels of symbolic links", false},
    {"FolderWithoutSearchPermission", Place::WindowsDirectory, "QUENTARO.INI", LockFolder, "Permission denied", true},
};

class ProgramWithBadSettings : public testing::TestWithParam<Row> {
 protected:
  void SetUp() override {
    // Open to everyone: the unprivileged rows run the program as another user.
    fs::permissions(temp_.Path(), fs::perms::all);
    fs::create_directories(work_);
    fs::create_directories(windir_);
    fs::create_directories(temp_.Path() / "home");
    std::ofstream(temp_.Path() / "tiny.txt") << "one\ntwo\n";
  }
  void TearDown() override {
    std::error_code ignored;
    fs::permissions(windir_, fs::perms::owner_all, ignored);
  }
  [[nodiscard]] std::vector<std::string> Environment() const {
    return {"LORVANE_WINDIR=" + windir_.string(), "HOME=" + (temp_.Path() / "home").string(),
            "XDG_CONFIG_HOME=" + (temp_.Path() / "home").string(), "QT_QPA_PLATFORM=offscreen",
            "LC_ALL=C", "PATH=/usr/bin:/bin"};
  }

  TempDir temp_;
  const fs::path work_ = temp_.Path() / "work";
  const fs::path windir_ = temp_.Path() / "windows";
};

TEST_P(ProgramWithBadSettings, DumpsOnTheDefaultsAndSaysOnceWhatItCouldNotRead) {
  const Row& row = GetParam();
  const fs::path bad = (row.place == Place::CurrentDirectory ? work_ : windir_) / row.file;
  row.make(bad);
  const Outcome outcome =
      RunProgram({"--dump", "ascii", (temp_.Path() / "tiny.txt").string()}, work_, Environment(), row.unprivileged);
  ASSERT_TRUE(outcome.finished) << "still running after ten seconds";
  EXPECT_EQ(outcome.exitCode, 0) << outcome.err;
  EXPECT_EQ(outcome.out, "one\ntwo\n");  // the lines as a saved view has them
  EXPECT_EQ(outcome.err,
            "Lorvane Error: Can not read settings from " + bad.string() + ": " + row.reason + "\n");
}

INSTANTIATE_TEST_SUITE_P(Rows, ProgramWithBadSettings, testing::ValuesIn(kRows),
                         [](const auto& r) { return std::string(r.param.name); });

// The print command reads and seeds WIN.INI: a WIN.INI it can neither read nor write is
// said to be so, once each, and the command ends without a printer instead of aborting.
TEST_F(ProgramWithBadSettings, PrintSaysOnceThatWinIniCanNeitherBeReadNorSaved) {
  struct PrintRow {
    const char* name;
    void (*make)(const fs::path& path);
    const char* reason;
    bool unprivileged;
  };
  const PrintRow rows[] = {
      {"directory", MakeDirectory, "it is a directory", false},
      {"symbolic link loop", MakeSymlinkLoop, "Too many levels of symbolic links", false},
  };
  for (const PrintRow& row : rows) {
    SCOPED_TRACE(row.name);
    const fs::path winIni = windir_ / "WIN.INI";
    fs::remove_all(windir_);
    fs::create_directories(windir_);
    row.make(winIni);
    const Outcome outcome =
        RunProgram({"--print", (temp_.Path() / "tiny.txt").string()}, work_, Environment(), row.unprivileged);
    ASSERT_TRUE(outcome.finished) << "still running after ten seconds";
    EXPECT_EQ(outcome.exitCode, 1) << outcome.err;
    const std::string read = "Can not read settings from " + winIni.string() + ": " + row.reason + "\n";
    const std::string save = "Can not save settings to " + winIni.string() + ": " + row.reason + "\n";
    EXPECT_NE(outcome.err.find(read), std::string::npos) << outcome.err;
    EXPECT_EQ(outcome.err.find(read), outcome.err.rfind(read)) << outcome.err;
    EXPECT_NE(outcome.err.find(save), std::string::npos) << outcome.err;
    EXPECT_EQ(outcome.err.find(save), outcome.err.rfind(save)) << outcome.err;
  }
}

// A Windows directory that may not be written: the seeding of the printers says so.
// Root writes into any folder, so the program then runs as nobody.
TEST_F(ProgramWithBadSettings, PrintInAReadOnlySettingsFolderSaysTheSettingsCannotBeSaved) {
  fs::permissions(windir_, fs::perms::owner_read | fs::perms::owner_exec | fs::perms::group_read |
                               fs::perms::group_exec | fs::perms::others_read | fs::perms::others_exec);
  const Outcome outcome =
      RunProgram({"--print", (temp_.Path() / "tiny.txt").string()}, work_, Environment(), true);
  ASSERT_TRUE(outcome.finished) << "still running after ten seconds";
  EXPECT_EQ(outcome.exitCode, 1) << outcome.err;
  const std::string save =
      "Lorvane Error: Can not save settings to " + (windir_ / "WIN.INI").string() + ": Permission denied\n";
  EXPECT_NE(outcome.err.find(save), std::string::npos) << outcome.err;
  EXPECT_EQ(outcome.err.find(save), outcome.err.rfind(save)) << outcome.err;
  EXPECT_FALSE(fs::exists(windir_ / "WIN.INI"));
}

}  // namespace
