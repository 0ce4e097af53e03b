// The archive check on opening a file: archives offered in the list dialog, MS-Compress
// files expanded into the temporary directory, and nothing of it without the library.
#include "archive_ui_fixture.h"

#include "program_libraries.h"
#include "viewer/lg_list_box.h"
#include "viewer/view_window.h"
#include "pick_file.h"

#include <QFileDialog>

namespace lorvane::testing {
namespace {

// The two archive formats every parameterised test runs against; the name generator at 116 turns
// them into the suffixes "Zip" and "Lzh".
enum class Kind { Zip, Lzh };

// A function-local static, built once and shared by every test: the archive is made from it, and
// expected names are read back from it. Index 1 is the member whose name contains spaces.
const std::vector<Member>& OpenMembers() {
  static const std::vector<Member> members = {
      {"first.txt", "first member\r\n"},
      {"a member with a long name.txt", "long name member\r\n"},
  };
  return members;
}

class ArchiveOpenTest : public ArchiveUiTest, public ::testing::WithParamInterface<Kind> {
 protected:
  std::string MakeArchive() {
    // Both builders write into the fixture directory and return the archive's full path.
    return GetParam() == Kind::Zip ? MakeZip("open.zip", OpenMembers()) : MakeLzh("open.lzh", OpenMembers());
  }
};

// Opening an archive brings up the list dialog. The action records its rows and the text and
// enabled state of three buttons, then clicks the one labelled Continue. The archive itself must
// then be open, not an unpacked copy.
TEST_P(ArchiveOpenTest, ContinueOpensTheArchiveItselfAsAnOrdinaryFile) {
  const std::string archive = MakeArchive();
  std::vector<std::string> rows;
  std::map<std::string, std::pair<std::string, bool>> buttons;
  // The hook has to be armed before Start, because the dialog is expected to run during Start; the
  // returned flag tells whether it ever appeared.
  auto ran = WhenDialogRuns([&](HexConvertDialog& dialog) {
    rows = Rows(dialog);
    for (const char* name : {"loadIntoViewerButton", "closeButton", "returnToOpenButton"}) {
      buttons[name] = {Button(dialog, name).text().toStdString(), Button(dialog, name).isEnabled()};
    }
    Button(dialog, "closeButton").click();
  });
  MakeFrame().Start(QStringList{QString::fromStdString(archive)});
  ASSERT_TRUE(*ran);
  // Compares the dialog with what the library lists directly, so the row format is not fixed here.
  EXPECT_EQ(rows, LibraryLines(archive));
  EXPECT_EQ(buttons["loadIntoViewerButton"],
            std::make_pair(std::string("&Load File into Viewer"), true));
  EXPECT_EQ(buttons["closeButton"], std::make_pair(std::string("&Continue"), true));
  EXPECT_EQ(buttons["returnToOpenButton"],
            std::make_pair(std::string("&Return To Open File"), true));
  const std::vector<ViewWindow*> viewers = Viewers();
  ASSERT_EQ(viewers.size(), 1u);
  EXPECT_EQ(viewers[0]->FileName(), archive);
  EXPECT_FALSE(viewers[0]->IsUnpackedTemp());
}

// Row 1 is the member with spaces in its name. Loading it must open exactly one viewer, on an
// unpacked copy bearing that member's name, with no message box on the way.
TEST_P(ArchiveOpenTest, LoadingAMemberOpensOnlyThatMember) {
  const std::string archive = MakeArchive();
  auto ran = WhenDialogRuns([&](HexConvertDialog& dialog) {
    SelectRow(dialog, 1);
    Button(dialog, "loadIntoViewerButton").click();
  });
  MakeFrame().Start(QStringList{QString::fromStdString(archive)});
  ASSERT_TRUE(*ran);
  // The ternary keeps the failure message from indexing an empty vector.
  EXPECT_TRUE(boxes_.empty()) << (boxes_.empty() ? "" : boxes_[0].text);
  const std::vector<ViewWindow*> viewers = Viewers();
  ASSERT_EQ(viewers.size(), 1u);
  EXPECT_TRUE(viewers[0]->IsUnpackedTemp());
  ExpectUnpackedCopy(viewers[0]->FileName(), OpenMembers()[1].name);
  EXPECT_EQ(viewers[0]->List().GetLineText(lorvane::LineNumber{0}), "long name member");
}

// Here the list dialog is reached through the Open File command: one hook picks the archive in the
// file dialog, a second double-clicks row 0, first.txt.
TEST_P(ArchiveOpenTest, OpenFileCommandOffersAChosenArchiveAndShowsTheUnpackedMember) {
  const std::string archive = MakeArchive();
  FrameWindow& frame = MakeFrame();
  auto chosen = WhenModalRuns<QFileDialog>([&](QFileDialog& dialog) {
    testing_support::PickFile(dialog, archive);
  });
  // Both hooks are armed before RunCommand; the file dialog runs first, then the list dialog.
  auto listed = WhenDialogRuns([&](HexConvertDialog& dialog) { DoubleClickRow(dialog, 0); });
  frame.RunCommand(Command::OpenFile);
  ASSERT_TRUE(*chosen);
  ASSERT_TRUE(*listed);
  const std::vector<ViewWindow*> viewers = Viewers();
  ASSERT_EQ(viewers.size(), 1u);
  ExpectUnpackedCopy(viewers[0]->FileName(), "first.txt");
  EXPECT_EQ(viewers[0]->List().GetLineText(lorvane::LineNumber{0}), "first member");
}

TEST_P(ArchiveOpenTest, ReturnToOpenFileRunsTheOpenFileCommandAndThenTheArchiveOpens) {
  const std::string archive = MakeArchive();
  // Rejecting the file dialog cancels that second open, which leaves the archive to open as
  // itself.
  auto openDialog = WhenModalRuns<QFileDialog>([](QFileDialog& dialog) { dialog.reject(); });
  auto ran = WhenDialogRuns(
      [&](HexConvertDialog& dialog) { Button(dialog, "returnToOpenButton").click(); });
  MakeFrame().Start(QStringList{QString::fromStdString(archive)});
  ASSERT_TRUE(*ran);
  EXPECT_TRUE(*openDialog);
  // The dialog ends with no member named, so the archive is opened as it is.
  const std::vector<ViewWindow*> viewers = Viewers();
  ASSERT_EQ(viewers.size(), 1u);
  EXPECT_EQ(viewers[0]->FileName(), archive);
}

// With the library released, no list dialog may appear. The action still rejects the dialog, so an
// unexpected one cannot keep the test waiting.
TEST_P(ArchiveOpenTest, WithoutTheLibraryTheArchiveOpensAsAnOrdinaryFile) {
  const std::string archive = MakeArchive();
  // Released before the frame exists, so the frame sees no archive library at all.
  services_->Libraries().Release();
  auto ran = WhenDialogRuns([](HexConvertDialog& dialog) { dialog.reject(); });
  MakeFrame().Start(QStringList{QString::fromStdString(archive)});
  EXPECT_FALSE(*ran);
  EXPECT_TRUE(boxes_.empty());
  const std::vector<ViewWindow*> viewers = Viewers();
  ASSERT_EQ(viewers.size(), 1u);
  EXPECT_EQ(viewers[0]->FileName(), archive);
}

INSTANTIATE_TEST_SUITE_P(Kinds, ArchiveOpenTest, ::testing::Values(Kind::Zip, Kind::Lzh),
                         [](const auto& p) { return p.param == Kind::Zip ? "Zip" : "Lzh"; });

class MsCompressOpenTest : public ArchiveUiTest {};

// Compared exactly with the recorded box text, including the "\r\n" between its two sentences.
constexpr char kMsCompressQuestion[] =
    "This file was compressed with MS Compress\r\nDo you want to decompress it before loading?";

// Answering Yes must expand the file into its own directory under temp_ and open that copy.
// Closing the window must then remove the copy and its directory but keep the compressed original.
TEST_F(MsCompressOpenTest, YesExpandsTheFileIntoTheTemporaryDirectoryAndOpensTheCopy) {
  const std::string compressed = MakeSzdd("notes.txt", "expanded text line\r\nand another\r\n");
  // The recorder answers boxes from this queue in order, so it is filled before Start, where the
  // question is asked.
  answers_ = {platform::BoxAnswer::Yes};
  MakeFrame().Start(QStringList{QString::fromStdString(compressed)});
  ASSERT_EQ(boxes_.size(), 1u);
  EXPECT_EQ(boxes_[0].text, kMsCompressQuestion);
  EXPECT_EQ(boxes_[0].caption, "Lorvane Error");
  EXPECT_EQ(boxes_[0].buttons, platform::BoxButtons::YesNo);
  EXPECT_EQ(boxes_[0].icon, platform::BoxIcon::Stop);

  const std::vector<ViewWindow*> viewers = Viewers();
  ASSERT_EQ(viewers.size(), 1u);
  const fs::path expanded = viewers[0]->FileName();
  EXPECT_TRUE(viewers[0]->IsUnpackedTemp());
  // The copy keeps the compressed file's name, e.g. "notes.txt_", not the name before compression.
  ExpectUnpackedCopy(expanded.string(), "notes.txt_");
  EXPECT_EQ(viewers[0]->List().GetLineText(lorvane::LineNumber{0}), "expanded text line");
  EXPECT_EQ(viewers[0]->List().GetLineText(lorvane::LineNumber{1}), "and another");

  frame_->RunCommand(Command::CloseWindow);
  // Lets the close finish its queued events before the file system is checked.
  QApplication::processEvents();
  EXPECT_FALSE(fs::exists(expanded));
  EXPECT_TRUE(TemporaryEntries().empty());
  EXPECT_TRUE(fs::exists(compressed));
}

// Answering No opens the compressed file itself, and the empty temporary directory shows that
// nothing was expanded.
TEST_F(MsCompressOpenTest, NoOpensTheCompressedFileItself) {
  const std::string compressed = MakeSzdd("notes.txt", "expanded text line\r\n");
  answers_ = {platform::BoxAnswer::No};
  MakeFrame().Start(QStringList{QString::fromStdString(compressed)});
  ASSERT_EQ(boxes_.size(), 1u);
  EXPECT_EQ(boxes_[0].text, kMsCompressQuestion);
  const std::vector<ViewWindow*> viewers = Viewers();
  ASSERT_EQ(viewers.size(), 1u);
  EXPECT_FALSE(viewers[0]->IsUnpackedTemp());
  EXPECT_EQ(viewers[0]->FileName(), compressed);
  EXPECT_TRUE(TemporaryEntries().empty());
}

}  // namespace
}  // namespace lorvane::testing
