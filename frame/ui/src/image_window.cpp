#include "frame/image_window.h"

#include "platform/ui.h"

#include <QAction>
#include <QKeySequence>
#include <QEvent>
#include <QList>
#include <QPaintEvent>
#include <QPainter>
#include <QScrollBar>

#include <algorithm>
#include <cmath>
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
  AddCommands();
}

ImageWindow::~ImageWindow() = default;

const QImage& ImageWindow::Picture() const { return view_->Picture(); }

void ImageWindow::AddCommands() {
  struct PictureCommand {
    Action action;
    const char* name;
    const char* text;
    QList<QKeySequence> keys;
  };
  // Ctrl+= too: on most keyboards "+" needs Shift, and Ctrl+Shift+= is not Ctrl++.
  const PictureCommand rows[] = {
      {Action::ZoomIn, "zoomIn", "Zoom &In", {QKeySequence::ZoomIn, QKeySequence("Ctrl+=")}},
      {Action::ZoomOut, "zoomOut", "Zoom &Out", {QKeySequence::ZoomOut}},
      {Action::ActualSize, "actualSize", "&Actual Size", {QKeySequence("Ctrl+0")}},
      {Action::FitToWindow, "fitToWindow", "&Fit to Window", {QKeySequence("Ctrl+F")}},
      {Action::ViewAsText, "viewAsText", "View as &Text", {QKeySequence("Ctrl+T")}},
  };
  for (const PictureCommand& row : rows) {
    auto* action = new QAction(QString::fromLatin1(row.text), this);
    action->setObjectName(QString::fromLatin1(row.name));
    action->setShortcuts(row.keys);
    // Only while this window has the focus: the frame's keys stay the frame's.
    action->setShortcutContext(Qt::WidgetWithChildrenShortcut);
    commands_.append(action);
    addAction(action);
    view_->addAction(action);
  }
  view_->setContextMenuPolicy(Qt::ActionsContextMenu);
  CommandAction(Action::FitToWindow)->setCheckable(true);
  connect(CommandAction(Action::ZoomIn), &QAction::triggered, view_, &ImageView::ZoomIn);
  connect(CommandAction(Action::ZoomOut), &QAction::triggered, view_, &ImageView::ZoomOut);
  connect(CommandAction(Action::ActualSize), &QAction::triggered, view_, &ImageView::ActualSize);
  connect(CommandAction(Action::FitToWindow), &QAction::triggered, view_, &ImageView::SetFitting);
  connect(view_, &ImageView::fittingChanged, CommandAction(Action::FitToWindow), &QAction::setChecked);
  connect(CommandAction(Action::ViewAsText), &QAction::triggered, this, [this] { ViewAsText(); });
}

QAction* ImageWindow::CommandAction(Action action) const {
  return commands_.value(static_cast<qsizetype>(action));
}

bool ImageWindow::ViewAsText() {
  auto* frame = qobject_cast<FrameWindow*>(window());
  if (frame == nullptr) return false;
  // The path is copied: the frame may recycle this very window to make room.
  const std::string path = path_;
  return frame->OpenWindow(WindowKind::TextFile, path);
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

namespace {

// The zoom steps: whole and simple fractions, so that pixels stay evenly sized.
constexpr double kZoomSteps[] = {1.0 / 16, 1.0 / 8, 1.0 / 6, 1.0 / 4, 1.0 / 3, 1.0 / 2, 2.0 / 3,
                                 1.0,      1.5,     2.0,     3.0,     4.0,     6.0,     8.0,
                                 12.0,     16.0};
// Steps compare with some slack: a fitting scale may lie a hair off one.
constexpr double kSlack = 1.001;

}  // namespace

QSize ImageView::ShownSize() const {
  return {std::max(1, static_cast<int>(std::lround(picture_.width() * scale_))),
          std::max(1, static_cast<int>(std::lround(picture_.height() * scale_)))};
}

void ImageView::ZoomIn() {
  for (const double step : kZoomSteps) {
    if (step > scale_ * kSlack) {
      SetFitting(false);
      SetScale(step);
      return;
    }
  }
}

void ImageView::ZoomOut() {
  for (auto it = std::rbegin(kZoomSteps); it != std::rend(kZoomSteps); ++it) {
    if (*it < scale_ / kSlack) {
      SetFitting(false);
      SetScale(*it);
      return;
    }
  }
}

void ImageView::ActualSize() {
  SetFitting(false);
  SetScale(1.0);
}

void ImageView::SetFitting(bool fitting) {
  if (fitting == fitting_) return;
  fitting_ = fitting;
  // A fitted picture never needs scroll bars, and bars that came and went would change
  // the very area it is fitted to.
  const Qt::ScrollBarPolicy policy = fitting ? Qt::ScrollBarAlwaysOff : Qt::ScrollBarAsNeeded;
  setHorizontalScrollBarPolicy(policy);
  setVerticalScrollBarPolicy(policy);
  if (fitting) SetScale(FittingScale());
  emit fittingChanged(fitting);
}

double ImageView::FittingScale() const {
  if (picture_.isNull()) return 1.0;
  const QSize area = viewport()->size();
  return std::max(1e-3, std::min(double(area.width()) / picture_.width(),
                                 double(area.height()) / picture_.height()));
}

void ImageView::SetScale(double scale) {
  // The picture point at the middle of the area stays at the middle.
  const QSize area = viewport()->size();
  const QPointF middle =
      (QPointF(ScrollPosition()) + QPointF(area.width() / 2.0, area.height() / 2.0)) / scale_;
  scale_ = scale;
  UpdateRanges();
  horizontalScrollBar()->setValue(static_cast<int>(std::lround(middle.x() * scale_ - area.width() / 2.0)));
  verticalScrollBar()->setValue(static_cast<int>(std::lround(middle.y() * scale_ - area.height() / 2.0)));
  viewport()->update();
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
  const QSize shown = ShownSize();
  horizontalScrollBar()->setRange(0, std::max(0, shown.width() - area.width()));
  verticalScrollBar()->setRange(0, std::max(0, shown.height() - area.height()));
  horizontalScrollBar()->setPageStep(std::max(1, area.width()));
  verticalScrollBar()->setPageStep(std::max(1, area.height()));
}

void ImageView::resizeEvent(QResizeEvent* event) {
  QAbstractScrollArea::resizeEvent(event);
  if (fitting_) {
    SetScale(FittingScale());
    return;
  }
  UpdateRanges();
  viewport()->update();
}

void ImageView::scrollContentsBy(int, int) { viewport()->update(); }

void ImageView::paintEvent(QPaintEvent* event) {
  QPainter painter(viewport());
  const QPoint origin = -ScrollPosition();
  if (scale_ == 1.0) {
    // One copy of the part of the picture that the update area shows.
    const QRect source = event->rect().translated(-origin).intersected(picture_.rect());
    if (!source.isEmpty()) painter.drawImage(source.topLeft() + origin, picture_, source);
    return;
  }
  // Enlarged pixels stay sharp squares; a reduced picture is smoothed rather than thinned.
  painter.setRenderHint(QPainter::SmoothPixmapTransform, scale_ < 1.0);
  painter.setClipRect(event->rect());
  painter.drawImage(QRect(origin, ShownSize()), picture_);
}

}  // namespace lorvane
