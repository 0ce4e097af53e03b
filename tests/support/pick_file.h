#pragma once

#include <QFileDialog>
#include <QLineEdit>
#include <QString>

#include <string>

namespace testing_support {

// Chooses `path` in Qt's own file dialog and accepts it, as a user typing the full name
// would. QFileDialog::selectFile leaves the name field alone while that field has the
// focus, which it gets or not depending on when the window manager activates the dialog;
// an accept with an empty field then does nothing and the dialog waits for ever.
inline void PickFile(QFileDialog& dialog, const std::string& path) {
  auto* name = dialog.findChild<QLineEdit*>(QStringLiteral("fileNameEdit"));
  if (name != nullptr) {
    name->setText(QString::fromStdString(path));
  } else {
    dialog.selectFile(QString::fromStdString(path));
  }
  QMetaObject::invokeMethod(&dialog, "accept", Qt::DirectConnection);
}

}  // namespace testing_support
