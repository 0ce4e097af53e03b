#pragma once

class QDialog;
class QWidget;

namespace platform {

// Installs the Qt message box and override cursor into the platform layer's hooks
// (platform/ui.h). Call once, after the QApplication exists. Called from a worker thread,
// they are run on the GUI thread while the worker waits.
void InstallQtHooks();

// The width a window needs for its caption: the title's text, the window manager's icon
// and buttons, and some room to spare.
[[nodiscard]] int CaptionWidth(const QWidget& window);

// Gives a dialog that is being shown the chrome of a dialog: a title with the system menu
// and the close button but no minimise or maximise button, and the size it opens with held
// (growing only when its layout needs more room), so that the window manager adds no
// resize handle. A dialog built with Qt::WindowMaximizeButtonHint is one meant to be
// resized and is left as it is.
void SetDialogChrome(QDialog& dialog);

// Widens every dialog the program shows, when it opens, to at least its CaptionWidth, so
// that no caption is cut short, and gives it SetDialogChrome. InstallQtHooks calls it.
void InstallCaptionFitting();

}  // namespace platform
