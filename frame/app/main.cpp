// lorvane: the file viewer.
//   lorvane [FILE]            open FILE in the frame (or show the open dialog)
//   lorvane --dump MODE FILE  print the display lines of FILE (MODE ascii, raw, hex, text)
//   lorvane --list FILE       print the members of a ZIP or LZH archive
// The two commands run without a display: they are handled before Qt starts.

#include "frame/archive_commands.h"
#include "frame/display_image.h"
#include "frame/dump_command.h"
#include "frame/frame_window.h"
#include "frame/search_commands.h"
#include "platform/qt_hooks.h"

#ifdef LORVANE_HAVE_BINDING
#include "list_command.h"
#include "program_libraries.h"
#endif

#include <QApplication>
#include <QStringList>

#include <cstdio>
#include <cstring>
#include <filesystem>
#include <iostream>

namespace {

int Usage() {
  std::fprintf(stderr,
               "usage: lorvane [FILE]\n"
               "       lorvane --dump ascii|raw|hex|text FILE\n"
               "       lorvane --list FILE\n");
  return 2;
}

}  // namespace

int main(int argc, char** argv) {
  if (argc >= 2 && std::strcmp(argv[1], "--dump") == 0) {
    if (argc != 4) return Usage();
    return lorvane::RunDumpCommand(argv[2], argv[3], stdout, stderr);
  }
  if (argc >= 2 && std::strcmp(argv[1], "--list") == 0) {
    if (argc != 3) return Usage();
#ifdef LORVANE_HAVE_BINDING
    return lorvane::RunListCommand(argv[2], std::cout, std::cerr);
#else
    std::fprintf(stderr, "lorvane: this build has no archive support\n");
    return 1;
#endif
  }

  QApplication app(argc, argv);
  QApplication::setApplicationName("LORVANE");
  platform::InstallQtHooks();

#ifdef LORVANE_HAVE_BINDING
  {
    // The optional libraries are bound before the frame exists, from the same settings
    // file the frame is about to locate.
    std::error_code error;
    lorvane::BindLibraries(
        lorvane::SettingsStore(lorvane::SettingsStore::Locate(std::filesystem::current_path(error))));
  }
#endif

  QStringList arguments = QApplication::arguments();
  arguments.removeFirst();
  int result = 0;
  {
    lorvane::InstallArchiveCommands();
    lorvane::RegisterSearchCommands();
    lorvane::InstallImageWindows(lorvane::Libraries());
    lorvane::FrameWindow frame;
    frame.Start(arguments);
    result = QApplication::exec();
  }
#ifdef LORVANE_HAVE_BINDING
  lorvane::ReleaseLibraries();
#endif
  return result;
}
