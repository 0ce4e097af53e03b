#include "platform/qt_hooks.h"

#include "platform/ui.h"

#include <QApplication>
#include <QCoreApplication>
#include <QCursor>
#include <QMessageBox>
#include <QString>

namespace platform {
namespace {

QMessageBox::Icon QtIcon(BoxIcon icon) {
  switch (icon) {
    case BoxIcon::Stop: return QMessageBox::Critical;
    case BoxIcon::Exclamation: return QMessageBox::Warning;
    case BoxIcon::Information: return QMessageBox::Information;
    case BoxIcon::Question: return QMessageBox::Question;
    case BoxIcon::None: break;
  }
  return QMessageBox::NoIcon;
}

QMessageBox::StandardButtons QtButtons(BoxButtons buttons) {
  switch (buttons) {
    case BoxButtons::YesNo: return QMessageBox::Yes | QMessageBox::No;
    case BoxButtons::OkCancel: return QMessageBox::Ok | QMessageBox::Cancel;
    case BoxButtons::Ok: break;
  }
  return QMessageBox::Ok;
}

BoxAnswer ShowQtBox(const MessageBoxRequest& request) {
  if (request.beep == Beep::Yes) QApplication::beep();
  // The box belongs to the active window, as the old boxes did, so it stays on top of it.
  QMessageBox box(QtIcon(request.icon), QString::fromStdString(request.caption),
                  QString::fromStdString(request.text), QtButtons(request.buttons),
                  QApplication::activeWindow());
  // Texts carry outside names (archive members, files): shown as they are, never as markup.
  box.setTextFormat(Qt::PlainText);
  switch (box.exec()) {
    case QMessageBox::Yes: return BoxAnswer::Yes;
    case QMessageBox::No: return BoxAnswer::No;
    case QMessageBox::Cancel: return BoxAnswer::Cancel;
    default: break;
  }
  // Closing a Yes/No box through its title bar counts as No, an OK/Cancel box as Cancel.
  switch (request.buttons) {
    case BoxButtons::YesNo: return BoxAnswer::No;
    case BoxButtons::OkCancel: return BoxAnswer::Cancel;
    case BoxButtons::Ok: break;
  }
  return BoxAnswer::Ok;
}

}  // namespace

void InstallQtHooks() {
  SetMessageBoxHandler(ShowQtBox);
  SetWaitCursorHandler({[] { QApplication::setOverrideCursor(QCursor(Qt::WaitCursor)); },
                        [] { QApplication::restoreOverrideCursor(); }});
  // A long task polls the pump; once the application is quitting it should stop.
  static bool quitting = false;
  quitting = false;
  QObject::connect(qApp, &QCoreApplication::aboutToQuit, [] { quitting = true; });
  SetPumpHandler([] {
    QCoreApplication::processEvents();
    return !quitting && !QCoreApplication::closingDown();
  });
}

}  // namespace platform
