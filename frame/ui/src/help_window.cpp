#include "frame/help_window.h"

#include <QCoreApplication>
#include <QDir>
#include <QGuiApplication>
#include <QScreen>
#include <QFileInfo>
#include <QKeyEvent>
#include <QTextBrowser>
#include <QUrl>
#include <QVBoxLayout>

#include <algorithm>

namespace lorvane {

HelpWindow::HelpWindow(QWidget* parent) : QWidget(parent, Qt::Window) {
  setObjectName("HelpWindow");
  setWindowTitle("Lorvane Help");
  browser_ = new QTextBrowser(this);
  browser_->setObjectName("HelpBrowser");
  browser_->setOpenLinks(true);
  auto* layout = new QVBoxLayout(this);
  layout->setContentsMargins(0, 0, 0, 0);
  layout->addWidget(browser_);
  resize(560, 480);
  // The file is HTML whatever its extension says.
  const QString path = HelpFilePath();
  QUrl url = path.startsWith(':') ? QUrl("qrc" + path) : QUrl::fromLocalFile(path);
  browser_->setSource(url, QTextDocument::HtmlResource);
}

void HelpWindow::keyPressEvent(QKeyEvent* event) {
  if (event->key() == Qt::Key_Escape && event->modifiers() == Qt::NoModifier) {
    close();
    return;
  }
  QWidget::keyPressEvent(event);
}

QString HelpWindow::HelpFilePath() {
  // Beside the program (a folder installed by setup), then where the Debian package puts
  // it for /usr/bin/lorvane.
  const QDir programDir(QCoreApplication::applicationDirPath());
  for (const QString& candidate : {programDir.filePath("lorvane.hlp"),
                                   programDir.filePath("../share/lorvane/lorvane.hlp")}) {
    if (QFileInfo(candidate).isFile()) return QDir::cleanPath(candidate);
  }
  return ":/frame/lorvane.hlp";
}

void HelpWindow::ShowTopic(const QString& keyword) {
  show();
  if (!placed_) {
    // The first showing puts the window over the frame, decorations and all inside the
    // frame's screen, and never larger than that screen.
    placed_ = true;
    const QWidget* owner = parentWidget();
    const QScreen* screen = owner != nullptr ? owner->screen() : QGuiApplication::primaryScreen();
    if (screen != nullptr) {
      const QRect area = screen->availableGeometry();
      const QSize decorations = frameGeometry().size() - size();
      resize(std::min(width(), area.width() - decorations.width()),
             std::min(height(), area.height() - decorations.height()));
      QRect wanted(QPoint(0, 0), size() + decorations);
      wanted.moveCenter(owner != nullptr ? owner->frameGeometry().center() : area.center());
      wanted.moveLeft(std::clamp(wanted.left(), area.left(), area.right() + 1 - wanted.width()));
      wanted.moveTop(std::clamp(wanted.top(), area.top(), area.bottom() + 1 - wanted.height()));
      move(wanted.topLeft());
    }
  }
  raise();
  activateWindow();
  browser_->scrollToAnchor(keyword);
}

}  // namespace lorvane
