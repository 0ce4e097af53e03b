// Unpacked members open safely: each extraction has a private directory of its own, the
// viewer of an unpacked file deletes that file and directory and nothing else, failures
// are told, and the programs on PATH work when the settings name none.
#include "archive_ui_fixture.h"

#include "frame/archive_commands.h"
#include "platform/profile.h"
#include "viewer/lg_list_box.h"
#include "viewer/view_window.h"

#include <QMdiSubWindow>

#include <cstdlib>
#include <fstream>
#include <sys/stat.h>

namespace lorvane::testing {
namespace {

// Reads the whole file as raw bytes; a file that cannot be opened yields an empty string.
std::string Bytes(const fs::path& path) {
  std::ifstream in(path, std::ios::binary);
  return std::string(std::istreambuf_iterator<char>(in), {});
}

// Sets an environment variable for the life of the object.
class ScopedVariable {
 public:
  // Records any earlier value so the destructor can restore it, or unset the variable if there was
  // none. Only the name pointer is kept, so it must outlive the object.
  ScopedVariable(const char* name, const std::string& value) : name_(name) {
    if (const char* old = std::getenv(name)) {
      old_ = old;
      hadOld_ = true;
    }
    setenv(name, value.c_str(), 1);
  }
  ~ScopedVariable() {
    if (hadOld_) {
      setenv(name_, old_.c_str(), 1);
    } else {
      unsetenv(name_);
    }
  }
  // Copying is deleted so that two destructors cannot each restore the same variable.
  ScopedVariable(const ScopedVariable&) = delete;
  ScopedVariable& operator=(const ScopedVariable&) = delete;

 private:
  const char* name_;
  std::string old_;
  bool hadOld_ = false;
};

class UnpackSafetyTest : public ArchiveUiTest {
 protected:
  // Offers `archive` as the open-file check does and loads member `row` into a viewer.
  // Returns whether a member was opened.
  bool LoadMember(const std::string& archive, int row) {
    // The handler is registered first because CheckArchiveOnOpen shows HexConvertDialog modally
    // and returns only after the button click.
    auto ran = WhenDialogRuns([row](HexConvertDialog& dialog) {
      SelectRow(dialog, row);
      Button(dialog, "loadIntoViewerButton").click();
    });
    const bool opened = CheckArchiveOnOpen(*frame_, archive);
    EXPECT_TRUE(*ran);
    return opened;
  }
  void CloseViewer(ViewWindow* viewer) {
    // The viewer's parent is its MDI sub-window. processEvents lets the close and the clean-up it
    // triggers run before the test looks at the disk.
    qobject_cast<QMdiSubWindow*>(viewer->parentWidget())->close();
    QApplication::processEvents();
  }
  std::string Setting(const char* key) const {
    // Reads key from section Lorvane of QUENTARO.INI, with an empty default and a 4096 size limit.
    return platform::ReadProfileString("QUENTARO.INI", "Lorvane", key, "", 4096);
  }
};

struct SettingsFolderRow {
  const char* name;
  bool temporaryDirIsTheSettingsFolder;  // else TemporaryDir is empty
};

class MemberNamedLikeTheSettingsFile : public UnpackSafetyTest,
                                       public ::testing::WithParamInterface<SettingsFolderRow> {};

// The member has the settings file's name. Whether TemporaryDir is empty or names windows_, it
// must unpack somewhere other than windows_/QUENTARO.INI.
TEST_P(MemberNamedLikeTheSettingsFile, LeavesTheSettingsFileByteEqual) {
  ASSERT_TRUE(platform::WriteProfileString("QUENTARO.INI", "Lorvane", "TemporaryDir",
                                           GetParam().temporaryDirIsTheSettingsFolder ? windows_.string() : ""));
  const std::string archive = MakeZip("settings.zip", {{"QUENTARO.INI", "[Lorvane]\r\nPlanted=1\r\n"}});
  MakeFrame();
  // Snapshot taken before unpacking and compared byte for byte after the viewer closes.
  const std::string before = Bytes(windows_ / "QUENTARO.INI");
  ASSERT_TRUE(LoadMember(archive, 0));
  ASSERT_EQ(Viewers().size(), 1u);
  ViewWindow* viewer = Viewers()[0];
  EXPECT_NE(viewer->FileName(), (windows_ / "QUENTARO.INI").string());
  EXPECT_EQ(viewer->List().GetLineText(lorvane::LineNumber{1}), "Planted=1");
  const fs::path unpacked = viewer->FileName();
  CloseViewer(viewer);
  EXPECT_EQ(Bytes(windows_ / "QUENTARO.INI"), before);
  // After closing, both the unpacked file and the directory it sat in are gone.
  EXPECT_FALSE(fs::exists(unpacked));
  EXPECT_FALSE(fs::exists(unpacked.parent_path()));
  EXPECT_TRUE(boxes_.empty()) << (boxes_.empty() ? "" : boxes_[0].text);
}

INSTANTIATE_TEST_SUITE_P(Rows, MemberNamedLikeTheSettingsFile,
                         ::testing::Values(SettingsFolderRow{"EmptyTemporaryDir", false},
                                           SettingsFolderRow{"TemporaryDirIsTheSettingsFolder", true}),
                         [](const auto& p) { return std::string(p.param.name); });

TEST_F(UnpackSafetyTest, FilesAndLinksOfTheUserInTheTemporaryDirectoryAreNeitherShownNorTouched) {
  const fs::path precious = dir_ / "precious.txt";
  ASSERT_EQ(MakeFile("precious.txt", "the user's own\n"), precious.string());
  std::ofstream(temp_ / "README.TXT") << "a file of the user's\n";
  // The user's file and symlink in temp_ share names with the archive's two members.
  fs::create_symlink(precious, temp_ / "link.txt");
  const std::string archive =
      MakeZip("mine.zip", {{"README.TXT", "from the archive\r\n"}, {"link.txt", "archive link\r\n"}});
  MakeFrame();
  ASSERT_TRUE(LoadMember(archive, 0));
  ASSERT_TRUE(LoadMember(archive, 1));
  const std::vector<ViewWindow*> viewers = Viewers();
  ASSERT_EQ(viewers.size(), 2u);
  EXPECT_EQ(viewers[0]->List().GetLineText(lorvane::LineNumber{0}), "from the archive");
  EXPECT_EQ(viewers[1]->List().GetLineText(lorvane::LineNumber{0}), "archive link");
  for (ViewWindow* viewer : viewers) CloseViewer(viewer);
  EXPECT_EQ(Bytes(temp_ / "README.TXT"), "a file of the user's\n");
  EXPECT_EQ(Bytes(precious), "the user's own\n");
  EXPECT_TRUE(fs::is_symlink(temp_ / "link.txt"));
  EXPECT_EQ(TemporaryEntries().size(), 2u);  // the user's two, nothing of ours
}

TEST_F(UnpackSafetyTest, TheSameNameFromTwoArchivesShowsEachArchivesOwnFile) {
  const std::string first = MakeZip("first.zip", {{"same.txt", "from the first\r\n"}});
  const std::string second = MakeZip("second.zip", {{"same.txt", "from the second\r\n"}});
  MakeFrame();
  ASSERT_TRUE(LoadMember(first, 0));
  ASSERT_TRUE(LoadMember(second, 0));
  const std::vector<ViewWindow*> viewers = Viewers();
  ASSERT_EQ(viewers.size(), 2u);
  EXPECT_EQ(viewers[0]->List().GetLineText(lorvane::LineNumber{0}), "from the first");
  EXPECT_EQ(viewers[1]->List().GetLineText(lorvane::LineNumber{0}), "from the second");
  // Members with the same name from two archives get different paths, each holding its own
  // archive's text.
  EXPECT_NE(viewers[0]->FileName(), viewers[1]->FileName());
}

struct CloseOrderRow {
  const char* name;
  int closedFirst;
};

class OneMemberOpenedTwice : public UnpackSafetyTest, public ::testing::WithParamInterface<CloseOrderRow> {};

TEST_P(OneMemberOpenedTwice, ClosingOneViewerLeavesTheOtherWhole) {
  const std::string archive = MakeLzh("twice.lzh", {{"notes.txt", "first line\r\nsecond line\r\n"}});
  MakeFrame();
  ASSERT_TRUE(LoadMember(archive, 0));
  ASSERT_TRUE(LoadMember(archive, 0));
  std::vector<ViewWindow*> viewers = Viewers();
  ASSERT_EQ(viewers.size(), 2u);
  ViewWindow* closed = viewers[static_cast<std::size_t>(GetParam().closedFirst)];
  ViewWindow* kept = viewers[static_cast<std::size_t>(1 - GetParam().closedFirst)];
  const std::string keptFile = kept->FileName();
  // Closing either viewer must leave the file the other one reads.
  CloseViewer(closed);
  ASSERT_TRUE(fs::exists(keptFile));
  // Rereading from disk shows whether the kept file's content survived the close.
  kept->Reload(false);
  EXPECT_EQ(kept->List().GetLineText(lorvane::LineNumber{1}), "second line");
  EXPECT_TRUE(boxes_.empty()) << (boxes_.empty() ? "" : boxes_[0].text);
  CloseViewer(kept);
  // Once both viewers are closed, nothing is left in the temporary area.
  EXPECT_TRUE(TemporaryEntries().empty());
}

INSTANTIATE_TEST_SUITE_P(Rows, OneMemberOpenedTwice,
                         ::testing::Values(CloseOrderRow{"FirstClosedFirst", 0}, CloseOrderRow{"SecondClosedFirst", 1}),
                         [](const auto& p) { return std::string(p.param.name); });

TEST_F(UnpackSafetyTest, AnAllCapitalsLzhMemberOpensThroughLhasa) {
  ASSERT_TRUE(platform::WriteProfileString("QUENTARO.INI", "Lorvane", "LzhProgram", "/usr/bin/lhasa"));
  const std::string archive = MakeLzh("caps.lzh", {{"README.TXT", "in capitals\r\n"}}, "a0q");
  MakeFrame();
  ASSERT_TRUE(LoadMember(archive, 0));
  ASSERT_EQ(Viewers().size(), 1u);
  ExpectUnpackedCopy(Viewers()[0]->FileName(), "README.TXT");
  EXPECT_EQ(Viewers()[0]->List().GetLineText(lorvane::LineNumber{0}), "in capitals");
}

// The member is stored with a password, so unpacking it fails.
TEST_F(UnpackSafetyTest, AnEncryptedZipMemberIsRefusedWithAClearMessageAndNoViewer) {
  const std::string archive = MakeZip("locked.zip", {{"secret.txt", "hidden\r\n"}}, {"-P", "secret"});
  MakeFrame();
  EXPECT_FALSE(LoadMember(archive, 0));
  EXPECT_TRUE(Viewers().empty());
  ASSERT_EQ(boxes_.size(), 1u);
  const std::string prefix = "Error unpacking secret.txt with /usr/bin/unzip: exit status ";
  // The exit status is matched only by prefix, but it must not be 0. The failure opens no viewer
  // and leaves nothing in the temporary area.
  EXPECT_EQ(boxes_[0].text.substr(0, prefix.size()), prefix);
  EXPECT_NE(boxes_[0].text, prefix + "0");
  EXPECT_EQ(boxes_[0].caption, "LorvaZip.DLL");
  EXPECT_TRUE(TemporaryEntries().empty());
}

enum class Kind { Zip, Lzh };

class EmptyProgramSettings : public UnpackSafetyTest, public ::testing::WithParamInterface<Kind> {};

TEST_P(EmptyProgramSettings, UseTheProgramsFoundOnPath) {
  // Both program settings are emptied, and PATH below is set to a directory holding only links to
  // unzip and lhasa, so the programs can be found only through PATH.
  ASSERT_TRUE(platform::WriteProfileString("QUENTARO.INI", "Lorvane", "ZipProgram", ""));
  ASSERT_TRUE(platform::WriteProfileString("QUENTARO.INI", "Lorvane", "LzhProgram", ""));
  const std::vector<Member> members = {{"plain.txt", "found on the path\r\n"}};
  const std::string archive =
      GetParam() == Kind::Zip ? MakeZip("path.zip", members) : MakeLzh("path.lzh", members);
  const fs::path bin = dir_ / "bin";
  fs::create_directories(bin);
  fs::create_symlink("/usr/bin/unzip", bin / "unzip");
  fs::create_symlink("/usr/bin/lhasa", bin / "lhasa");
  // Restored when the test body ends, so later tests see the old PATH.
  const ScopedVariable path("PATH", bin.string());
  MakeFrame();
  // On failure the first message box text is streamed to explain why.
  ASSERT_TRUE(LoadMember(archive, 0)) << (boxes_.empty() ? "" : boxes_[0].text);
  ASSERT_EQ(Viewers().size(), 1u);
  EXPECT_EQ(Viewers()[0]->List().GetLineText(lorvane::LineNumber{0}), "found on the path");
}

INSTANTIATE_TEST_SUITE_P(Kinds, EmptyProgramSettings, ::testing::Values(Kind::Zip, Kind::Lzh),
                         [](const auto& p) { return p.param == Kind::Zip ? "Zip" : "Lzh"; });

TEST_F(UnpackSafetyTest, AViewerOpenedByARelativeNameKeepsWorkingAfterAnExtraction) {
  ASSERT_EQ(MakeFile("plain.txt", "plain line\n"), (dir_ / "plain.txt").string());
  const std::string archive = MakeZip("rel.zip", {{"member.txt", "member line\r\n"}});
  // The viewers are opened by names relative to the test's own directory.
  fs::current_path(dir_);
  FrameWindow& frame = MakeFrame();
  // Opened by relative names, yet the viewers report full paths, as checked below.
  ASSERT_TRUE(frame.OpenWindow(WindowKind::TextFile, "plain.txt"));
  ASSERT_TRUE(frame.OpenWindow(WindowKind::TextFile, "rel.zip"));
  std::vector<ViewWindow*> viewers = Viewers();
  ASSERT_EQ(viewers.size(), 2u);
  EXPECT_EQ(viewers[0]->FileName(), (dir_ / "plain.txt").string());
  EXPECT_EQ(viewers[1]->FileName(), archive);

  ASSERT_TRUE(LoadMember(archive, 0));
  ASSERT_EQ(fs::current_path(), dir_);  // the extraction leaves the working directory alone
  // plain.txt must still be found after an extraction.
  viewers[0]->Reload(false);
  EXPECT_EQ(viewers[0]->List().GetLineText(lorvane::LineNumber{0}), "plain line");
  std::vector<std::string> rows;
  auto listed = WhenDialogRuns([&rows](HexConvertDialog& dialog) {
    rows = Rows(dialog);
    dialog.reject();
  });
  // Listing the archive through its viewer still works and shows its one member.
  ListArchive(*viewers[1]);
  EXPECT_TRUE(*listed);
  EXPECT_EQ(rows.size(), 1u);
  EXPECT_TRUE(boxes_.empty()) << (boxes_.empty() ? "" : boxes_[0].text);

  CloseViewer(viewers[0]);
  // Closing records the full path, not the relative name, as the first recent file.
  EXPECT_EQ(Setting("File1"), (dir_ / "plain.txt").string());
}

TEST_F(UnpackSafetyTest, AFifoGetsTheCannotOpenPathAtOnce) {
  const fs::path fifo = dir_ / "pipe";
  ASSERT_EQ(mkfifo(fifo.c_str(), 0600), 0);
  FrameWindow& frame = MakeFrame();
  // A FIFO is refused without waiting for a writer, both by the archive check and by Start, which
  // shows exactly one message box.
  EXPECT_FALSE(CheckArchiveOnOpen(frame, fifo.string()));
  frame.Start(QStringList{QString::fromStdString(fifo.string())});
  ASSERT_EQ(boxes_.size(), 1u);
  EXPECT_EQ(boxes_[0].text, "Error loading " + fifo.string() + ": not a regular file");
}

TEST_F(UnpackSafetyTest, ControlBytesInMemberNamesShowAsPlaceholderGlyphs) {
  const std::string archive =
      MakeZip("names.zip", {{"esc\x1b[2Jx.txt", "escape\r\n"}, {"line\nfeed.txt", "feed\r\n"}});
  FrameWindow& frame = MakeFrame();
  std::vector<std::string> rows;
  auto ran = WhenDialogRuns([&rows](HexConvertDialog& dialog) {
    rows = Rows(dialog);
    dialog.reject();
  });
  EXPECT_FALSE(CheckArchiveOnOpen(frame, archive));
  ASSERT_TRUE(*ran);
  // Each glyph is three UTF-8 bytes, so the prefix checked is 3 + 3 + 8 = 14 bytes for the first
  // name and 4 + 3 + 8 = 15 for the second.
  ASSERT_EQ(rows.size(), 2u);
  EXPECT_EQ(rows[0].substr(0, 14), "esc\xE2\x90\x9B[2Jx.txt");  // U+241B for the escape
  EXPECT_EQ(rows[1].substr(0, 15), "line\xE2\x90\x8A" "feed.txt");  // U+240A for the line feed
  // Every byte of every row must be at least 0x20, so no raw control byte gets through.
  for (const std::string& row : rows) {
    for (char c : row) EXPECT_GE(static_cast<unsigned char>(c), 0x20u) << row;
  }
}

}  // namespace
}  // namespace lorvane::testing
