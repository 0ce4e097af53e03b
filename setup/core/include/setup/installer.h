#pragma once

// The install run of `setup`, without widgets: checks of the two directories, the copy
// of the program's files, the first settings and the extension table in QUENTARO.INI,
// and the menu group through the program-manager service. Questions and errors go
// through the platform's message boxes; progress goes to an InstallView.

#include <array>
#include <cstdint>
#include <filesystem>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

namespace platform {
class ProgramManager;
struct ItemDetails;
}

namespace setup {

// The files copied, in this order, under the same name in both directories: the five of
// the suite (program, help file, the three libraries), then the platform library the
// program and the libraries run on and the program's icon, which the menu entry shows.
inline constexpr std::array<std::string_view, 7> kInstallFiles = {
    "lorvane",        "lorvane.hlp",    "liblorvaimg.so",
    "liblorvagif.so", "liblorvazip.so", "liblorvane_platform.so",
    "lorvane.png"};

inline constexpr std::string_view kProgramFile = "lorvane";
inline constexpr std::string_view kSettingsFile = "QUENTARO.INI";
inline constexpr std::string_view kSetupCaption = "Lorvane Setup";
inline constexpr std::string_view kGroupName = "Quentaro - PIM v1.0";
inline constexpr std::string_view kItemName = "Lorvane File Viewer";
inline constexpr std::string_view kItemComment =
    "View any file as text lines, raw text or a hex dump";
inline constexpr std::string_view kNoProgramManager =
    "Cannot establish DDE link to Program Manager.";

struct ExtensionRow {
  std::string_view key;
  std::string_view description;
};
// The 75 rows of the section "Extensions", in the order they are written.
extern const std::array<ExtensionRow, 75> kExtensionRows;

// "WHAT" and the question whether to go on with the install, in a Yes/No box captioned
// "Lorvane Setup"; true for Yes.
[[nodiscard]] bool AskToContinueBox(const std::string& what);

// What the install shows while it runs: the status dialog of the Percent kind and the
// dialog's own status line.
class InstallView {
 public:
  virtual ~InstallView() = default;
  virtual void OpenStatus() = 0;
  virtual void UpdateStatus(double percent, const std::string& text) = 0;
  // Lets the windows work; true when the user asked to stop.
  [[nodiscard]] virtual bool PollCancel() = 0;
  virtual void CloseStatus() = 0;
  virtual void SetStatusLine(const std::string& text) = 0;
  // AskToContinueBox by default; a view that runs the work off the GUI thread asks it there.
  [[nodiscard]] virtual bool AskToContinue(const std::string& what);
};

struct InstallRequest {
  std::string source;  // the directory the files are read from, as typed
  std::string target;  // the directory they go to, as typed
  bool hexEditor = false;
};

enum class InstallOutcome {
  Stopped,   // a check failed or the user stopped it: the dialog stays for another try
  Complete,  // every file copied and the settings written
  Failed,    // it ran to the end but something was not copied or written
};

// The source field's first text: the running program's directory, ending in "/".
[[nodiscard]] std::string DefaultSourceText(const std::filesystem::path& programPath);
// The target field's first text: RootDir of the section "Quentaro" of WIN.INI, else
// "quentaro" in the home directory.
[[nodiscard]] std::string DefaultTargetText();

// "[CreateGroup(Quentaro - PIM v1.0)][AddItem(<target>lorvane, Lorvane File Viewer,)]".
[[nodiscard]] std::string ProgmanCommandText(const std::string& targetDir);

// What the menu entry says beyond that text: a comment, the Utility and Viewer
// categories, text and any other file as the types it opens, and several files at once.
[[nodiscard]] platform::ItemDetails ProgmanItemDetails();

// The default TemporaryDir: the settings folder, a "/" unless it ends in one, "Lorvane".
[[nodiscard]] std::string DefaultTemporaryDir(const std::filesystem::path& windowsDir);

// The directories a checked request names, each ending in "/".
struct InstallPlan {
  std::string sourceDir;
  std::string targetDir;
  bool hexEditor = false;
};

// How the work of an install ended, for the final box.
struct InstallWork {
  bool stopped = false;  // Cancel, or No to a question
  bool settingsWritten = false;
  bool menuMissed = false;
};

class Installer {
 public:
  // `progman` may be null or not connected: the install then makes no menu group.
  Installer(InstallView& view, platform::ProgramManager* progman);

  // The whole install on the calling thread: Prepare, the status dialog, Work, Finish.
  [[nodiscard]] InstallOutcome Run(const InstallRequest& request);

  // The same in steps, for a window that runs the long one as a job. Prepare checks the
  // request (its boxes on the calling thread) and returns nothing when the install stops
  // there. Work copies the files, writes the settings and makes the menu entry, telling
  // `view` (which the work's thread may call) how it goes; nothing else of this
  // installer is used meanwhile. Finish closes the status dialog and shows the final box.
  [[nodiscard]] std::optional<InstallPlan> Prepare(const InstallRequest& request);
  [[nodiscard]] InstallWork Work(const InstallPlan& plan, InstallView& view);
  [[nodiscard]] InstallOutcome Finish(const InstallWork& work);

  // Copies one file to a temporary name beside the target and renames it into place
  // when it is whole, with the source's permissions and dates. False on any failure or
  // on Cancel; the target then stays as it was.
  [[nodiscard]] bool CopyInstallFile(const std::filesystem::path& source,
                                     const std::filesystem::path& target);

  // The files of the last run that were not copied.
  [[nodiscard]] const std::vector<std::string>& NotCopied() const { return notCopied_; }

  // Byte counts of the running copy: the 100 per cent mark and the bytes written so far.
  void SetTotalBytes(std::int64_t total) { totalBytes_ = total; }
  [[nodiscard]] std::int64_t CopiedBytes() const { return copiedBytes_; }

 private:
  [[nodiscard]] bool WriteSettings(bool hexEditor);

  InstallView& view_;
  // The view the running step reports to: `view_`, or the one Work was given.
  InstallView* active_ = &view_;
  platform::ProgramManager* progman_;
  std::int64_t totalBytes_ = 0;
  std::int64_t copiedBytes_ = 0;
  bool cancelled_ = false;
  std::vector<std::string> notCopied_;
};

}  // namespace setup
