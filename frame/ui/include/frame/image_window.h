#pragma once

#include "frame/frame_window.h"
#include "platform/dib.h"

#include <QAbstractScrollArea>
#include <QImage>
#include <QList>
#include <QMdiSubWindow>
#include <QSize>

#include <cstdint>
#include <memory>
#include <string>

class QAction;

namespace lorvane {

class ImageView;

// The picture of a bitmap as the image libraries hand it out (rows bottom-up), turned the
// right way up: Indexed8 with the bitmap's colour table, or RGB32. A null image for a
// record whose fields do not describe a readable picture.
[[nodiscard]] QImage PictureOfBitmap(const LorvaneDib& bitmap);

// The MDI child that shows one BMP, PCX or GIF picture. The library decodes the file once
// when the window is made; from then on the window only paints, scales and scrolls that
// picture. Its keys (also on the picture's context menu): Ctrl++ zoom in, Ctrl+- zoom out,
// Ctrl+0 actual size, Ctrl+F fit to window on and off, Ctrl+T the same file as text.
class ImageWindow : public QMdiSubWindow {
  Q_OBJECT

 public:
  // Asks `loadImage` (the BMP/PCX or the GIF library's entry) for the picture of `path`.
  // Returns null after reporting "Unable to load an image for the selected file" when the
  // library took nothing, or took the file but made no picture of it, unless the library
  // showed its own box saying why (a kind of picture it cannot show).
  [[nodiscard]] static std::unique_ptr<ImageWindow> Create(LorvaneLoadImageEntry loadImage,
                                                           WindowKind kind, const std::string& path);
  ~ImageWindow() override;

  [[nodiscard]] WindowKind Kind() const { return kind_; }
  [[nodiscard]] const std::string& FileName() const { return path_; }
  // What the library answered: LORVANE_IMAGE_BMP, _PCX or _GIF.
  [[nodiscard]] int LoadResult() const { return loadResult_; }
  // The size the library reported for the picture.
  [[nodiscard]] QSize ReportedSize() const { return reportedSize_; }
  [[nodiscard]] bool HasPalette() const { return palette_ != nullptr; }
  [[nodiscard]] const QImage& Picture() const;
  [[nodiscard]] ImageView& View() const { return *view_; }

  // The window's commands, as its keys and context menu run them.
  enum class Action { ZoomIn, ZoomOut, ActualSize, FitToWindow, ViewAsText };
  [[nodiscard]] QAction* CommandAction(Action action) const;

  // Opens the file in a viewer of the frame this window belongs to (Ctrl+T). False when
  // the window is in no frame or the viewer did not open.
  bool ViewAsText();

 private:
  ImageWindow(WindowKind kind, std::string path, int loadResult, QSize reportedSize,
              platform::DibPtr bitmap, platform::PalettePtr palette, const QImage& picture);
  void AddCommands();

  WindowKind kind_;
  std::string path_;
  int loadResult_;
  QSize reportedSize_;
  // The window owns what the library handed out from the moment it came back.
  platform::DibPtr bitmap_;
  platform::PalettePtr palette_;
  ImageView* view_ = nullptr;
  QList<QAction*> commands_;
};

// The picture area: shows the picture at a scale (1 at first), scrolls in pixels when the
// scaled picture is larger than the area; the rest of a smaller area shows the window
// background. Fitting keeps the whole picture in the area, as large as it goes, whatever
// the area's size.
class ImageView : public QAbstractScrollArea {
  Q_OBJECT

 public:
  explicit ImageView(QImage picture, QWidget* parent = nullptr);

  [[nodiscard]] const QImage& Picture() const { return picture_; }

  // How far the picture can scroll each way (0: it fits), and where it stands.
  [[nodiscard]] QSize ScrollRange() const;
  [[nodiscard]] QPoint ScrollPosition() const;

  [[nodiscard]] double Scale() const { return scale_; }
  // The picture's size on the screen at the current scale.
  [[nodiscard]] QSize ShownSize() const;
  [[nodiscard]] bool Fitting() const { return fitting_; }

  // The next larger or smaller of the usual steps (1/16 to 16); these and ActualSize end
  // fitting. The point at the middle of the area stays there.
  void ZoomIn();
  void ZoomOut();
  void ActualSize();
  void SetFitting(bool fitting);

 signals:
  void fittingChanged(bool fitting);

 protected:
  void paintEvent(QPaintEvent* event) override;
  void resizeEvent(QResizeEvent* event) override;
  void scrollContentsBy(int dx, int dy) override;

 private:
  void UpdateRanges();
  void SetScale(double scale);
  [[nodiscard]] double FittingScale() const;

  QImage picture_;
  double scale_ = 1.0;
  bool fitting_ = false;
};

}  // namespace lorvane
