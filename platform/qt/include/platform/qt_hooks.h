#pragma once

class QWidget;

namespace platform {

// Installs the Qt message box, override cursor and event pump into the platform layer's
// hooks (platform/ui.h). Call once, after the QApplication exists.
void InstallQtHooks();

// The width a window needs for its caption: the title's text, the window manager's icon
// and buttons, and some room to spare.
[[nodiscard]] int CaptionWidth(const QWidget& window);

// Widens every dialog the program shows, when it opens, to at least its CaptionWidth, so
// that no caption is cut short. InstallQtHooks calls it.
void InstallCaptionFitting();

}  // namespace platform
