// Files the user opens by name that are pictures a loaded library reads go straight to an
// image window, which zooms, fits and hands the same file to a viewer as text.

#include "image_fixture.h"

#include "frame/image_window.h"
#include "platform/profile.h"
#include "viewer/view_window.h"

#include <QAction>
#include <QApplication>
#include <QMdiArea>
#include <QMdiSubWindow>
#include <QPointer>
#include <QScrollBar>
#include <QTest>

#include <functional>

namespace lorvane::testing {
namespace {

namespace fs = std::filesystem;

// Yields null when no subwindow is active or when the active one is not an ImageWindow, such as a
// text viewer; the tests use that null to tell which kind of window an open produced.
ImageWindow* ActiveImageWindow(FrameWindow& frame) {
  return qobject_cast<ImageWindow*>(frame.MdiArea().currentSubWindow());
}

// One case of the parameterised open test: the libraries to bind, how the file is made and opened,
// and which window should result. kind is compared only when an image window was actually found.
struct OpenRow {
  const char* name;
  // Passed as Bind's first and second arguments. By the rows' outcomes, BMP and PCX files open as
  // pictures only with imageLibrary set, and GIF files only with gifLibrary set.
  bool imageLibrary;
  bool gifLibrary;
  std::function<fs::path(ImageTest&)> makeFile;
  std::function<void(FrameWindow&, const fs::path&)> open;
  bool opensPicture;  // otherwise a viewer
  WindowKind kind;    // of the image window
};

// gtest calls PrintTo to show a parameter in failure output; printing only the name keeps the
// std::function members out of it.
void PrintTo(const OpenRow& row, std::ostream* out) { *out << row.name; }

// Hands the path to Start as the only command-line argument.
void FromCommandLine(FrameWindow& frame, const fs::path& file) {
  frame.Start({QString::fromStdString(file.string())});
}
// A failed ASSERT_TRUE here returns only from this helper, so the calling test goes on to its own
// checks and fails there.
void ThroughOpenFileWindow(FrameWindow& frame, const fs::path& file) {
  ASSERT_TRUE(frame.OpenFileWindow(file.string()));
}

// Every picture is 64 x 48, the size the test checks on the loaded image; the name prefix and
// option pairs go to MakePicture as given.
fs::path Bmp(ImageTest& test) { return test.MakePicture("BMP3:picture.bmp", 64, 48, {"-type", "TrueColor"}); }
fs::path Gif(ImageTest& test) { return test.MakePicture("picture.gif", 64, 48, {"-colors", "64"}); }
fs::path Pcx(ImageTest& test) {
  return test.MakePicture("picture.pcx", 64, 48, {"-colors", "64", "-type", "Palette"});
}

class OpenRows : public ImageTest, public ::testing::WithParamInterface<OpenRow> {};

// Bind runs before the file is made and before MakeFrame, so the frame is built with the row's
// libraries already bound.
TEST_P(OpenRows, FileOpenedByNameLandsInAnImageWindowOnlyWhenALoadedLibraryShowsIt) {
  const OpenRow& row = GetParam();
  Bind(row.imageLibrary, row.gifLibrary);
  const fs::path file = row.makeFile(*this);
  FrameWindow& frame = MakeFrame();
  row.open(frame, file);
  // Lets work queued by the open run before anything is checked.
  QApplication::processEvents();

  // No message box may appear, not even in the rows where the library fails. The streamed text is
  // evaluated only on failure, which is exactly when boxes_ has a front element.
  EXPECT_TRUE(boxes_.empty()) << boxes_.front().text;
  // Exactly one window of either kind: a file that fails as a picture must not leave an empty
  // image window beside its viewer.
  ASSERT_EQ(frame.OpenWindowCount(), 1);
  ImageWindow* image = ActiveImageWindow(frame);
  // The image window and the viewer exclude each other; each row expects exactly one of them.
  EXPECT_EQ(image != nullptr, row.opensPicture);
  EXPECT_EQ(frame.ActiveViewer() != nullptr, !row.opensPicture);
  if (image != nullptr) {
    EXPECT_EQ(image->Kind(), row.kind);
    EXPECT_EQ(image->FileName(), file.string());
    EXPECT_EQ(image->Picture().size(), QSize(64, 48));
  } else {
    ASSERT_NE(frame.ActiveViewer(), nullptr);
    EXPECT_TRUE(frame.ActiveViewer()->Loaded());
  }
}

// The last lambda turns each row's name into its test name.
INSTANTIATE_TEST_SUITE_P(
    OpenPicture, OpenRows,
    ::testing::Values(
        OpenRow{"BmpNamedOnTheCommandLine", true, true, Bmp, FromCommandLine, true, WindowKind::BmpPcxImage},
        OpenRow{"GifNamedOnTheCommandLine", true, true, Gif, FromCommandLine, true, WindowKind::GifImage},
        OpenRow{"PcxOpenedByName", true, false, Pcx, ThroughOpenFileWindow, true, WindowKind::BmpPcxImage},
        OpenRow{"GifOpenedByName", false, true, Gif, ThroughOpenFileWindow, true, WindowKind::GifImage},
        OpenRow{"BmpWithoutItsLibraryOpensAsText", false, true, Bmp, FromCommandLine, false,
                WindowKind::TextFile},
        OpenRow{"GifWithoutItsLibraryOpensAsText", true, false, Gif, ThroughOpenFileWindow, false,
                WindowKind::TextFile},
        OpenRow{"BmpTheLibraryFailsOnOpensAsTextWithoutABox", true, true,
                [](ImageTest& test) {
                  // Taken as a BMP, but without its colour table no picture comes of it.
                  const fs::path file = test.MakePicture("BMP3:cut.bmp", 30, 20,
                                                         {"-colors", "50", "-type", "Palette"});
                  // Keeps only the first 54 bytes of the generated file, so it still begins as a
                  // BMP but the rest of the file is gone.
                  fs::resize_file(file, 54);
                  return file;
                },
                ThroughOpenFileWindow, false, WindowKind::TextFile},
        OpenRow{"PcxKindTheLibraryRefusesOpensAsTextWithoutABox", true, true,
                [](ImageTest& test) {
                  // Two colour planes of one bit: a kind the library says it cannot show.
                  return test.WriteBytes("planes.pcx", [] {
                    // 128 zero bytes, with only the offsets set below filled in.
                    Bytes header(128, 0);
                    header[0] = 0x0A, header[1] = 5, header[2] = 1, header[3] = 1;
                    header[8] = 7, header[10] = 7;  // 8 x 8
                    header[65] = 2, header[66] = 2;  // planes, bytes per line
                    Bytes bytes = header;
                    // Appends 8 * 2 * 2 = 32 bytes of 0x55: rows times planes times bytes per
                    // line, as given in the comments above.
                    bytes.insert(bytes.end(), 8 * 2 * 2, 0x55);
                    return bytes;
                  }());
                },
                ThroughOpenFileWindow, false, WindowKind::TextFile},
        OpenRow{"TextFileOpensInAViewer", true, true,
                [](ImageTest& test) { return test.WriteBytes("notes.txt", {'B', 'l', 'u', 'e', '\n'}); },
                FromCommandLine, false, WindowKind::TextFile}),
    [](const auto& p) { return std::string(p.param.name); });

// Each zoom key moves one step along a fixed ladder of scales, ..., 2/3, 1, 1.5, 2, .... Ctrl+=
// acts like Ctrl++, and Ctrl+0 goes straight back to 1.
TEST_F(ImageTest, ZoomKeysStepTheScaleAndFitKeepsTheWholePictureInTheWindow) {
  const fs::path file = MakePicture("BMP3:zoom.bmp", 120, 80, {"-type", "TrueColor"});
  FrameWindow& frame = MakeFrame();
  ASSERT_TRUE(frame.OpenFileWindow(file.string()));
  ImageWindow* image = ActiveImageWindow(frame);
  ASSERT_NE(image, nullptr);
  // The frame maximises its first window, so the window is restored first and then given a known
  // size.
  image->showNormal();
  image->resize(400, 300);
  QApplication::processEvents();
  ImageView& view = image->View();
  view.setFocus();
  // Both the screen grab and the picture are converted to RGB32 so their pixel values compare as
  // equal.
  const QImage picture = image->Picture().convertToFormat(QImage::Format_RGB32);
  // Grabs the viewport on every call, so the result reflects the current scroll position and
  // scale.
  auto shownPixel = [&view](QPoint at) {
    return view.viewport()->grab().toImage().convertToFormat(QImage::Format_RGB32).pixel(at);
  };

  // Keys as typed into the picture, and the scale each leaves.
  struct Step {
    QKeySequence keys;
    double scale;
  };
  const Step steps[] = {{QKeySequence("Ctrl++"), 1.5}, {QKeySequence("Ctrl+="), 2.0},
                        {QKeySequence("Ctrl+-"), 1.5}, {QKeySequence("Ctrl+-"), 1.0},
                        {QKeySequence("Ctrl+-"), 2.0 / 3}, {QKeySequence("Ctrl++"), 1.0},
                        {QKeySequence("Ctrl++"), 1.5}, {QKeySequence("Ctrl+0"), 1.0}};
  for (const Step& step : steps) {
    QTest::keySequence(&view, step.keys);
    QApplication::processEvents();
    EXPECT_DOUBLE_EQ(view.Scale(), step.scale) << step.keys.toString().toStdString();
    // The shown size is rounded: at 2/3 the picture becomes 80 x qRound(53.33) = 80 x 53.
    EXPECT_EQ(view.ShownSize(), QSize(qRound(120 * step.scale), qRound(80 * step.scale)));
  }
  EXPECT_TRUE(boxes_.empty());

  // At 4 times the picture's pixel (5, 3) covers the screen's (20..23, 12..15).
  view.ActualSize();
  // ActualSize resets the scale to 1.0, and four single steps up from there reach 4.0, as
  // asserted.
  view.ZoomIn(), view.ZoomIn(), view.ZoomIn(), view.ZoomIn();
  ASSERT_DOUBLE_EQ(view.Scale(), 4.0);
  // Scrolling to the top-left puts screen pixel (4x, 4y) on picture pixel (x, y).
  view.horizontalScrollBar()->setValue(0);
  view.verticalScrollBar()->setValue(0);
  QApplication::processEvents();
  // At 4x the picture is 480 wide, wider than the 400-wide window, so there must be room to
  // scroll.
  EXPECT_GT(view.ScrollRange().width(), 0);
  // (23, 15) is the last screen pixel of picture pixel (5, 3): 5 * 4 + 3 = 23 and 3 * 4 + 3 = 15.
  EXPECT_EQ(shownPixel(QPoint(23, 15)), picture.pixel(5, 3));
  // (29, 10) falls inside the block 28..31 by 8..11 that picture pixel (7, 2) covers.
  EXPECT_EQ(shownPixel(QPoint(4 * 7 + 1, 4 * 2 + 2)), picture.pixel(7, 2));

  // Fit: the whole picture in the window, as large as it goes, no scrolling; it follows
  // the window's size until a zoom ends it.
  QTest::keySequence(&view, QKeySequence("Ctrl+F"));
  QApplication::processEvents();
  ASSERT_TRUE(view.Fitting());
  EXPECT_TRUE(image->CommandAction(ImageWindow::Action::FitToWindow)->isChecked());
  // A wide, a tall and a very wide window; the fitted scale must be worked out again after each
  // resize.
  for (const QSize outer : {QSize(400, 300), QSize(250, 400), QSize(700, 300)}) {
    image->resize(outer);
    QApplication::processEvents();
    const QSize area = view.viewport()->size();
    const QSize shown = view.ShownSize();
    EXPECT_LE(shown.width(), area.width());
    EXPECT_LE(shown.height(), area.height());
    // One side must fill the area to within one pixel, which allows for rounding the scale.
    EXPECT_TRUE(shown.width() >= area.width() - 1 || shown.height() >= area.height() - 1)
        << shown.width() << "x" << shown.height() << " in " << area.width() << "x" << area.height();
    EXPECT_EQ(view.ScrollRange(), QSize(0, 0));
  }
  const double fitted = view.Scale();
  // A 120 x 80 picture fitted into a 400 x 300 window is drawn larger than its actual size.
  EXPECT_GT(fitted, 1.0);
  QTest::keySequence(&view, QKeySequence("Ctrl+-"));
  EXPECT_FALSE(view.Fitting());
  EXPECT_LT(view.Scale(), fitted);
  // With fitting already on, Ctrl+F switches it off: the key toggles fitting rather than only
  // setting it.
  view.SetFitting(true);
  QTest::keySequence(&view, QKeySequence("Ctrl+F"));
  EXPECT_FALSE(view.Fitting());
}

TEST_F(ImageTest, ViewAsTextOpensAViewerOnTheSameFileAndMaximiseWorks) {
  const fs::path file = MakePicture("picture.gif", 50, 40, {"-colors", "64"});
  FrameWindow& frame = MakeFrame();
  ASSERT_TRUE(frame.OpenFileWindow(file.string()));
  ImageWindow* image = ActiveImageWindow(frame);
  ASSERT_NE(image, nullptr);

  // The frame maximises its first window; the image window's own Maximize works too.
  image->showNormal();
  QApplication::processEvents();
  EXPECT_FALSE(image->isMaximized());
  // Without this hint the subwindow has no Maximize button of its own.
  EXPECT_TRUE(image->windowFlags().testFlag(Qt::WindowMaximizeButtonHint));
  image->showMaximized();
  QApplication::processEvents();
  EXPECT_TRUE(image->isMaximized());

  image->View().setFocus();
  // Ctrl+T typed into the picture opens a text viewer on the same file.
  QTest::keySequence(&image->View(), QKeySequence("Ctrl+T"));
  QApplication::processEvents();
  EXPECT_TRUE(boxes_.empty());
  ASSERT_EQ(frame.OpenWindowCount(), 2);
  ViewWindow* viewer = frame.ActiveViewer();
  ASSERT_NE(viewer, nullptr);
  EXPECT_TRUE(viewer->Loaded());
  EXPECT_EQ(viewer->FileName(), file.string());
  // Still the picture, not a second window of it.
  EXPECT_EQ(qobject_cast<ImageWindow*>(frame.OpenWindows().front()), image);
}

TEST_F(ImageTest, ClosedPictureBecomesARecentFileThatOpensAsAPictureAgain) {
  const fs::path file = MakePicture("BMP3:recent.bmp", 30, 20, {"-type", "TrueColor"});
  FrameWindow& frame = MakeFrame();
  ASSERT_TRUE(frame.OpenFileWindow(file.string()));
  QPointer<ImageWindow> image = ActiveImageWindow(frame);
  ASSERT_FALSE(image.isNull());
  // Nothing becomes a recent file while the picture is still open.
  EXPECT_TRUE(frame.CurrentSettings().file1.empty());

  image->close();
  // close() only schedules the deletion; delivering DeferredDelete carries it out, which is what
  // clears the QPointer.
  QApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
  ASSERT_TRUE(image.isNull());
  EXPECT_EQ(frame.CurrentSettings().file1, file.string());
  // The recent file is written through to the profile file itself, under section Lorvane and key
  // File1.
  EXPECT_EQ(platform::ReadProfileString("QUENTARO.INI", "Lorvane", "File1", "", 1024), file.string());

  // Reopening from the recent list chooses an image window again, not a text viewer.
  frame.RunCommand(Command::RecentFile1);
  QApplication::processEvents();
  ASSERT_NE(ActiveImageWindow(frame), nullptr);
  EXPECT_EQ(ActiveImageWindow(frame)->FileName(), file.string());
  EXPECT_TRUE(boxes_.empty());
}

}  // namespace
}  // namespace lorvane::testing
