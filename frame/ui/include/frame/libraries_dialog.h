#pragma once

#include <QDialog>

class QLineEdit;

namespace Ui {
class LibrariesDialog;
}

namespace lorvane {

class FrameWindow;
class SettingsStore;

// The dialog "LIBRARIES" (command 183, "&Zentrak"): which optional libraries load at the
// next start, and the user's own unpacking programs. It has no Cancel: closing it from the
// window menu or with Esc leaves every setting as it was.
class LibrariesDialog : public QDialog {
  Q_OBJECT

 public:
  explicit LibrariesDialog(const SettingsStore& store, QWidget* parent = nullptr);
  ~LibrariesDialog() override;

 private:
  void Browse(QLineEdit& field);
  void Ok();

  Ui::LibrariesDialog* ui_;
  const SettingsStore& store_;
};

// Command 183: runs the dialog on the frame's settings file.
void RunLibrariesCommand(FrameWindow& frame);

}  // namespace lorvane
