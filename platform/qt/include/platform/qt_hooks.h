#pragma once

namespace platform {

// Installs the Qt message box, override cursor and event pump into the platform layer's
// hooks (platform/ui.h). Call once, after the QApplication exists.
void InstallQtHooks();

}  // namespace platform
