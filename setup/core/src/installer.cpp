/*
 * Installs the viewer in three steps that share one Installer's state. Prepare checks the typed
 * directories, clears the not-copied list and the cancel flag, and sums the bytes to copy. Work
 * copies each file of kInstallFiles through CopyInstallFile, writes QUENTARO.INI entries and asks
 * the program manager for the menu item. Finish builds the final box from what Work and the copies
 * recorded. Prepare has to come before Work, whose counters and list it resets; during Work,
 * progress and questions go to whichever view active_ points at, and Run chains the three steps on
 * one thread.
 */
#include "setup/installer.h"

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cerrno>
#include <cmath>

#include "platform/profile.h"
#include "platform/progman.h"
#include "platform/ui.h"
#include "platform/windir.h"

namespace setup {
namespace {

namespace fs = std::filesystem;

// Each block read and written is one chance to notice Cancel and move the bar.
constexpr std::size_t kCopyBlock = 4096;
// Appended after a blank line to the text that says what went wrong.
constexpr std::string_view kContinueQuestion = "\r\n\r\nDo you want to continue with the Install?";

void ShowSetupError(const std::string& text) {
  // Stop icon, beep and OK only; every caller stops after it, so the dialog stays for another try.
  platform::ShowMessageBox({text, std::string(kSetupCaption), platform::BoxIcon::Stop,
                            platform::BoxButtons::Ok, platform::Beep::Yes});
}

std::string WithSlash(std::string dir) {
  // An empty text becomes "/".
  if (dir.empty() || dir.back() != '/') dir.push_back('/');
  return dir;
}

// A typed directory as a path: made absolute against the working directory and nothing
// else. No "~", no variables, no shell.
std::string DirectoryFromField(const std::string& text) {
  std::error_code ec;
  // If absolute fails, the text stays relative as typed. Either way the result ends in "/": "inst"
  // typed in /home/u gives "/home/u/inst/".
  fs::path path = fs::absolute(fs::path(text), ec);
  if (ec) path = fs::path(text);
  return WithSlash(path.string());
}

bool WriteAll(int fd, const char* data, std::size_t size) {
  while (size > 0) {
    // write may take fewer bytes than asked; the loop sends the rest, retries on EINTR and treats
    // 0 or any other error as failure.
    const ssize_t n = ::write(fd, data, size);
    if (n < 0 && errno == EINTR) continue;
    if (n <= 0) return false;
    data += n;
    size -= static_cast<std::size_t>(n);
  }
  return true;
}

std::string JoinNames(const std::vector<std::string>& names) {
  std::string out;
  // {"a", "b"} gives "a, b"; an empty list gives "".
  for (const std::string& name : names) out += (out.empty() ? "" : ", ") + name;
  return out;
}

}  // namespace

std::string DefaultSourceText(const fs::path& programPath) {
  // "/opt/x/setup" gives "/opt/x/".
  return WithSlash(programPath.parent_path().string());
}

std::string DefaultTargetText() {
  // The fallback has no trailing "/"; DirectoryFromField adds one when the install is prepared.
  return platform::ReadSystemProfileString("Quentaro", "RootDir",
                                           (platform::HomeDirectory() / "quentaro").string(), 4096);
}

std::string ProgmanCommandText(const std::string& targetDir) {
  // targetDir must already end in "/", as InstallPlan's directories do: "/opt/q/" gives
  // "/opt/q/lorvane". Only the group and the program path go through QuoteProgmanValue; the item
  // name is inserted as it is.
  const std::string program = targetDir + std::string(kProgramFile);
  return "[CreateGroup(" + platform::QuoteProgmanValue(kGroupName) + ")][AddItem(" +
         platform::QuoteProgmanValue(program) + ", " + std::string(kItemName) + ",)]";
}

platform::ItemDetails ProgmanItemDetails() {
  return {std::string(kItemComment),
          {"Utility", "Viewer"},
          {"text/plain", "application/octet-stream"},
          true};
}

std::string DefaultTemporaryDir(const fs::path& windowsDir) {
  // "/etc" and "/etc/" both give "/etc/Lorvane".
  return WithSlash(windowsDir.string()) + "Lorvane";
}

bool AskToContinueBox(const std::string& what) {
  // True only for Yes; any other answer counts as No.
  return platform::ShowMessageBox({what + std::string(kContinueQuestion),
                                   std::string(kSetupCaption), platform::BoxIcon::None,
                                   platform::BoxButtons::YesNo, platform::Beep::No}) ==
         platform::BoxAnswer::Yes;
}

bool InstallView::AskToContinue(const std::string& what) { return AskToContinueBox(what); }

Installer::Installer(InstallView& view, platform::ProgramManager* progman)
    : view_(view), progman_(progman) {}

std::optional<InstallPlan> Installer::Prepare(const InstallRequest& request) {
  notCopied_.clear();
  cancelled_ = false;
  // Checks run in order (empty source, source not a directory, empty target), and each failure
  // shows its box and stops the install.
  if (request.source.empty()) {
    ShowSetupError("You must enter a source directory");
    return std::nullopt;
  }
  const std::string sourceDir = DirectoryFromField(request.source);
  std::error_code ec;
  if (!fs::is_directory(sourceDir, ec)) {
    ShowSetupError("Invalid Source Directory entered, should be the directory that holds setup");
    return std::nullopt;
  }
  if (request.target.empty()) {
    ShowSetupError("You must enter a Quentaro directory");
    return std::nullopt;
  }
  const std::string targetDir = DirectoryFromField(request.target);

  // The bar's 100 per cent is the bytes of the files to copy, so it fills as the copy ends.
  totalBytes_ = 0;
  // Files missing from the source add nothing to the total; their copy fails later and asks
  // whether to go on.
  for (std::string_view name : kInstallFiles) {
    const fs::path file = fs::path(sourceDir) / name;
    if (fs::is_regular_file(file, ec))
      totalBytes_ += static_cast<std::int64_t>(fs::file_size(file, ec));
  }
  copiedBytes_ = 0;

  if (!fs::is_directory(targetDir, ec)) {
    fs::create_directories(targetDir, ec);
    // A target that cannot be made becomes a question: Yes carries the install on into a directory
    // that is not there.
    if (!fs::is_directory(targetDir, ec) && !view_.AskToContinue("Error Creating the Directory ")) {
      return std::nullopt;
    }
  }
  return InstallPlan{sourceDir, targetDir, request.hexEditor};
}

InstallOutcome Installer::Run(const InstallRequest& request) {
  const std::optional<InstallPlan> plan = Prepare(request);
  if (!plan) return InstallOutcome::Stopped;
  view_.OpenStatus();
  const InstallWork work = Work(*plan, view_);
  // Finish, which closes the status dialog otherwise, is skipped here, so it is closed at this
  // point.
  if (work.stopped) {
    view_.CloseStatus();
    return InstallOutcome::Stopped;
  }
  return Finish(work);
}

InstallWork Installer::Work(const InstallPlan& plan, InstallView& view) {
  // Points CopyInstallFile and WriteSettings at the given view; every return sets it back to
  // view_.
  active_ = &view;
  InstallWork work;
  for (std::string_view name : kInstallFiles) {
    const bool copied = CopyInstallFile(fs::path(plan.sourceDir) / name, fs::path(plan.targetDir) / name);
    if (!copied) notCopied_.emplace_back(name);
    // Cancel stops at once: a question whose answer could not change that would mislead.
    if (cancelled_ || view.PollCancel() || (!copied && !view.AskToContinue("Error Copying a file..."))) {
      work.stopped = true;
      active_ = &view_;
      return work;
    }
  }

  // Reached only once every file was copied or the user said Yes to going on without it.
  work.settingsWritten = WriteSettings(plan.hexEditor);

  // Without the menu entry the program still works, so the install still counts as
  // complete; the final message says what is missing.
  if (progman_ != nullptr) progman_->DescribeItem(std::string(kItemName), ProgmanItemDetails());
  // DescribeItem is called even when the manager is not connected; only Execute depends on
  // Connected(), and a missing or unconnected manager does not set menuMissed.
  work.menuMissed = progman_ != nullptr && progman_->Connected() &&
                    !progman_->Execute(ProgmanCommandText(plan.targetDir));

  view.UpdateStatus(100, "Updating Windows Parameters");
  active_ = &view_;
  return work;
}

InstallOutcome Installer::Finish(const InstallWork& work) {
  // The menu entry plays no part here; only the files and the settings decide.
  const bool complete = notCopied_.empty() && work.settingsWritten;
  std::string text = complete ? "Installation Complete!" : "Installation Failed!";
  if (!notCopied_.empty()) text += "\r\n\r\nNot copied: " + JoinNames(notCopied_);
  if (!work.settingsWritten) text += "\r\n\r\nNot written: " + std::string(kSettingsFile);
  if (work.menuMissed) text += "\r\n\r\nThe menu entry could not be made.";
  // The status window goes first: left open it would stand, Cancel and all, behind a
  // box that says the work is over.
  view_.CloseStatus();
  platform::ShowMessageBox({text, std::string(kSetupCaption),
                            complete ? platform::BoxIcon::None : platform::BoxIcon::Stop,
                            platform::BoxButtons::Ok, platform::Beep::Yes});
  return complete ? InstallOutcome::Complete : InstallOutcome::Failed;
}

bool Installer::WriteSettings(bool hexEditor) {
  bool ok = true;
  // HexEdit is written only when chosen and never as "False", so an earlier "True" stays.
  if (hexEditor)
    ok = platform::WriteProfileString(kSettingsFile, "Lorvane", "HexEdit", "True") && ok;
  // TemporaryDir is written only when it has no value, so a directory already set is kept.
  if (platform::ReadProfileString(kSettingsFile, "Lorvane", "TemporaryDir", "", 512).empty()) {
    ok = platform::WriteProfileString(kSettingsFile, "Lorvane", "TemporaryDir",
                                      DefaultTemporaryDir(platform::WindowsDirectory())) &&
         ok;
  }
  // Goes through active_ because this runs inside Work, reporting to the work's view.
  active_->SetStatusLine("Adding Lorvane data to QUENTARO.INI");
  // Every row is written even after an earlier write fails; ok records any failure.
  for (const ExtensionRow& row : kExtensionRows) {
    ok = platform::WriteProfileString(kSettingsFile, "Extensions", row.key, row.description) && ok;
  }
  active_->SetStatusLine("");
  return ok;
}

bool Installer::CopyInstallFile(const fs::path& source, const fs::path& target) {
  const int in = ::open(source.c_str(), O_RDONLY | O_CLOEXEC);
  if (in < 0) return false;
  struct stat st {};
  // Only regular files: a directory or device of that name fails before anything is written.
  if (::fstat(in, &st) != 0 || !S_ISREG(st.st_mode)) {
    ::close(in);
    return false;
  }
  // The copy grows under a name of its own and takes the target's name only when whole,
  // so a failed or cancelled copy never leaves half a program where a working one stood.
  std::string temp = target.string() + ".setup-XXXXXX";
  // mkostemp swaps the six X's in temp for a unique suffix and creates the file; fchmod later
  // gives it the source's permissions.
  const int out = ::mkostemp(temp.data(), O_CLOEXEC);
  if (out < 0) {
    ::close(in);
    return false;
  }
  const std::string text = "Copying " + source.string() + " to " + target.string();
  bool ok = true;
  char buffer[kCopyBlock];
  for (;;) {
    // Polled before every block, the first one included, so even an empty file notices Cancel.
    if (active_->PollCancel()) {
      cancelled_ = true;
      ok = false;
      break;
    }
    const ssize_t n = ::read(in, buffer, sizeof buffer);
    if (n < 0 && errno == EINTR) continue;
    if (n < 0) ok = false;
    // n == 0 is the end of the file; a read error ends the loop as well, with ok already false.
    if (n <= 0) break;
    if (!WriteAll(out, buffer, static_cast<std::size_t>(n))) {
      ok = false;
      break;
    }
    copiedBytes_ += n;
    // Updates only while the total is known and not passed: 2048 of 8192 bytes shows 25. A file
    // that has grown since Prepare summed the bytes stops moving the bar once the total is passed.
    if (totalBytes_ > 0 && copiedBytes_ <= totalBytes_) {
      active_->UpdateStatus(
          std::round(static_cast<double>(copiedBytes_) * 100.0 / static_cast<double>(totalBytes_)),
          text);
    }
  }
  if (ok) {
    const timespec times[2] = {st.st_atim, st.st_mtim};
    // Only the 0777 bits are copied. fsync comes before the rename so the data is on disk when it
    // takes the target's name.
    ok = ::fchmod(out, st.st_mode & 0777) == 0 && ::futimens(out, times) == 0 && ::fsync(out) == 0;
  }
  if (::close(out) != 0) ok = false;
  ::close(in);
  // rename replaces the old target in one step; on any failure the temporary file is removed and
  // the target stays as it was.
  if (ok && std::rename(temp.c_str(), target.c_str()) != 0) ok = false;
  if (!ok) ::unlink(temp.c_str());
  return ok;
}

}  // namespace setup
