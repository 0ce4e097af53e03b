// Times a change of the view mode, as the View menu makes it: every viewer reloads in the
// new mode and repaints, then the mode is stored in the settings file (timed apart: it is
// synced to disk, which on a busy disk is the slow part). Done on a small file and on a
// large one; for the large one the time the loader alone takes to index it in each mode is
// printed beside it, which is what a mode change should cost there.
//   lorvane_bench_mode_change SMALL_FILE LARGE_FILE SETTINGS_INI
#include "settings/settings.h"
#include "viewer/document.h"
#include "viewer/lg_list_box.h"
#include "viewer/view_window.h"

#include <QApplication>
#include <QElapsedTimer>
#include <QTest>

#include <algorithm>
#include <cstdio>
#include <filesystem>
#include <vector>

namespace {

using lorvane::ViewMode;

double Milliseconds(const QElapsedTimer& timer) { return static_cast<double>(timer.nsecsElapsed()) / 1e6; }

const char* Name(ViewMode mode) {
  switch (mode) {
    case ViewMode::Ascii: return "Ascii";
    case ViewMode::RawAscii: return "Raw";
    case ViewMode::Hex: return "Hex";
    case ViewMode::TextOnly: return "Text-only";
  }
  return "?";
}

constexpr ViewMode kCycle[] = {ViewMode::RawAscii, ViewMode::Hex, ViewMode::TextOnly, ViewMode::Ascii};

// Median time of each change in the cycle Ascii -> Raw -> Hex -> Text-only -> Ascii.
void TimeModeChanges(const char* label, const char* path, lorvane::Settings& settings, int rounds) {
  settings.viewType = ViewMode::Ascii;
  lorvane::ViewerState shared;
  auto* view = new lorvane::ViewWindow(path, lorvane::ViewKind::OrdinaryFile, settings, shared);
  view->resize(1000, 800);
  view->show();
  if (!QTest::qWaitForWindowExposed(view)) {
    std::fprintf(stderr, "the window was never exposed\n");
    std::exit(1);
  }
  const lorvane::SettingsStore store(settings.settingsPath);
  std::vector<std::vector<double>> samples(std::size(kCycle));
  std::vector<double> writes;
  for (int round = 0; round < rounds; ++round) {
    for (std::size_t k = 0; k < std::size(kCycle); ++k) {
      const ViewMode mode = kCycle[k];
      QElapsedTimer timer;
      timer.start();
      // What the View menu does: reload every viewer in the new mode, then keep the choice.
      settings.viewType = mode;
      view->Reload(mode == ViewMode::Hex ? 1 : 0 != 0);
      view->List().viewport()->repaint();
      QCoreApplication::processEvents();
      samples[k].push_back(Milliseconds(timer));
      timer.restart();
      store.Write("ViewType", lorvane::ViewModeText(mode));
      writes.push_back(Milliseconds(timer));
      if (view->List().Lines().Mode() != mode) {
        std::fprintf(stderr, "the view did not change to %s\n", Name(mode));
        std::exit(1);
      }
    }
  }
  for (std::size_t k = 0; k < std::size(kCycle); ++k) {
    std::sort(samples[k].begin(), samples[k].end());
    std::printf("%-6s to %-9s  median %9.3f ms  worst %9.3f ms  (%d runs)\n", label, Name(kCycle[k]),
                samples[k][samples[k].size() / 2], samples[k].back(), rounds);
  }
  std::sort(writes.begin(), writes.end());
  std::printf("%-6s settings write    median %9.3f ms  worst %9.3f ms  (after the view changed)\n", label,
              writes[writes.size() / 2], writes.back());
  delete view;
}

}  // namespace

int main(int argc, char** argv) {
  QApplication app(argc, argv);
  if (argc < 4) {
    std::fprintf(stderr, "usage: %s SMALL_FILE LARGE_FILE SETTINGS_INI\n", argv[0]);
    return 2;
  }
  lorvane::Settings settings;
  settings.settingsPath = argv[3];
  std::printf("small file: %s, %lld bytes\n", argv[1],
              static_cast<long long>(std::filesystem::file_size(argv[1])));
  TimeModeChanges("small", argv[1], settings, 20);

  std::printf("large file: %s, %lld bytes\n", argv[2],
              static_cast<long long>(std::filesystem::file_size(argv[2])));
  for (ViewMode mode : kCycle) {
    lorvane::Settings alone = settings;
    alone.viewType = mode;
    std::vector<double> samples;
    for (int run = 0; run < 3; ++run) {
      lorvane::LineStore lines;
      QElapsedTimer timer;
      timer.start();
      if (!lorvane::LoadDocument(argv[2], alone.BuildOptions(), lines).Ok()) return 1;
      samples.push_back(Milliseconds(timer));
    }
    std::sort(samples.begin(), samples.end());
    std::printf("large  index as %-9s median %9.3f ms  (loader alone)\n", Name(mode), samples[1]);
  }
  TimeModeChanges("large", argv[2], settings, 3);
  return 0;
}
