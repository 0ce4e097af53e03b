#include "frame/help_window.h"

#include <QCoreApplication>
#include <QDir>
#include <QFileInfo>
#include <QTextBrowser>
#include <QUrl>
#include <QVBoxLayout>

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
  raise();
  activateWindow();
  browser_->scrollToAnchor(keyword);
}

}  // namespace lorvane
