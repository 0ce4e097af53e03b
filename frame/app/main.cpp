// lorvane: the file viewer. Every form but opening windows runs without a display: those
// forms are handled before Qt starts. kUsage lists them all.

#include "disksearch/search_command.h"
#include "frame/archive_commands.h"
#include "frame/compare_command.h"
#include "frame/disk_search_commands.h"
#include "frame/display_image.h"
#include "frame/dump_command.h"
#include "frame/filter_command.h"
#include "frame/frame_window.h"
#include "frame/services.h"
#include "platform/host.h"
#include "platform/qt_hooks.h"
#include "printing/print_commands.h"

#ifdef LORVANE_HAVE_BINDING
#include "list_command.h"
#include "program_libraries.h"
#endif

#include <QApplication>
#include <QStringList>

#include <algorithm>
#include <cstdio>
#include <cstring>
#include <filesystem>
#include <iostream>
#include <string>
#include <vector>

namespace {

// One row per command line form.
constexpr const char* kUsage =
    "usage: lorvane [FILE...]\n"
    "         open each FILE in a viewer window (no FILE: the open dialog, then the\n"
    "         start-up options on Cancel)\n"
    "       lorvane --follow FILE...\n"
    "         open each FILE and keep its last line in view as the file grows, as\n"
    "         tail -f does; a rotated or truncated FILE is reopened by its name\n"
    "       lorvane [FILE...] --compare     (or \\c)\n"
    "         open the files, then compare all views\n"
    "       lorvane --find-files            (or \\ff)\n"
    "         start with the disk file search; the program ends when it is closed\n"
    "       lorvane --find-words            (or \\wf)\n"
    "         start with the disk word search\n"
    "       lorvane --compare-lines [--mode ascii|raw|text|hex] FILE FILE...\n"
    "         compare the display lines of the files with the first one's, as Compare\n"
    "         All Views does; exit 0 when they agree, 1 on a difference, 2 on trouble\n"
    "       lorvane --filter [--regex] [--case] [--mode ascii|raw|text|hex] [--encoding NAME] PATTERN FILE...\n"
    "         print the display lines of each FILE that PATTERN (a text, or with --regex\n"
    "         an expression) matches as LINE:text, FILE:LINE:text for several files; case\n"
    "         counts only with --case; exit 0 when a line matched, 1 when none, 2 on trouble\n"
    "       lorvane --dump ascii|raw|hex|text FILE\n"
    "         write the display lines of FILE to standard output as a saved view\n"
    "       lorvane --dump ascii|raw|hex|text --encoding NAME FILE\n"
    "         the same with FILE's text read as NAME (utf-8, utf-16le, utf-16be,\n"
    "         latin-1, windows-1252, legacy) instead of as detected\n"
    "       lorvane --list ARCHIVE\n"
    "         print the member lines of a ZIP or LZH archive\n"
    "       lorvane --print [--printer NAME] [--copies N] [--line-numbers] [--page-numbers]\n"
    "                       [--mode ascii|raw|text|hex] FILE\n"
    "         print every display line of FILE on a printer of WIN.INI (default: the\n"
    "         default printer) with no dialog; says where the output went\n"
    "       lorvane --disk-search [--words [--regex]] [--case] [--archives] [--no-subdirs]\n"
    "                [--at-least N | --at-most N] [--since M/D/YYYY] [--all-drives] TEXT DIR\n"
    "         search DIR (or with --all-drives every mounted disk) for files whose name\n"
    "         matches the mask TEXT, or with --words for files that hold the word TEXT\n"
    "         (with --regex, a line that matches the regular expression TEXT);\n"
    "         print the hits in list order and the summary line last\n"
    "       lorvane --help\n"
    "         print this text\n";

// Exit code 2 matches "trouble" in the forms that document it.
int Usage() {
  std::fputs(kUsage, stderr);
  return 2;
}

// The disk search for scripts: the dialog's engine and checks, no display.
int DiskSearchCommand(const std::vector<std::string>& args) {
  // Stays empty unless --archives is given and the archive library binds. The search then runs
  // without looking into archives.
  lorvane::ArchiveSearch archives;
#ifdef LORVANE_HAVE_BINDING
  lorvane::LibraryBinding binding;
  if (std::find(args.begin(), args.end(), "--archives") != args.end()) {
    // Only the archive library is requested, since this form shows no images.
    binding.Bind({.viewBmpPcx = false, .viewGif = false, .viewZip = true}, lorvane::Edition::Full);
    if (binding.IsLoaded(lorvane::OptionalLibrary::Archive)) {
      archives = lorvane::ArchiveSearchThrough(binding.Archive());
    } else {
      std::cerr << lorvane::NotLoadedMessage(lorvane::OptionalLibrary::Archive) << '\n';
    }
  }
#endif
  // Many thousands of lines may follow; they need not wait for C stdio.
  std::ios::sync_with_stdio(false);
  // The arguments go on whole, --archives included, for the shared parser to check.
  return lorvane::RunDiskSearchCommand(args, archives, std::cout, std::cerr);
}

}  // namespace

int main(int argc, char** argv) {
  // What the platform layer keeps for this process, the loaded libraries included.
  platform::Host host;
  platform::InstallHost(&host);
  // Help is answered before the settings file is looked for.
  if (argc >= 2 && (std::strcmp(argv[1], "--help") == 0 || std::strcmp(argv[1], "-h") == 0)) {
    std::fputs(kUsage, stdout);
    return 0;
  }
  // The settings file is looked for once, in the directory the program was started from;
  // a directory removed meanwhile leaves it to the Windows directory.
  std::error_code cwdError;
  std::filesystem::path startDir = std::filesystem::current_path(cwdError);
  // A failed current_path leaves an empty path, which StartedIn takes as the case where no start
  // directory is known.
  if (cwdError) startDir.clear();
  lorvane::Services services = lorvane::Services::StartedIn(startDir);
  if (argc >= 2 && std::strcmp(argv[1], "--dump") == 0) {
    // The long form is exactly "--dump MODE --encoding NAME FILE", for example "--dump hex
    // --encoding latin-1 a.txt", with argv[2] the mode and argv[5] the file.
    if (argc == 6 && std::strcmp(argv[3], "--encoding") == 0) {
      const std::optional<lorvane::TextEncoding> encoding = lorvane::EncodingFromName(argv[4]);
      if (!encoding) {
        std::fprintf(stderr, "lorvane: unknown encoding \"%s\"\n", argv[4]);
        return 2;
      }
      return lorvane::RunDumpCommand(services.Store(), argv[2], argv[5], stdout, stderr, encoding);
    }
    // Otherwise only "--dump MODE FILE" is accepted.
    if (argc != 4) return Usage();
    return lorvane::RunDumpCommand(services.Store(), argv[2], argv[3], stdout, stderr);
  }
  if (argc >= 2 && std::strcmp(argv[1], "--compare-lines") == 0) {
    // Everything after the form's name is passed on, and the command checks its own options and
    // file count.
    return lorvane::RunCompareCommand(services.Store(), std::vector<std::string>(argv + 2, argv + argc),
                                      stdout, stderr);
  }
  if (argc >= 2 && std::strcmp(argv[1], "--filter") == 0) {
    return lorvane::RunFilterCommand(services.Store(), std::vector<std::string>(argv + 2, argv + argc),
                                     stdout, stderr);
  }
  if (argc >= 2 && std::strcmp(argv[1], "--list") == 0) {
    // Exactly one archive is taken.
    if (argc != 3) return Usage();
#ifdef LORVANE_HAVE_BINDING
    return lorvane::RunListCommand(argv[2], std::cout, std::cerr);
#else
    std::fprintf(stderr, "lorvane: this build has no archive support\n");
    return 1;
#endif
  }

  if (argc >= 2 && std::strcmp(argv[1], "--print") == 0) {
    return lorvane::RunPrintCommand(services.Store(), std::vector<std::string>(argv + 2, argv + argc));
  }

  if (argc >= 2 && std::strcmp(argv[1], "--disk-search") == 0) {
    return DiskSearchCommand(std::vector<std::string>(argv + 2, argv + argc));
  }

  // Each headless form has returned by now, so a display is needed only from here.
  QApplication app(argc, argv);
  QApplication::setApplicationName("LORVANE");
  platform::InstallQtHooks();

#ifdef LORVANE_HAVE_BINDING
  // The optional libraries are bound before the frame exists, from the frame's settings file.
  lorvane::BindLibraries(services.Libraries(), services.Store());
#endif

  QStringList arguments = QApplication::arguments();
  // Drops the program name, leaving the files and the \c, \ff and \wf switches for Start.
  arguments.removeFirst();
  int result = 0;
  {
    // The frame lives in its own block, so it is destroyed before the libraries are released.
    lorvane::FrameWindow frame(services);
    lorvane::InstallArchiveCommands(frame);
    lorvane::InstallDiskSearchCommands(
        frame, lorvane::SearchListPrinter(services.Store(), services.Viewers().globals, services.Printing()));
    lorvane::InstallImageWindows(frame, services.Libraries());
    frame.Start(arguments);
    // The start-up may end the program at once ("&Close Lorvane", a disk search closed
    // without a choice); the event loop then has nothing to run.
    if (frame.isVisible()) result = QApplication::exec();
  }
#ifdef LORVANE_HAVE_BINDING
  // Released only after every window that could use the libraries is gone.
  services.Libraries().Release();
#endif
  return result;
}
