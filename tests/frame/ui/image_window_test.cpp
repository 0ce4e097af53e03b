/*
 * Checks the image viewer windows against ImageMagick and against Qt's MDI behaviour.
 * PictureOfBitmap is tested directly on hand-made bitmaps. Windows opened through each library's
 * load entry are compared pixel by pixel with convert's decoding. In a bare QMdiArea, scroll
 * ranges, painting at the scroll position, and maximise and close from the window's own menu are
 * checked. Files no library can turn into a picture must yield no window and exactly the expected
 * message boxes, in order.
 */
#include "image_fixture.h"

#include "frame/image_window.h"

#include <QAction>
#include <QApplication>
#include <QCoreApplication>
#include <QMdiArea>
#include <QMenu>
#include <QPointer>
#include <QScrollBar>

#include <fstream>

namespace lorvane::testing {
namespace {

namespace fs = std::filesystem;

// The message expected whenever loading fails without the library reporting the reason itself.
constexpr const char* kUnableToLoad = "Unable to load an image for the selected file";

// The window as OpenWindow's factory makes it: through the entry of the kind's library.
std::unique_ptr<ImageWindow> Open(WindowKind kind, const fs::path& file) {
  const LibraryBinding& libraries = TestLibraries();
  // Only GifImage uses the GIF library's entry; every other kind goes through the BMP/PCX entry.
  const LorvaneLoadImageEntry entry =
      kind == WindowKind::GifImage ? libraries.LoadGIFImage() : libraries.LoadGraphicsImage();
  return ImageWindow::Create(entry, kind, file.string());
}

// An MDI area to put windows made outside a frame into.
class AreaTest : public ImageTest {
 protected:
  void SetUp() override {
    ImageTest::SetUp();
    // The area is built after the base SetUp and dropped before the base TearDown, so it never
    // outlives the libraries or services the windows use.
    area_ = std::make_unique<QMdiArea>();
    area_->resize(800, 600);
    area_->show();
  }
  void TearDown() override {
    area_.reset();
    ImageTest::TearDown();
  }
  // Shows `window` in the area as a normal window whose outer size is `size`.
  ImageWindow& Show(std::unique_ptr<ImageWindow> window, QSize size) {
    // The area takes ownership through addSubWindow, so the unique_ptr gives it up. The returned
    // reference stays valid only while the area or the window's own close keeps it alive.
    ImageWindow* raw = window.release();
    area_->addSubWindow(raw);
    // showNormal comes before resize, so the size given applies to a normal window rather than to
    // one that is maximised or minimised.
    raw->showNormal();
    raw->resize(size);
    // Lets layout settle so viewport sizes and scroll bars are final before the test reads them.
    QApplication::processEvents();
    return *raw;
  }
  std::unique_ptr<QMdiArea> area_;
};

// Bitmap rows are stored bottom line first, so row 0 of the picture must come from the last row of
// the bitmap.
TEST(PictureOfBitmap, TurnsBottomUpRowsTheRightWayUpForBothDepths) {
  platform::DibPtr indexed(LorvaneCreateDib(3, 2, 8));
  ASSERT_NE(indexed, nullptr);
  indexed->colors[1] = 0xFFFF0000u;
  indexed->colors[2] = 0xFF00FF00u;
  // Index 1 maps to 0xFFFF0000 and index 2 to 0xFF00FF00. Picture row 0 should therefore be
  // 0xFF00FF00 and row 1 0xFFFF0000.
  std::fill_n(platform::DibRow(*indexed, 0), 3, uint8_t{1});  // bottom line
  std::fill_n(platform::DibRow(*indexed, 1), 3, uint8_t{2});  // top line
  const QImage fromIndexed = PictureOfBitmap(*indexed);
  EXPECT_EQ(fromIndexed.format(), QImage::Format_Indexed8);
  // The full 256-entry colour table is carried over, not only the two entries that are used.
  EXPECT_EQ(fromIndexed.colorCount(), 256);
  EXPECT_EQ(fromIndexed.size(), QSize(3, 2));
  EXPECT_EQ(fromIndexed.pixel(2, 0), 0xFF00FF00u);
  EXPECT_EQ(fromIndexed.pixel(2, 1), 0xFFFF0000u);

  platform::DibPtr direct(LorvaneCreateDib(2, 3, 32));
  ASSERT_NE(direct, nullptr);
  for (int32_t y = 0; y < 3; ++y) {
    auto* row = reinterpret_cast<uint32_t*>(platform::DibRow(*direct, y));
    // Row y holds 0x40 * (y + 1), so rows 0, 1 and 2 have blue 0x40, 0x80 and 0xC0. After the
    // flip, picture row 0 shows 0xC0.
    row[0] = row[1] = 0xFF000000u | static_cast<uint32_t>(0x40 * (y + 1));
  }
  const QImage fromDirect = PictureOfBitmap(*direct);
  EXPECT_EQ(fromDirect.format(), QImage::Format_RGB32);
  EXPECT_EQ(fromDirect.pixel(1, 0), 0xFF0000C0u);  // bitmap row 2
  EXPECT_EQ(fromDirect.pixel(1, 2), 0xFF000040u);  // bitmap row 0
}

TEST(PictureOfBitmap, RefusesARecordWhoseRowsAreShorterThanItsWidth) {
  platform::DibPtr bitmap(LorvaneCreateDib(16, 4, 32));
  ASSERT_NE(bitmap, nullptr);
  // The real stride is saved so that the second case starts again from a consistent record.
  const int32_t stride = bitmap->stride;
  bitmap->stride = 16;  // 4 pixels' worth
  EXPECT_TRUE(PictureOfBitmap(*bitmap).isNull());
  bitmap->stride = stride;
  // With the real stride back, only the depth differs from the 32-bit record; this is expected to
  // give a null picture as well.
  bitmap->bitsPerPixel = 24;
  EXPECT_TRUE(PictureOfBitmap(*bitmap).isNull());
}

struct PixelRow {
  const char* name;
  WindowKind kind;
  const char* file;  // with convert's format prefix when it needs one
  std::vector<std::string> options;
  // The value LoadResult must report, one of the LORVANE_IMAGE_ constants.
  int loadResult;
  bool palette;
  int pictureWidth;  // the picture is 37 x 23; a GIF's bitmap is as wide as the width rounded to 4
};

// gtest prints a parameter through PrintTo, so failures name the row instead of dumping its bytes.
void PrintTo(const PixelRow& row, std::ostream* out) { *out << row.name; }

class PixelRows : public ImageTest, public ::testing::WithParamInterface<PixelRow> {};

TEST_P(PixelRows, WindowShowsThePixelsImageMagickDecodes) {
  const PixelRow& row = GetParam();
  const fs::path file = MakePicture(row.file, 37, 23, row.options);
  std::unique_ptr<ImageWindow> window = Open(row.kind, file);
  ASSERT_NE(window, nullptr);
  // A successful load must not raise any message box.
  EXPECT_TRUE(boxes_.empty());
  EXPECT_EQ(window->LoadResult(), row.loadResult);
  EXPECT_EQ(window->HasPalette(), row.palette);
  EXPECT_EQ(window->windowTitle().toStdString(), file.string());
  EXPECT_EQ(window->Picture().size(), QSize(row.pictureWidth, 23));
  // The size the window reports is the picture's own size, including a GIF's wider bitmap.
  EXPECT_EQ(window->ReportedSize(), window->Picture().size());
  const Bytes expected = ReferenceRgb(file);
  // 37 * 23 * 3 = 2553 bytes, so convert decoded the whole picture.
  ASSERT_EQ(expected.size(), 37u * 23u * 3u);
  // PictureRgb crops to 37 columns, so the padding columns of a 40-wide GIF bitmap take no part in
  // the comparison.
  EXPECT_TRUE(PictureRgb(window->Picture(), 37, 23) == expected);
}

INSTANTIATE_TEST_SUITE_P(
    ImageWindow, PixelRows,
    ::testing::Values(
        PixelRow{"SixteenColourBmp", WindowKind::BmpPcxImage, "BMP3:four.bmp",
                 {"-colors", "16", "-type", "Palette"}, LORVANE_IMAGE_BMP, true, 37},
        PixelRow{"TwoHundredColourBmp", WindowKind::BmpPcxImage, "BMP3:eight.bmp",
                 {"-colors", "200", "-type", "Palette"}, LORVANE_IMAGE_BMP, true, 37},
        PixelRow{"TrueColourBmp", WindowKind::BmpPcxImage, "BMP3:rgb.bmp", {"-type", "TrueColor"},
                 LORVANE_IMAGE_BMP, false, 37},
        PixelRow{"TwoHundredColourPcx", WindowKind::BmpPcxImage, "eight.pcx",
                 {"-colors", "200", "-type", "Palette"}, LORVANE_IMAGE_PCX, true, 37},
        PixelRow{"GifWithoutAPalette", WindowKind::GifImage, "picture.gif", {"-colors", "200"},
                 LORVANE_IMAGE_GIF, false, 40}),
    [](const auto& p) { return std::string(p.param.name); });

struct ScrollRow {
  const char* name;
  QSize picture;
  QSize window;
  bool scrollsAcross;
  bool scrollsDown;
};

void PrintTo(const ScrollRow& row, std::ostream* out) { *out << row.name; }

class ScrollRows : public AreaTest, public ::testing::WithParamInterface<ScrollRow> {};

// The range is how far the picture overhangs the viewport, and never negative. For a 300 x 200
// picture in a 160 x 120 window the viewport is at most 160 x 120, so both ranges are at least 140
// and 80.
TEST_P(ScrollRows, ScrollRangeIsWhatThePictureExceedsTheWindowBy) {
  const ScrollRow& row = GetParam();
  const fs::path file = MakePicture("BMP3:scroll.bmp", row.picture.width(), row.picture.height(),
                                    {"-type", "TrueColor"});
  ImageWindow& window = Show(Open(WindowKind::BmpPcxImage, file), row.window);
  // The viewport, not the outer window size, is what the picture is measured against, since the
  // frame and any scroll bars take space out of the window.
  const QSize client = window.View().viewport()->size();
  const QSize range = window.View().ScrollRange();
  EXPECT_EQ(range.width(), std::max(0, row.picture.width() - client.width()));
  EXPECT_EQ(range.height(), std::max(0, row.picture.height() - client.height()));
  EXPECT_EQ(range.width() > 0, row.scrollsAcross);
  EXPECT_EQ(range.height() > 0, row.scrollsDown);
  // The bars must be visible exactly when there is something to scroll.
  EXPECT_EQ(window.View().horizontalScrollBar()->isVisible(), row.scrollsAcross);
  EXPECT_EQ(window.View().verticalScrollBar()->isVisible(), row.scrollsDown);
}

INSTANTIATE_TEST_SUITE_P(
    ImageWindow, ScrollRows,
    ::testing::Values(ScrollRow{"LargerThanTheWindowScrollsBothWays", {300, 200}, {160, 120}, true, true},
                      ScrollRow{"WiderThanTheWindowScrollsOnlyAcross", {300, 40}, {160, 200}, true, false},
                      ScrollRow{"SmallerThanTheWindowDoesNotScroll", {40, 30}, {300, 200}, false, false}),
    [](const auto& p) { return std::string(p.param.name); });

TEST_F(AreaTest, PaintShowsThePictureFromTheScrollPositionAndBackgroundBeyondIt) {
  const fs::path file = MakePicture("BMP3:paint.bmp", 300, 200, {"-type", "TrueColor"});
  ImageWindow& window = Show(Open(WindowKind::BmpPcxImage, file), QSize(160, 120));
  const QImage picture = window.Picture().convertToFormat(QImage::Format_RGB32);
  ImageView& view = window.View();
  // The scroll box moves the picture when it is let go, not while it is dragged.
  EXPECT_FALSE(view.horizontalScrollBar()->hasTracking());
  EXPECT_FALSE(view.verticalScrollBar()->hasTracking());

  // Scrolls right to the end across and 30 lines down, so both offsets are non-zero.
  view.horizontalScrollBar()->setValue(view.ScrollRange().width());
  view.verticalScrollBar()->setValue(30);
  QApplication::processEvents();
  // Setting the bar values must move the position even with tracking off.
  EXPECT_EQ(view.ScrollPosition(), QPoint(view.ScrollRange().width(), 30));
  const QImage shown = view.viewport()->grab().toImage().convertToFormat(QImage::Format_RGB32);
  const QPoint origin = view.ScrollPosition();
  // The top-left, top-right and bottom-left viewport pixels must match the picture pixels shifted
  // by the scroll position.
  for (const QPoint at : {QPoint(0, 0), QPoint(shown.width() - 1, 0), QPoint(5, shown.height() - 1)}) {
    EXPECT_EQ(shown.pixel(at), picture.pixel(at + origin)) << at.x() << "," << at.y();
  }

  // A window larger than the picture shows the background beyond it.
  window.resize(400, 300);
  QApplication::processEvents();
  EXPECT_EQ(view.ScrollRange(), QSize(0, 0));
  const QImage whole = view.viewport()->grab().toImage().convertToFormat(QImage::Format_RGB32);
  EXPECT_EQ(whole.pixel(10, 10), picture.pixel(10, 10));
  // A point two pixels in from the viewport's lower right corner lies outside the picture, so it
  // must show the viewport's background colour.
  EXPECT_EQ(QColor(whole.pixel(whole.width() - 2, whole.height() - 2)),
            view.viewport()->palette().color(view.viewport()->backgroundRole()));
}

TEST_F(AreaTest, MaximiseFromTheWindowsOwnMenuMaximisesIt) {
  const fs::path file = MakePicture("picture.gif", 50, 40, {"-colors", "64"});
  ImageWindow& window = Show(Open(WindowKind::GifImage, file), QSize(200, 150));
  // All three title-bar buttons must be present on the sub-window.
  EXPECT_TRUE(window.windowFlags().testFlag(Qt::WindowMaximizeButtonHint));
  EXPECT_TRUE(window.windowFlags().testFlag(Qt::WindowMinimizeButtonHint));
  EXPECT_TRUE(window.windowFlags().testFlag(Qt::WindowCloseButtonHint));
  ASSERT_NE(window.systemMenu(), nullptr);
  // Translated in the QMdiSubWindow context, so the text matches the menu Qt builds under whatever
  // translation is loaded.
  const QString maximize = QCoreApplication::translate("QMdiSubWindow", "Ma&ximize");
  int found = 0;
  for (QAction* action : window.systemMenu()->actions()) {
    if (action->text() != maximize) continue;
    ++found;
    EXPECT_TRUE(action->isVisible());
    action->trigger();
  }
  // Exactly one Maximise entry; a second one would also be triggered above.
  EXPECT_EQ(found, 1);
  QApplication::processEvents();
  EXPECT_TRUE(window.isMaximized());
  // A maximised sub-window fills the whole viewport of the area.
  EXPECT_EQ(window.size(), area_->viewport()->size());
}

TEST_F(AreaTest, CloseFromTheSystemMenuDestroysTheWindowWithoutAQuestion) {
  const fs::path file = MakePicture("BMP3:close.bmp", 20, 20, {"-type", "TrueColor"});
  // QPointer becomes null once the window is deleted, so the test can see the deletion without a
  // dangling pointer.
  QPointer<ImageWindow> window = &Show(Open(WindowKind::BmpPcxImage, file), QSize(200, 150));
  const QString close = QCoreApplication::translate("QMdiSubWindow", "&Close");
  for (QAction* action : window->systemMenu()->actions()) {
    if (action->text() == close) action->trigger();
  }
  // Runs pending deleteLater calls now, instead of waiting for the event loop.
  QApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
  EXPECT_TRUE(window.isNull());
  // Closing must not ask anything before the window goes.
  EXPECT_TRUE(boxes_.empty());
}

struct FailureRow {
  const char* name;
  WindowKind kind;
  // Builds the bad file inside the running fixture, so it lands in that test's directory.
  std::function<fs::path(ImageTest&)> makeFile;
  std::vector<std::string> boxes;  // in the order shown; "%F" stands for the file's path
};

void PrintTo(const FailureRow& row, std::ostream* out) { *out << row.name; }

class FailureRows : public ImageTest, public ::testing::WithParamInterface<FailureRow> {};

TEST_P(FailureRows, PictureTheLibraryCannotMakeGivesTheLoadMessageAndNoWindow) {
  const FailureRow& row = GetParam();
  const fs::path file = row.makeFile(*this);
  // The window must not be created at all.
  EXPECT_EQ(Open(row.kind, file), nullptr);
  std::vector<std::string> shown;
  for (const platform::MessageBoxRequest& box : boxes_) shown.push_back(box.text);
  std::vector<std::string> expected = row.boxes;
  for (std::string& text : expected) {
    // Only the first "%F" in each expected text is replaced by the path.
    if (const std::size_t at = text.find("%F"); at != std::string::npos) text.replace(at, 2, file.string());
  }
  EXPECT_EQ(shown, expected);
  // The last box shown must be an error box with the stop icon.
  ASSERT_FALSE(boxes_.empty());
  EXPECT_EQ(boxes_.back().caption, "Lorvane Error");
  EXPECT_EQ(boxes_.back().icon, platform::BoxIcon::Stop);
}

fs::path TextFile(ImageTest& test) {
  // Seven bytes of plain text, which neither library can read as a picture.
  return test.WriteBytes("notes.txt", Bytes{'h', 'e', 'l', 'l', 'o', '\r', '\n'});
}

INSTANTIATE_TEST_SUITE_P(
    ImageWindow, FailureRows,
    ::testing::Values(
        FailureRow{"TextFileThroughTheBmpPcxLibrary", WindowKind::BmpPcxImage, TextFile, {kUnableToLoad}},
        FailureRow{"TextFileThroughTheGifLibrary", WindowKind::GifImage, TextFile, {kUnableToLoad}},
        // Result 1 without a bitmap: the header is there, the colour table is not.
        FailureRow{"BmpCutAfterItsHeader", WindowKind::BmpPcxImage,
                   [](ImageTest& test) {
                     const fs::path file =
                         test.MakePicture("BMP3:cut.bmp", 30, 20, {"-colors", "200", "-type", "Palette"});
                     // Cuts the 200-colour BMP down to its first 54 bytes, leaving the header
                     // without the rest.
                     fs::resize_file(file, 54);
                     return file;
                   },
                   {kUnableToLoad}},
        // Result 2 without a bitmap: the library's own box says which file and why, and
        // is the only one.
        FailureRow{"PcxOfAnotherPlaneLayout", WindowKind::BmpPcxImage,
                   [](ImageTest& test) { return test.MakePicture("rgb.pcx", 12, 5, {"-type", "TrueColor"}); },
                   {"%F: 24-bit PCX images are not supported"}}),
    [](const auto& p) { return std::string(p.param.name); });

}  // namespace
}  // namespace lorvane::testing
