// setup: installs the viewer from the folder this program lies in. Its one command line
// form besides the dialog, --help, runs without a display.

#include <QApplication>
#include <QTimer>
#include <cstdio>
#include <cstring>

#include "platform/qt_hooks.h"
#include "setup/install_dialog.h"

namespace {

constexpr const char* kUsage =
    "usage: setup\n"
    "         install Lorvane from the folder that holds setup, in a dialog;\n"
    "         exits with 0 after a complete install, 1 otherwise\n"
    "       setup --help\n"
    "         print this text\n";

}  // namespace

int main(int argc, char** argv) {
  if (argc >= 2 && (std::strcmp(argv[1], "--help") == 0 || std::strcmp(argv[1], "-h") == 0)) {
    std::fputs(kUsage, stdout);
    return 0;
  }
  // A long option the program does not know is refused before Qt looks for a display;
  // Qt's own options have a single dash.
  for (int i = 1; i < argc; ++i) {
    if (std::strncmp(argv[i], "--", 2) == 0) {
      std::fputs(kUsage, stderr);
      return 2;
    }
  }
  QApplication app(argc, argv);
  QApplication::setApplicationName("Install");
  if (QApplication::arguments().size() > 1) {
    std::fputs(kUsage, stderr);
    return 2;
  }
  platform::InstallQtHooks();
  setup::InstallDialog dialog(QApplication::applicationFilePath());
  QObject::connect(&dialog, &QDialog::finished, &app, &QApplication::quit);
  dialog.show();
  // Set-up runs once the window is up, so the About box stands in front of it.
  QTimer::singleShot(0, &dialog, &setup::InstallDialog::SetUp);
  const int result = QApplication::exec();
  // Scripts can tell a complete install from one that failed or was left.
  if (result != 0) return result;
  return dialog.LastOutcome() == setup::InstallOutcome::Complete ? 0 : 1;
}
