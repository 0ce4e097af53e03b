// List Contents of Zip,Lzh (command 182) on the active viewer: the member lines, and
// unpacking one member through the real unzip or lha into a viewer that deletes it.
#include "archive_ui_fixture.h"

#include "frame/archive_commands.h"
#include "platform/library.h"
#include "program_libraries.h"
#include "viewer/lg_list_box.h"
#include "viewer/view_window.h"

#include <QLabel>
#include <QMdiSubWindow>

#include <fstream>
#include <iterator>

namespace lorvane::testing {
namespace {

// Chooses which archive maker builds the fixture archive.
enum class Kind { Zip, Lzh };

const std::vector<Member>& FixtureMembers() {
  // Built once and shared by every test. UnpackRow::member indexes it: 1 is the name with blanks,
  // 2 the nested path.
  static const std::vector<Member> members = {
      {"README.TXT", "Read me first\r\nsecond line\r\n"},
      {"A rather long member name.txt", "the long one\r\n"},
      {"docs/sub/notes.txt", "nested notes\r\nline two\r\n"},
  };
  return members;
}

class ArchiveListTest : public ArchiveUiTest {
 protected:
  std::string MakeArchive(Kind kind) {
    return kind == Kind::Zip ? MakeZip("members.zip", FixtureMembers())
                             : MakeLzh("members.lzh", FixtureMembers());
  }
  // Opens `file` as an ordinary viewer (no archive check) and returns the frame.
  FrameWindow& ViewFile(const std::string& file) {
    FrameWindow& frame = MakeFrame();
    // EXPECT rather than ASSERT, so a failed open is reported and the frame is still returned.
    EXPECT_TRUE(frame.OpenWindow(WindowKind::TextFile, file));
    return frame;
  }
};

class ArchiveListKindTest : public ArchiveListTest, public ::testing::WithParamInterface<Kind> {};

TEST_P(ArchiveListKindTest, ListContentsShowsTheLibrarysLinesUnderTheHeading) {
  const std::string archive = MakeArchive(GetParam());
  FrameWindow& frame = ViewFile(archive);
  std::vector<std::string> rows;
  std::string heading, caption;
  // Maps each button's object name to its text and whether it is enabled.
  std::map<std::string, std::pair<std::string, bool>> buttons;
  auto ran = WhenDialogRuns([&](HexConvertDialog& dialog) {
    rows = Rows(dialog);
    heading = Heading(dialog);
    caption = dialog.windowTitle().toStdString();
    for (const char* name : {"loadIntoViewerButton", "closeButton", "returnToOpenButton"}) {
      buttons[name] = {Button(dialog, name).text().toStdString(), Button(dialog, name).isEnabled()};
    }
    // The dialog is closed from inside the callback so that RunCommand can return.
    Button(dialog, "closeButton").click();
  });
  frame.RunCommand(Command::ListArchive);
  // Dereferencing `ran` shows whether the callback ran at all, that is, whether the dialog was
  // shown.
  ASSERT_TRUE(*ran);
  // The rows must equal the library's own member lines, in the same order.
  EXPECT_EQ(rows, LibraryLines(archive));
  EXPECT_EQ(rows.size(), 3u);
  // The words stay; their places follow the columns (archive_heading_test).
  EXPECT_EQ(QString::fromStdString(heading).simplified().toStdString(),
            "File Name Comp Size Orig Size Pcnt Date Time");
  EXPECT_EQ(caption, "3 Files Found in " + archive);
  EXPECT_EQ(buttons["loadIntoViewerButton"],
            std::make_pair(std::string("&Load File into Viewer"), true));
  EXPECT_EQ(buttons["closeButton"], std::make_pair(std::string("&Close"), true));
  // Shown with the text "Disabled" and not enabled.
  EXPECT_EQ(buttons["returnToOpenButton"], std::make_pair(std::string("Disabled"), false));
  EXPECT_EQ(Viewers().size(), 1u);
  // No message box came up.
  EXPECT_TRUE(boxes_.empty());
}

TEST_P(ArchiveListKindTest, AnArchiveCutShortListsWhatCouldBeReadAndSaysItIsDamaged) {
  const std::string whole = MakeArchive(GetParam());
  std::ifstream in(whole, std::ios::binary);
  const std::string bytes{std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>()};
  // Cut inside the last member's header: the ones before it are whole.
  std::size_t end = bytes.size() * 2 / 3;
  // For LZH the cut is at two thirds of the file. For ZIP it falls 10 bytes past the signature of
  // the last local file header, inside that header.
  if (GetParam() == Kind::Zip) end = bytes.rfind(std::string("PK\x03\x04", 4)) + 10;
  const std::string cut = MakeFile(GetParam() == Kind::Zip ? "cut.zip" : "cut.lzh", bytes.substr(0, end));
  FrameWindow& frame = ViewFile(cut);
  std::vector<std::string> rows;
  std::string note;
  // Starts true, so the final EXPECT_FALSE holds only if the dialog ran and found no "damaged"
  // label.
  bool notePresentForWhole = true;
  auto ran = WhenDialogRuns([&](HexConvertDialog& dialog) {
    rows = Rows(dialog);
    // With no label the note stays empty, and the expectation below fails with the expected text
    // shown.
    if (auto* label = dialog.findChild<QLabel*>("damaged")) note = label->text().toStdString();
    Button(dialog, "closeButton").click();
  });
  frame.RunCommand(Command::ListArchive);
  ASSERT_TRUE(*ran);
  ASSERT_FALSE(rows.empty());
  EXPECT_LT(rows.size(), 3u);
  EXPECT_EQ(rows, LibraryLines(cut));
  // The number is the count of rows listed, with "member" for one and "members" otherwise.
  EXPECT_EQ(note, cut + ": the archive is damaged; only the " + std::to_string(rows.size()) +
                      (rows.size() == 1 ? " member" : " members") + " listed could be read");
  // A whole archive has no such note.
  ASSERT_TRUE(frame.OpenWindow(WindowKind::TextFile, whole));
  auto ranWhole = WhenDialogRuns([&](HexConvertDialog& dialog) {
    notePresentForWhole = dialog.findChild<QLabel*>("damaged") != nullptr;
    Button(dialog, "closeButton").click();
  });
  frame.RunCommand(Command::ListArchive);
  ASSERT_TRUE(*ranWhole);
  EXPECT_FALSE(notePresentForWhole);
}

INSTANTIATE_TEST_SUITE_P(Kinds, ArchiveListKindTest, ::testing::Values(Kind::Zip, Kind::Lzh),
                         [](const auto& p) { return p.param == Kind::Zip ? "Zip" : "Lzh"; });

// How the user picks the member.
enum class Pick { LoadButton, DoubleClick };

struct UnpackRow {
  const char* name;
  Kind kind;
  int member;  // index into FixtureMembers()
  Pick pick;
};

class UnpackTest : public ArchiveListTest, public ::testing::WithParamInterface<UnpackRow> {};

TEST_P(UnpackTest, TheChosenMemberOpensInAViewerThatDeletesItOnClosing) {
  const UnpackRow& row = GetParam();
  // The row's index selects the member whose name and first line are checked below.
  const Member& member = FixtureMembers()[static_cast<std::size_t>(row.member)];
  const std::string archive = MakeArchive(row.kind);
  FrameWindow& frame = ViewFile(archive);
  auto ran = WhenDialogRuns([&](HexConvertDialog& dialog) {
    if (row.pick == Pick::LoadButton) {
      SelectRow(dialog, row.member);
      Button(dialog, "loadIntoViewerButton").click();
    } else {
      // A double click alone unpacks, with no Load button press.
      DoubleClickRow(dialog, row.member);
    }
  });
  frame.RunCommand(Command::ListArchive);
  ASSERT_TRUE(*ran);
  // The first box's text is printed to show why the unpack failed.
  EXPECT_TRUE(boxes_.empty()) << (boxes_.empty() ? "" : boxes_[0].text);

  const std::vector<ViewWindow*> viewers = Viewers();
  ASSERT_EQ(viewers.size(), 2u);
  // The second viewer is the one the unpack opened.
  ViewWindow& unpacked = *viewers[1];
  const fs::path expected = unpacked.FileName();
  EXPECT_TRUE(unpacked.IsUnpackedTemp());
  // The unpacked file takes only the member's file name, even for the nested "docs/sub/notes.txt".
  ExpectUnpackedCopy(expected.string(), fs::path(member.name).filename().string());
  EXPECT_EQ(unpacked.windowTitle().toStdString(), "Unpacked: " + expected.string());
  ASSERT_TRUE(fs::exists(expected));
  // The viewer's first line plus CRLF must equal the member's bytes up to and including its first
  // CRLF.
  EXPECT_EQ(unpacked.List().GetLineText(lorvane::LineNumber{0}) + "\r\n", member.bytes.substr(0, member.bytes.find("\r\n") + 2));

  // Closes the active window, which is the unpacked viewer.
  frame.RunCommand(Command::CloseWindow);
  // Lets the pending close and delete run before the checks.
  QApplication::processEvents();
  EXPECT_EQ(Viewers().size(), 1u);
  EXPECT_FALSE(fs::exists(expected));
  EXPECT_TRUE(TemporaryEntries().empty());  // the private directory went with the file
  // Only the unpacked copy is deleted; the archive stays.
  EXPECT_TRUE(fs::exists(archive));
}

INSTANTIATE_TEST_SUITE_P(
    Rows, UnpackTest,
    ::testing::Values(UnpackRow{"ZipLongNameByLoad", Kind::Zip, 1, Pick::LoadButton},
                      UnpackRow{"ZipNestedMemberByDoubleClick", Kind::Zip, 2, Pick::DoubleClick},
                      UnpackRow{"LzhLongNameByDoubleClick", Kind::Lzh, 1, Pick::DoubleClick},
                      UnpackRow{"LzhNestedMemberByLoad", Kind::Lzh, 2, Pick::LoadButton}),
    [](const auto& p) { return std::string(p.param.name); });

TEST_F(ArchiveListTest, LoadWithNoLineSelectedLeavesTheDialogOpen) {
  FrameWindow& frame = ViewFile(MakeArchive(Kind::Zip));
  bool stillOpen = false;
  auto ran = WhenDialogRuns([&](HexConvertDialog& dialog) {
    // With the selection cleared, the Load press below has no member to unpack.
    List(dialog).clearSelection();
    Button(dialog, "loadIntoViewerButton").click();
    QApplication::processEvents();
    stillOpen = dialog.isVisible();
    Button(dialog, "closeButton").click();
  });
  frame.RunCommand(Command::ListArchive);
  ASSERT_TRUE(*ran);
  EXPECT_TRUE(stillOpen);
  EXPECT_TRUE(boxes_.empty());
  EXPECT_EQ(Viewers().size(), 1u);
}

TEST_F(ArchiveListTest, ListContentsOfAFileThatIsNoArchiveSaysSo) {
  FrameWindow& frame = ViewFile(MakeFile("plain.txt", "just text\r\n"));
  // The dialog should never appear; rejecting it only ends the test if it does.
  auto ran = WhenDialogRuns([](HexConvertDialog& dialog) { dialog.reject(); });
  frame.RunCommand(Command::ListArchive);
  // The error box comes before any dialog.
  EXPECT_FALSE(*ran);
  ASSERT_EQ(boxes_.size(), 1u);
  EXPECT_EQ(boxes_[0].text, "File is not in a valid compression format");
  EXPECT_EQ(boxes_[0].caption, "Lorvane Error");
}

TEST_F(ArchiveListTest, ListContentsWithoutTheLibraryShowsTheNotLoadedMessage) {
  FrameWindow& frame = ViewFile(MakeArchive(Kind::Zip));
  // Unloads the optional libraries, so the command finds no archive library.
  services_->Libraries().Release();
  auto ran = WhenDialogRuns([](HexConvertDialog& dialog) { dialog.reject(); });
  frame.RunCommand(Command::ListArchive);
  EXPECT_FALSE(*ran);
  ASSERT_EQ(boxes_.size(), 1u);
  // The text is checked exactly as shown.
  EXPECT_EQ(boxes_[0].text, "Libraray LORVAZIP.DLL is not loaded, can not unpack compressed files.");
  EXPECT_EQ(boxes_[0].caption, "Lorvane Error");
  EXPECT_EQ(boxes_[0].icon, platform::BoxIcon::Stop);
  EXPECT_EQ(boxes_[0].beep, platform::Beep::Yes);
}

TEST_F(ArchiveListTest, ALibraryLackingSomeEntryPointsCountsAsNotLoaded) {
  const std::string archive = MakeArchive(Kind::Zip);
  FrameWindow& frame = ViewFile(archive);
  services_->Libraries().Release();
  // A library built with only some of the archive entry points.
  const fs::path partial = fs::path(LORVANE_BIN_DIR) / "libarchive_ui_partial_lorvazip.so";
  services_->Libraries().BindFile(OptionalLibrary::Archive, partial.string());
  ASSERT_TRUE(services_->Libraries().IsLoaded(OptionalLibrary::Archive));
  ASSERT_EQ(services_->Libraries().PathOf(OptionalLibrary::Archive), partial.string());
  // The library counts as loaded, but LoadedArchive still returns nullptr for it.
  EXPECT_EQ(LoadedArchive(services_->Libraries()), nullptr);

  frame.RunCommand(Command::ListArchive);
  ASSERT_EQ(boxes_.size(), 1u);
  EXPECT_EQ(boxes_[0].text, "Libraray LORVAZIP.DLL is not loaded, can not unpack compressed files.");
  // Checking an archive on open also treats the partial library as absent.
  EXPECT_FALSE(CheckArchiveOnOpen(frame, archive));
  // Released so that the partial binding does not carry into the next test.
  services_->Libraries().Release();
}

TEST_F(ArchiveListTest, ALibraryPlantedInTheWorkingDirectoryIsNotLoaded) {
  services_->Libraries().Release();
  // The test stands in its own directory; a stand-in library lies there under the real name.
  fs::current_path(dir_);
  // A partial library goes into the working directory under the real library's file name.
  fs::copy_file(fs::path(LORVANE_BIN_DIR) / "libarchive_ui_partial_lorvazip.so", dir_ / "liblorvazip.so");
  services_->Libraries().Bind({.viewBmpPcx = false, .viewGif = false, .viewZip = true}, Edition::Full);
  ASSERT_TRUE(services_->Libraries().IsLoaded(OptionalLibrary::Archive));
  // Binding still takes the file from LORVANE_BIN_DIR, and the non-null LoadedArchive shows it is
  // the full library.
  EXPECT_EQ(services_->Libraries().PathOf(OptionalLibrary::Archive),
            (fs::path(LORVANE_BIN_DIR) / "liblorvazip.so").string());
  EXPECT_NE(LoadedArchive(services_->Libraries()), nullptr);
  services_->Libraries().Release();
  // Not even when the program's own folder has none: the settings folder and the system
  // path come next, never the working directory.
  fs::copy_file(dir_ / "liblorvazip.so", dir_ / "libplanted.so");
  // Not found, although the working directory holds it.
  EXPECT_FALSE(platform::Library::Load("PLANTED.DLL").IsLoaded());
  fs::copy_file(dir_ / "liblorvazip.so", windows_ / "libplanted.so");
  const platform::Library fromSettings = platform::Library::Load("PLANTED.DLL");
  // A copy in windows_ is found, and its path is reported.
  ASSERT_TRUE(fromSettings.IsLoaded());
  EXPECT_EQ(fromSettings.Path(), (windows_ / "libplanted.so").string());
}

}  // namespace
}  // namespace lorvane::testing
