/*
 * Tests the Display Image command and image windows in the frame. Most tests make a picture file
 * with MakePicture, build the frame, open the file in a text viewer and run the command. They then
 * read the recorded message boxes, the open window count, the active ImageWindow and the
 * wait-cursor counters. Library availability is set by Bind and settings are written before
 * MakeFrame, so the frame is built on them.
 */
#include "image_fixture.h"

#include "frame/display_image.h"
#include "frame/image_window.h"
#include "platform/profile.h"
#include "viewer/view_window.h"

#include <QApplication>
#include <QMdiArea>
#include <QMdiSubWindow>
#include <QPointer>

namespace lorvane::testing {
namespace {

namespace fs = std::filesystem;

// Null when no subwindow is active or the active one is not an ImageWindow, such as a text viewer.
ImageWindow* ActiveImageWindow(FrameWindow& frame) {
  return qobject_cast<ImageWindow*>(frame.MdiArea().currentSubWindow());
}

// One picture format: the file name and options passed to MakePicture, and the window kind the
// command should open for it.
struct DisplayRow {
  const char* name;
  const char* file;
  std::vector<std::string> options;
  WindowKind kind;
};

// Lets gtest print a row by its name alone in failure messages.
void PrintTo(const DisplayRow& row, std::ostream* out) { *out << row.name; }

class DisplayRows : public ImageTest, public ::testing::WithParamInterface<DisplayRow> {};

TEST_P(DisplayRows, DisplayImageOpensThePictureOfTheActiveViewerUnderTheWaitCursor) {
  const DisplayRow& row = GetParam();
  const fs::path file = MakePicture(row.file, 64, 48, row.options);
  FrameWindow& frame = MakeFrame();
  ASSERT_TRUE(frame.OpenWindow(WindowKind::TextFile, file.string()));
  ASSERT_TRUE(frame.CommandAction(Command::DisplayImage)->isEnabled());
  waitBegins_ = waitEnds_ = 0;  // loading the viewer waited too

  frame.RunCommand(Command::DisplayImage);
  EXPECT_TRUE(boxes_.empty());
  // The text viewer stays open beside the new image window, so two windows.
  EXPECT_EQ(frame.OpenWindowCount(), 2);
  ImageWindow* image = ActiveImageWindow(frame);
  ASSERT_NE(image, nullptr);
  EXPECT_EQ(image->Kind(), row.kind);
  EXPECT_EQ(image->FileName(), file.string());
  EXPECT_EQ(image->Picture().height(), 48);
  // One begin and one end after the reset means the load ran under exactly one wait-cursor span.
  EXPECT_EQ(waitBegins_, 1);
  EXPECT_EQ(waitEnds_, 1);
}

// Each case is named after its row, e.g. DisplayImage/DisplayRows.DisplayImageOpens.../Bmp.
INSTANTIATE_TEST_SUITE_P(
    DisplayImage, DisplayRows,
    ::testing::Values(
        DisplayRow{"Bmp", "BMP3:picture.bmp", {"-type", "TrueColor"}, WindowKind::BmpPcxImage},
        DisplayRow{"Pcx", "picture.pcx", {"-colors", "100", "-type", "Palette"}, WindowKind::BmpPcxImage},
        DisplayRow{"Gif", "picture.gif", {"-colors", "100"}, WindowKind::GifImage}),
    [](const auto& p) { return std::string(p.param.name); });

TEST_F(ImageTest, DisplayImageTakesTheActiveViewerNotTheNewestOne) {
  const fs::path gif = MakePicture("first.gif", 30, 20, {"-colors", "32"});
  const fs::path text = WriteBytes("notes.txt", Bytes{'t', 'e', 'x', 't', '\r', '\n'});
  FrameWindow& frame = MakeFrame();
  ASSERT_TRUE(frame.OpenWindow(WindowKind::TextFile, gif.string()));
  ASSERT_TRUE(frame.OpenWindow(WindowKind::TextFile, text.string()));
  // Activating the first window (the GIF viewer) after the text viewer was opened last shows that
  // the command follows the active viewer.
  frame.MdiArea().setActiveSubWindow(frame.OpenWindows().first());

  frame.RunCommand(Command::DisplayImage);
  EXPECT_TRUE(boxes_.empty());
  ImageWindow* image = ActiveImageWindow(frame);
  ASSERT_NE(image, nullptr);
  EXPECT_EQ(image->FileName(), gif.string());
  // Both viewers remain, plus the image window: three.
  EXPECT_EQ(frame.OpenWindowCount(), 3);
}

// A library setup and the error box text it must produce for a picture of one format.
struct NotLoadedRow {
  const char* name;
  const char* file;
  std::vector<std::string> options;
  bool imageLibrary;
  bool gifLibrary;
  const char* message;
};

void PrintTo(const NotLoadedRow& row, std::ostream* out) { *out << row.name; }

class NotLoadedRows : public ImageTest, public ::testing::WithParamInterface<NotLoadedRow> {};

TEST_P(NotLoadedRows, DisplayImageWithoutTheLibrarySaysWhichIsMissingAndOpensNothing) {
  const NotLoadedRow& row = GetParam();
  const fs::path file = MakePicture(row.file, 20, 10, row.options);
  // As the rows show, the first flag is the BMP/PCX library and the second the GIF library; both
  // are set before MakeFrame builds the frame.
  Bind(row.imageLibrary, row.gifLibrary);
  FrameWindow& frame = MakeFrame();
  ASSERT_TRUE(frame.OpenWindow(WindowKind::TextFile, file.string()));
  waitBegins_ = waitEnds_ = 0;

  frame.RunCommand(Command::DisplayImage);
  ASSERT_EQ(boxes_.size(), 1u);
  EXPECT_EQ(boxes_[0].text, row.message);
  EXPECT_EQ(boxes_[0].caption, "Lorvane Error");
  EXPECT_EQ(boxes_[0].icon, platform::BoxIcon::Stop);
  // Only the text viewer is open; no image window was made.
  EXPECT_EQ(frame.OpenWindowCount(), 1);
  EXPECT_EQ(ActiveImageWindow(frame), nullptr);
}

// The BMP and PCX rows give the same message, as both formats need the same library.
INSTANTIATE_TEST_SUITE_P(
    DisplayImage, NotLoadedRows,
    ::testing::Values(
        NotLoadedRow{"GifWithOnlyTheBmpPcxLibrary", "picture.gif", {"-colors", "16"}, true, false,
                     "Library LORVAGIF.DLL is not loaded, can not view GIF images."},
        NotLoadedRow{"BmpWithOnlyTheGifLibrary", "BMP3:picture.bmp", {"-type", "TrueColor"}, false, true,
                     "Library LORVAIMG.DLL is not loaded, can not view BMP or PCX images."},
        NotLoadedRow{"PcxWithNeitherLibrary", "picture.pcx", {"-colors", "16", "-type", "Palette"}, false,
                     false, "Library LORVAIMG.DLL is not loaded, can not view BMP or PCX images."}),
    [](const auto& p) { return std::string(p.param.name); });

TEST_F(ImageTest, OpenWindowOfAnImageKindWithoutItsLibrarySaysSoToo) {
  const fs::path file = MakePicture("picture.gif", 20, 10, {"-colors", "16"});
  Bind(true, false);
  FrameWindow& frame = MakeFrame();
  // Opening the image kind directly, with no viewer, fails with the same message as the command.
  EXPECT_FALSE(frame.OpenWindow(WindowKind::GifImage, file.string()));
  ASSERT_EQ(boxes_.size(), 1u);
  EXPECT_EQ(boxes_[0].text, "Library LORVAGIF.DLL is not loaded, can not view GIF images.");
  EXPECT_EQ(frame.OpenWindowCount(), 0);
  // The counters are not reset here, so this checks only that every wait begun was ended.
  EXPECT_EQ(waitBegins_, waitEnds_);
}

TEST_F(ImageTest, DisplayImageOnAViewerOfAnotherKindOfFileSaysItIsNoImage) {
  const fs::path text = WriteBytes("notes.txt", Bytes{'n', 'o', 't', 'e', 's', '\r', '\n'});
  FrameWindow& frame = MakeFrame();
  ASSERT_TRUE(frame.OpenWindow(WindowKind::TextFile, text.string()));
  frame.RunCommand(Command::DisplayImage);
  ASSERT_EQ(boxes_.size(), 1u);
  // A text file is not taken as an image, so the command reports it instead of opening a window.
  EXPECT_EQ(boxes_[0].text, "File in active window is not an Image file");
  EXPECT_EQ(boxes_[0].caption, "Lorvane Error");
  EXPECT_EQ(frame.OpenWindowCount(), 1);
}

TEST_F(ImageTest, DisplayImageWithNoViewerActiveDoesNothing) {
  const fs::path gif = MakePicture("picture.gif", 20, 10, {"-colors", "16"});
  FrameWindow& frame = MakeFrame();
  // With nothing open the command shows no box and opens nothing.
  frame.RunCommand(Command::DisplayImage);
  EXPECT_EQ(frame.OpenWindowCount(), 0);

  // An image window is no viewer: it does not answer the question.
  ASSERT_TRUE(frame.OpenWindow(WindowKind::GifImage, gif.string()));
  // Running it with only the image window active leaves the count at one.
  frame.RunCommand(Command::DisplayImage);
  EXPECT_EQ(frame.OpenWindowCount(), 1);
  EXPECT_TRUE(boxes_.empty());
  // The command stands greyed while no viewer is active.
  EXPECT_FALSE(frame.CommandAction(Command::DisplayImage)->isEnabled());
}

TEST_F(ImageTest, FirstWindowTheFrameOpensIsMaximisedEvenWhenItIsAnImageWindow) {
  const fs::path gif = MakePicture("picture.gif", 20, 10, {"-colors", "16"});
  FrameWindow& frame = MakeFrame();
  ASSERT_TRUE(frame.OpenWindow(WindowKind::GifImage, gif.string()));
  ASSERT_NE(ActiveImageWindow(frame), nullptr);
  EXPECT_TRUE(ActiveImageWindow(frame)->isMaximized());
}

TEST_F(ImageTest, ImageWindowCountsAmongTheOpenWindowsAndTakesOnlyTheCloseCommand) {
  const fs::path gif = MakePicture("picture.gif", 40, 30, {"-colors", "16"});
  FrameWindow& frame = MakeFrame();
  // The GIF is opened as a text file first so that the command, not OpenWindow, makes the image
  // window.
  ASSERT_TRUE(frame.OpenWindow(WindowKind::TextFile, gif.string()));
  frame.RunCommand(Command::DisplayImage);
  ASSERT_EQ(frame.OpenWindowCount(), 2);
  QPointer<ImageWindow> image = ActiveImageWindow(frame);
  ASSERT_FALSE(image.isNull());

  // The viewer commands stand greyed while the image window is active, and do nothing.
  for (Command command :
       {Command::Search, Command::Repeat, Command::CopyToClipboard, Command::SelectAll,
        Command::ShowInformation, Command::GotoLine, Command::KeyDown, Command::SaveContents,
        Command::DisplayImage, Command::ListArchive, Command::Print, Command::Execute}) {
    // Each command is run although greyed, to show running it has no effect; the count and active
    // window are checked after the loop.
    frame.RunCommand(command);
    // CommandNumber labels a failure with the command that stayed enabled.
    EXPECT_FALSE(frame.CommandAction(command)->isEnabled()) << CommandNumber(command);
  }
  EXPECT_EQ(frame.OpenWindowCount(), 2);
  ASSERT_EQ(ActiveImageWindow(frame), image.data());

  ASSERT_TRUE(frame.CommandAction(Command::CloseWindow)->isEnabled());
  frame.RunCommand(Command::CloseWindow);
  EXPECT_EQ(frame.OpenWindowCount(), 1);
  // Flushing posted deferred deletes lets the QPointer check see the window destroyed, in case
  // closing only scheduled its deletion.
  QApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
  EXPECT_TRUE(image.isNull());
  EXPECT_TRUE(boxes_.empty());
}

TEST_F(ImageTest, PictureTheLibraryCannotMakeOpensNoWindowThroughDisplayImage) {
  // Taken as a BMP (result 1), but without its colour table no picture comes of it.
  const fs::path file = MakePicture("BMP3:cut.bmp", 30, 20, {"-colors", "50", "-type", "Palette"});
  // 54 bytes keep a BMP's 14-byte file header and 40-byte info header and drop the colour table
  // and pixels that follow.
  fs::resize_file(file, 54);
  FrameWindow& frame = MakeFrame();
  ASSERT_TRUE(frame.OpenWindow(WindowKind::TextFile, file.string()));
  waitBegins_ = waitEnds_ = 0;

  frame.RunCommand(Command::DisplayImage);
  ASSERT_EQ(boxes_.size(), 1u);
  EXPECT_EQ(boxes_[0].text, "Unable to load an image for the selected file");
  EXPECT_EQ(frame.OpenWindowCount(), 1);
  EXPECT_EQ(ActiveImageWindow(frame), nullptr);
  // A failed load still begins and ends the wait cursor once each.
  EXPECT_EQ(waitBegins_, 1);
  EXPECT_EQ(waitEnds_, 1);
}

TEST_F(ImageTest, RecyclingTheViewerOfThePictureStillOpensThePicture) {
  // Written before MakeFrame so the frame is built with one view allowed and recycling on.
  ASSERT_TRUE(platform::WriteProfileString("QUENTARO.INI", "Lorvane", "MaxViews", "1"));
  ASSERT_TRUE(platform::WriteProfileString("QUENTARO.INI", "Lorvane", "Recycle", "True"));
  const fs::path gif = MakePicture("picture.gif", 40, 30, {"-colors", "16"});
  FrameWindow& frame = MakeFrame();
  ASSERT_TRUE(frame.OpenWindow(WindowKind::TextFile, gif.string()));

  frame.RunCommand(Command::DisplayImage);
  EXPECT_TRUE(boxes_.empty());
  // The count stays at one: the image window replaces the recycled viewer instead of opening
  // beside it.
  EXPECT_EQ(frame.OpenWindowCount(), 1);
  ImageWindow* image = ActiveImageWindow(frame);
  ASSERT_NE(image, nullptr);
  EXPECT_EQ(image->FileName(), gif.string());
}

}  // namespace
}  // namespace lorvane::testing
