#include "frame/image_window.h"

#include "platform/ui.h"

#include <QAction>
#include <QCoreApplication>
#include <QEvent>
#include <QList>
#include <QMenu>
#include <QPaintEvent>
#include <QPainter>
#include <QScrollBar>

#include <algorithm>
#include <iterator>
#include <utility>

namespace lorvane {
namespace {

constexpr const char* kUnableToLoad = "Unable to load an image for the selected file";

// The record comes from another module; its fields decide how much memory QImage reads.
bool IsReadable(const LorvaneDib& bitmap) {
  if (bitmap.bits == nullptr || bitmap.width <= 0 || bitmap.height <= 0) return false;
  if (bitmap.bitsPerPixel != 8 && bitmap.bitsPerPixel != 32) return false;
  const int64_t rowBytes = int64_t{bitmap.width} * (bitmap.bitsPerPixel / 8);
  if (bitmap.stride < rowBytes || bitmap.stride % 4 != 0) return false;
  return int64_t{bitmap.stride} * bitmap.height <= LORVANE_DIB_MAX_BYTES;
}

}  // namespace

QImage PictureOfBitmap(const LorvaneDib& bitmap) {
  if (!IsReadable(bitmap)) return {};
  const QImage::Format format =
      bitmap.bitsPerPixel == 8 ? QImage::Format_Indexed8 : QImage::Format_RGB32;
  const QImage rows(static_cast<const uchar*>(bitmap.bits), bitmap.width, bitmap.height,
                    bitmap.stride, format);
  // Row 0 of the bitmap is the bottom line; mirroring also copies the pixels out of the
  // library's buffer into the image's own.
  QImage picture = rows.mirrored(false, true);
  if (bitmap.bitsPerPixel == 8) {
    // All 256 entries, so that every index byte has a colour.
    picture.setColorTable(QList<QRgb>(std::begin(bitmap.colors), std::end(bitmap.colors)));
  }
  return picture;
}

std::unique_ptr<ImageWindow> ImageWindow::Create(LorvaneLoadImageEntry loadImage, WindowKind kind,
                                                 const std::string& path) {
  LorvaneDib* bitmap = nullptr;
  LorvanePalette* palette = nullptr;
  int32_t width = 0;
  int32_t height = 0;
  // A library that says why it made no picture (a kind of file it cannot show) has told
  // the user all there is; a second, vaguer box would only repeat it.
  const std::uint64_t boxesBefore = platform::MessageBoxesShown();
  const int16_t result = loadImage(path.c_str(), &bitmap, &palette, &width, &height);
  const bool libraryReported = platform::MessageBoxesShown() != boxesBefore;
  platform::DibPtr ownedBitmap(bitmap);
  platform::PalettePtr ownedPalette(palette);

  // A BMP or PCX the library took without making a picture of it is a failure too: an
  // empty window would tell the user nothing.
  QImage picture = ownedBitmap ? PictureOfBitmap(*ownedBitmap) : QImage();
  if (result == LORVANE_IMAGE_NONE || picture.isNull()) {
    if (!libraryReported) platform::ErrorBox(kUnableToLoad);
    return nullptr;
  }
  return std::unique_ptr<ImageWindow>(new ImageWindow(kind, path, result, QSize(width, height),
                                                      std::move(ownedBitmap),
                                                      std::move(ownedPalette), picture));
}

ImageWindow::ImageWindow(WindowKind kind, std::string path, int loadResult, QSize reportedSize,
                         platform::DibPtr bitmap, platform::PalettePtr palette,
                         const QImage& picture)
    : kind_(kind),
      path_(std::move(path)),
      loadResult_(loadResult),
      reportedSize_(reportedSize),
      bitmap_(std::move(bitmap)),
      palette_(std::move(palette)) {
  setAttribute(Qt::WA_DeleteOnClose);
  setObjectName("ImageWindow");
  setWindowTitle(QString::fromStdString(path_));
  view_ = new ImageView(picture, this);
  setWidget(view_);
  LeaveOutMaximise();
}

ImageWindow::~ImageWindow() = default;

const QImage& ImageWindow::Picture() const { return view_->Picture(); }

void ImageWindow::LeaveOutMaximise() {
  // No maximise button on the caption (which also stops a double click there from
  // maximising), and the system menu's Maximize does nothing.
  setWindowFlags(Qt::SubWindow | Qt::WindowTitleHint | Qt::WindowSystemMenuHint |
                 Qt::WindowMinimizeButtonHint | Qt::WindowCloseButtonHint);
  if (QMenu* menu = systemMenu()) {
    const QString maximize = QCoreApplication::translate("QMdiSubWindow", "Ma&ximize");
    for (QAction* action : menu->actions()) {
      if (action->text() == maximize) {
        disconnect(action, nullptr, this, nullptr);
        action->setVisible(false);
      }
    }
  }
}

ImageView::ImageView(QImage picture, QWidget* parent)
    : QAbstractScrollArea(parent), picture_(std::move(picture)) {
  setObjectName("ImageView");
  setFrameShape(QFrame::NoFrame);
  setHorizontalScrollBarPolicy(Qt::ScrollBarAsNeeded);
  setVerticalScrollBarPolicy(Qt::ScrollBarAsNeeded);
  for (QScrollBar* bar : {horizontalScrollBar(), verticalScrollBar()}) {
    bar->setSingleStep(1);
    // The picture moves when the scroll box is let go, not while it is dragged.
    bar->setTracking(false);
  }
  UpdateRanges();
}

QSize ImageView::ScrollRange() const {
  return {horizontalScrollBar()->maximum(), verticalScrollBar()->maximum()};
}

QPoint ImageView::ScrollPosition() const {
  return {horizontalScrollBar()->value(), verticalScrollBar()->value()};
}

void ImageView::UpdateRanges() {
  // A minimised window keeps the ranges it had.
  if (const QWidget* sub = parentWidget(); sub != nullptr && sub->isMinimized()) return;
  const QSize area = viewport()->size();
  horizontalScrollBar()->setRange(0, std::max(0, picture_.width() - area.width()));
  verticalScrollBar()->setRange(0, std::max(0, picture_.height() - area.height()));
  horizontalScrollBar()->setPageStep(std::max(1, area.width()));
  verticalScrollBar()->setPageStep(std::max(1, area.height()));
}

void ImageView::resizeEvent(QResizeEvent* event) {
  QAbstractScrollArea::resizeEvent(event);
  UpdateRanges();
  viewport()->update();
}

void ImageView::scrollContentsBy(int, int) { viewport()->update(); }

void ImageView::paintEvent(QPaintEvent* event) {
  QPainter painter(viewport());
  const QPoint origin = -ScrollPosition();
  // One copy of the part of the picture that the update area shows.
  const QRect source = event->rect().translated(-origin).intersected(picture_.rect());
  if (!source.isEmpty()) painter.drawImage(source.topLeft() + origin, picture_, source);
}

}  // namespace lorvane
