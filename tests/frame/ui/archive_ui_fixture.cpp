/*
 * Builds the shared setup for the archive UI tests. SetUp makes a private temporary tree for each
 * test, writes settings that point the program at unzip, lha and a temporary directory, and binds
 * the real archive library. The builders write member files into a folder and run zip, lha or
 * mscompress on it as child processes. The remaining helpers find dialog controls by object name,
 * drive them, and inspect the viewers and the temporary directory. Every builder writes under
 * dir_, so SetUp must run first; MakeFrame needs services_; TearDown destroys the frame before it
 * deletes the tree.
 */
#include "archive_ui_fixture.h"

#include "frame/archive_commands.h"
#include "platform/profile.h"
#include "program_libraries.h"
#include "viewer/view_window.h"

#include <QLabel>
#include <QMdiSubWindow>
#include <QTest>

#include <cstdlib>
#include <ctime>
#include <fstream>
#include <sys/time.h>
#include <sys/wait.h>
#include <unistd.h>

namespace lorvane::testing {
namespace {

// Runs a peer tool with its arguments in `dir`, without a shell; returns its exit status.
int RunTool(const std::vector<std::string>& argv, const fs::path& dir) {
  // fork, then in the child change to `dir` and exec; 126 marks a failed chdir and 127 a failed
  // exec, so the caller's check against 0 catches both.
  const pid_t pid = fork();
  if (pid == 0) {
    if (chdir(dir.c_str()) != 0) _exit(126);
    std::vector<char*> args;
    // execvp takes non-const char pointers; the strings stay owned by `argv`, which outlives the
    // exec call, and the array ends in the nullptr pushed next.
    for (const std::string& a : argv) args.push_back(const_cast<char*>(a.c_str()));
    args.push_back(nullptr);
    // Standard output and input go to /dev/null so the tool neither prints into the test output
    // nor waits on input; standard error is left open, so tool errors still show.
    std::freopen("/dev/null", "w", stdout);
    std::freopen("/dev/null", "r", stdin);
    // execvp searches PATH, so argv[0] can be a bare name such as "zip".
    execvp(args[0], args.data());
    _exit(127);
  }
  int status = 0;
  // Returns -1 when fork or the wait fails, and also when the child ended by a signal instead of
  // exiting.
  if (pid < 0 || waitpid(pid, &status, 0) != pid) return -1;
  return WIFEXITED(status) ? WEXITSTATUS(status) : -1;
}

void WriteBytes(const fs::path& path, const std::string& bytes) {
  // Creates any missing parent directories, including the member folder the first time it is used.
  fs::create_directories(path.parent_path());
  // Binary mode keeps "\r\n" in member bytes exactly as given.
  std::ofstream out(path, std::ios::binary);
  out << bytes;
}

// Writes the member files into a fresh folder and returns it with the member names.
fs::path MemberFolder(const fs::path& base, const std::string& archive, const std::vector<Member>& members,
                      std::vector<std::string>& names) {
  // The folder is named after the archive, e.g. "tree-open.zip"; removing it first makes a rebuild
  // under the same name start from an empty folder.
  const fs::path folder = base / ("tree-" + archive);
  fs::remove_all(folder);
  for (const Member& m : members) {
    WriteBytes(folder / m.name, m.bytes);
    // The text is parsed as local time, and tm_isdst = -1 lets mktime decide daylight saving;
    // access and modification time both get that value.
    if (m.modified != nullptr) {
      std::tm local{};
      EXPECT_NE(strptime(m.modified, "%Y-%m-%d %H:%M:%S", &local), nullptr) << m.modified;
      local.tm_isdst = -1;
      const timeval times[2] = {{std::mktime(&local), 0}, {std::mktime(&local), 0}};
      EXPECT_EQ(utimes((folder / m.name).c_str(), times), 0);
    }
    // Names are collected in member order, relative to `folder`, because the tool runs with
    // `folder` as its working directory.
    names.push_back(m.name);
  }
  return folder;
}

}  // namespace

void ArchiveUiTest::SetUpTestSuite() {
}

void ArchiveUiTest::SetUp() {
  // mkdtemp rewrites the XXXXXX in place, so the array must be writable and afterwards holds the
  // created directory's name.
  char pattern[] = "/tmp/lorvane-archive-ui-XXXXXX";
  ASSERT_NE(mkdtemp(pattern), nullptr);
  dir_ = pattern;
  windows_ = dir_ / "windows";
  temp_ = dir_ / "unpacked";
  fs::create_directories(windows_);
  fs::create_directories(temp_);
  // Set before services_ is constructed at 245, and pointed at the per-test windows folder.
  setenv("LORVANE_WINDIR", windows_.c_str(), 1);
  // A test that stands in a directory of its own puts it back when it ends.
  oldCwd_ = fs::current_path();
  services_.emplace(Services::StartedIn(dir_));
  // Each settings write is asserted, so SetUp stops at the first write that fails; the temporary
  // directory is temp_, which ExpectUnpackedCopy and TemporaryEntries inspect.
  ASSERT_TRUE(platform::WriteProfileString("QUENTARO.INI", "Lorvane", "ZipProgram", "/usr/bin/unzip"));
  ASSERT_TRUE(platform::WriteProfileString("QUENTARO.INI", "Lorvane", "LzhProgram", "/usr/bin/lha"));
  ASSERT_TRUE(platform::WriteProfileString("QUENTARO.INI", "Lorvane", "TemporaryDir", temp_.string()));
  ASSERT_TRUE(platform::WriteProfileString("QUENTARO.INI", "Lorvane", "StatusLine", "False"));

  // The library is found by name in the program's directory, where the build puts both.
  services_->Libraries().Bind({.viewBmpPcx = false, .viewGif = false, .viewZip = true}, Edition::Full);
  // Binding only asks for the archive library; the two checks that follow require that it loaded
  // and that it came from LORVANE_BIN_DIR, not from some other directory.
  ASSERT_NE(LoadedArchive(services_->Libraries()), nullptr)
      << "liblorvazip.so not found beside " << LORVANE_BIN_DIR;
  ASSERT_EQ(fs::path(services_->Libraries().PathOf(OptionalLibrary::Archive)).parent_path(),
            fs::path(LORVANE_BIN_DIR));
}

void ArchiveUiTest::TearDown() {
  // The modal pollers stop before the frame is destroyed, and processEvents runs the events that
  // destruction queues. The working directory is restored before remove_all, and the error_code
  // overload keeps a failed cleanup from throwing.
  testing_support::StopModalPollers();
  frame_.reset();
  QApplication::processEvents();
  fs::current_path(oldCwd_);
  std::error_code ec;
  fs::remove_all(dir_, ec);
}

FrameWindow& ArchiveUiTest::MakeFrame() {
  // Replaces any earlier frame; showing it and processing events lets it appear before a test
  // drives it.
  frame_ = std::make_unique<FrameWindow>(*services_);
  InstallArchiveCommands(*frame_);
  frame_->resize(800, 600);
  frame_->show();
  QApplication::processEvents();
  return *frame_;
}

std::string ArchiveUiTest::MakeZip(const std::string& name, const std::vector<Member>& members,
                                   const std::vector<std::string>& options) const {
  std::vector<std::string> names;
  const fs::path folder = MemberFolder(dir_, name, members, names);
  // -q runs quietly and -D stores no directory entries. `options` go before the archive path, so
  // {"-P", "secret"} gives: zip -q -D -P secret <dir>/name first.txt ...
  std::vector<std::string> argv = {"zip", "-q", "-D"};
  argv.insert(argv.end(), options.begin(), options.end());
  argv.push_back((dir_ / name).string());
  argv.insert(argv.end(), names.begin(), names.end());
  // EXPECT rather than ASSERT: the path is returned even when the tool failed, and the test goes
  // on to fail on its own checks.
  EXPECT_EQ(RunTool(argv, folder), 0);
  return (dir_ / name).string();
}

std::string ArchiveUiTest::MakeLzh(const std::string& name, const std::vector<Member>& members,
                                   const std::string& command) const {
  std::vector<std::string> names;
  const fs::path folder = MemberFolder(dir_, name, members, names);
  // The archive path is absolute because the tool runs inside the member folder; `command` is the
  // lha command word, e.g. "aq".
  std::vector<std::string> argv = {"lha", command, (dir_ / name).string()};
  argv.insert(argv.end(), names.begin(), names.end());
  EXPECT_EQ(RunTool(argv, folder), 0);
  return (dir_ / name).string();
}

std::string ArchiveUiTest::MakeSzdd(const std::string& name, const std::string& bytes) const {
  const fs::path folder = dir_ / "szdd";
  WriteBytes(folder / name, bytes);
  // mscompress is expected to leave name + "_" beside its input, e.g. notes.txt becomes
  // notes.txt_. The input is then removed, so only the compressed file stays in the folder.
  EXPECT_EQ(RunTool({"mscompress", name}, folder), 0);
  fs::remove(folder / name);
  const fs::path compressed = folder / (name + "_");
  EXPECT_TRUE(fs::exists(compressed));
  return compressed.string();
}

std::string ArchiveUiTest::MakeFile(const std::string& name, const std::string& bytes) const {
  WriteBytes(dir_ / name, bytes);
  return (dir_ / name).string();
}

std::shared_ptr<bool> ArchiveUiTest::WhenDialogRuns(std::function<void(HexConvertDialog&)> action) {
  return WhenModalRuns<HexConvertDialog>(std::move(action));
}

std::vector<ViewWindow*> ArchiveUiTest::Viewers() const {
  std::vector<ViewWindow*> viewers;
  // With no frame yet, the result is an empty list.
  if (!frame_) return viewers;
  for (QMdiSubWindow* window : frame_->OpenWindows()) {
    // qobject_cast yields null for any subwindow that is not a viewer, so such windows are
    // skipped.
    if (auto* viewer = qobject_cast<ViewWindow*>(window->widget())) viewers.push_back(viewer);
  }
  return viewers;
}

QListWidget& ArchiveUiTest::List(HexConvertDialog& dialog) {
  // The findChild result is dereferenced directly, so the dialog must contain a list with that
  // object name.
  return *dialog.findChild<QListWidget*>(QStringLiteral("contentsList"));
}

QPushButton& ArchiveUiTest::Button(HexConvertDialog& dialog, const char* name) {
  return *dialog.findChild<QPushButton*>(QLatin1String(name));
}

std::string ArchiveUiTest::Heading(HexConvertDialog& dialog) {
  return dialog.findChild<QLabel*>(QStringLiteral("headingLabel"))->text().toStdString();
}

std::vector<std::string> ArchiveUiTest::Rows(HexConvertDialog& dialog) {
  std::vector<std::string> rows;
  QListWidget& list = List(dialog);
  for (int i = 0; i < list.count(); ++i) rows.push_back(list.item(i)->text().toStdString());
  return rows;
}

void ArchiveUiTest::DoubleClickRow(HexConvertDialog& dialog, int row) {
  QListWidget& list = List(dialog);
  QListWidgetItem* item = list.item(row);
  list.scrollToItem(item);
  // scrollToItem runs first so the item's rectangle is visible; a single click and then a double
  // click at its centre follow, as a user's mouse would send them.
  const QPoint point = list.visualItemRect(item).center();
  QTest::mouseClick(list.viewport(), Qt::LeftButton, {}, point);
  QTest::mouseDClick(list.viewport(), Qt::LeftButton, {}, point);
}

void ArchiveUiTest::SelectRow(HexConvertDialog& dialog, int row) {
  QListWidget& list = List(dialog);
  // ClearAndSelect leaves exactly this row selected and current.
  list.setCurrentRow(row, QItemSelectionModel::ClearAndSelect);
}

void ArchiveUiTest::ExpectUnpackedCopy(const std::string& path, const std::string& name) const {
  const fs::path file(path);
  const fs::path dir = file.parent_path();
  // rfind with position 0 tests for a prefix; together the checks require temp_/<prefixed
  // dir>/<name>, with that directory holding nothing else.
  EXPECT_EQ(dir.parent_path(), temp_) << path;
  EXPECT_EQ(dir.filename().string().rfind("lorvane-", 0), 0u) << path;
  EXPECT_EQ(file.filename().string(), name);
  std::error_code ec;
  std::vector<fs::path> inside;
  // The error_code overload turns a missing directory into an empty list, so the last expectation
  // fails rather than the iterator throwing.
  for (const auto& entry : fs::directory_iterator(dir, ec)) inside.push_back(entry.path());
  EXPECT_EQ(inside, std::vector<fs::path>{file});
}

std::vector<fs::path> ArchiveUiTest::TemporaryEntries() const {
  std::vector<fs::path> entries;
  std::error_code ec;
  // A missing temporary directory yields an empty list, which tests read as "nothing left behind".
  for (const auto& entry : fs::directory_iterator(temp_, ec)) entries.push_back(entry.path());
  return entries;
}

std::vector<std::string> ArchiveUiTest::LibraryLines(const std::string& archive) {
  const ArchiveEntries* lib = LoadedArchive(services_->Libraries());
  std::vector<std::string> lines;
  if (lib == nullptr) return lines;
  const std::uint8_t kind = lib->isFileAZip(archive.c_str());
  // The library's own kind check picks the matching list call; any other kind gives a null list.
  LineCollection* list = kind == LORVAZIP_KIND_ZIP   ? lib->listZipFile(archive.c_str())
                         : kind == LORVAZIP_KIND_LZH ? lib->listLzhFile(archive.c_str())
                                                     : nullptr;
  // `owned` frees the list through the library's own free function when it goes out of scope.
  const LineCollectionPtr owned(list, lib->freeLineCollection);
  // Each item is copied into a std::string before `owned` frees the list.
  for (int32_t i = 0; i < owned.Count(); ++i) lines.emplace_back(list->items[i]);
  return lines;
}

}  // namespace lorvane::testing
