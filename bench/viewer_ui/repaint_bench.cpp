// Times what the viewer does for one user action on a large file: the key or thumb move
// itself and the repaint that follows, on the real widget drawn offscreen.
//   lorvane_bench_viewer_ui FILE SETTINGS_INI
#include "settings/settings.h"
#include "viewer/lg_list_box.h"
#include "viewer/view_window.h"

#include <QApplication>
#include <QElapsedTimer>
#include <QScrollBar>
#include <QTest>

#include <algorithm>
#include <cstdio>
#include <functional>
#include <random>
#include <vector>

namespace {

// QElapsedTimer counts nanoseconds, so dividing by 1e6 gives milliseconds with sub-millisecond
// precision.
double Milliseconds(const QElapsedTimer& timer) { return timer.nsecsElapsed() / 1e6; }

// Takes the samples by value and sorts that copy. With the 50 runs used here the median is the
// element at index 25 and the worst is the last one.
void Report(const char* name, std::vector<double> samples) {
  std::sort(samples.begin(), samples.end());
  std::printf("%-14s median %7.3f ms  worst %7.3f ms  (%zu runs)\n", name,
              samples[samples.size() / 2], samples.back(), samples.size());
}

}  // namespace

int main(int argc, char** argv) {
  QApplication app(argc, argv);
  if (argc < 3) {
    std::fprintf(stderr, "usage: %s FILE SETTINGS_INI\n", argv[0]);
    return 2;
  }
  lorvane::Settings settings;
  settings.settingsPath = argv[2];

  QElapsedTimer timer;
  timer.start();
  lorvane::ViewerState shared;
  auto* view = new lorvane::ViewWindow(argv[1], lorvane::ViewKind::OrdinaryFile, settings, shared);
  view->resize(1000, 800);
  view->show();  // the first show loads the file
  // Covers construction, resize and the first show, which loads the file. It is taken before
  // waiting for exposure, so the wait is not counted.
  const double openMs = Milliseconds(timer);
  if (!QTest::qWaitForWindowExposed(view)) {
    std::fprintf(stderr, "the window was never exposed\n");
    return 1;
  }
  lorvane::LgListBox& list = view->List();
  std::printf("open (Ascii)   %9.1f ms  %lld lines\n", openMs,
              static_cast<long long>(list.ShownLineCount().value()));
  // An empty file stops the bench here, because the Go To Line step below needs a last line to
  // exist.
  if (list.ShownLineCount() == lorvane::LineCount{0}) return 1;

  const int runs = 50;
  // Each sample covers the action plus a synchronous repaint of the viewport, so drawing the newly
  // visible lines is part of the time.
  auto measure = [&](const char* name, const std::function<void(int)>& action) {
    std::vector<double> samples;
    for (int i = 0; i < runs; ++i) {
      QElapsedTimer t;
      t.start();
      action(i);
      list.viewport()->repaint();
      samples.push_back(Milliseconds(t));
    }
    Report(name, samples);
  };
  measure("End", [&](int) {
    // Home is pressed first so every run starts End from the top. The sample therefore includes
    // both key presses.
    QTest::keyClick(&list, Qt::Key_Home);
    QTest::keyClick(&list, Qt::Key_End);
  });
  measure("Home", [&](int) {
    QTest::keyClick(&list, Qt::Key_End);
    QTest::keyClick(&list, Qt::Key_Home);
  });
  measure("PageDown", [&](int) { QTest::keyClick(&list, Qt::Key_PageDown); });
  // The fixed seed makes the thumb positions the same on every run of the bench.
  std::mt19937 random(7);
  QScrollBar* bar = list.verticalScrollBar();
  measure("thumb drag", [&](int) {
    std::uniform_int_distribution<int> position(bar->minimum(), bar->maximum());
    // Holding the slider down around the position change makes it act as a drag rather than a
    // single step.
    bar->setSliderDown(true);
    bar->setSliderPosition(position(random));
    bar->setSliderDown(false);
  });

  // Go To Line with the last line's number, as the dialog's answer does.
  const lorvane::LineNumber lastLine =
      lorvane::LineAfter(list.ShownLineCount()) - lorvane::LineCount{1};
  timer.restart();
  // The current line is set before the top line, in the same order the Go To Line answer uses.
  list.SetCurrentLine(lastLine, lorvane::Selection::Drop);
  list.SetTopLine(lastLine);
  list.viewport()->repaint();
  const double gotoMs = Milliseconds(timer);
  const auto lastText = list.Lines().TextAt(lastLine);
  std::printf("go to last     %9.3f ms  line %lld (%s, %zu characters)\n", gotoMs,
              static_cast<long long>(lorvane::ShownNumber(lastLine)),
              list.CurrentLine() == lastLine && lastText ? "shown" : "MISSING",
              lastText ? lastText->size() : 0);

  // Place the current line in the middle of the file, switch to Hex and back.
  list.SetCurrentLine(lorvane::LineFromShown(list.ShownLineCount().value() / 2),
                      lorvane::Selection::Drop);
  const auto before = list.Lines().LineAt(list.CurrentLine())->offset;
  // The new mode goes into the settings before Reload. Reload gets true only for Hex, as the
  // mode-change bench does.
  settings.viewType = lorvane::ViewMode::Hex;
  timer.restart();
  view->Reload(true);
  list.viewport()->repaint();
  const double hexMs = Milliseconds(timer);
  const auto hexOffset = list.Lines().LineAt(list.CurrentLine())->offset;
  // The ratio compares the Hex reload with the first open of the same file in Ascii.
  std::printf("to Hex         %9.1f ms  (%.2fx open)  line %lld, offset %lld -> %lld\n", hexMs,
              hexMs / openMs, static_cast<long long>(lorvane::ShownNumber(list.CurrentLine())),
              static_cast<long long>(lorvane::ShownNumber(before)),
              static_cast<long long>(hexOffset.value()));
  settings.viewType = lorvane::ViewMode::Ascii;
  timer.restart();
  view->Reload(false);
  list.viewport()->repaint();
  const double asciiMs = Milliseconds(timer);
  std::printf("back to Ascii  %9.1f ms  (%.2fx open)  line %lld, offset %lld\n", asciiMs,
              asciiMs / openMs, static_cast<long long>(lorvane::ShownNumber(list.CurrentLine())),
              static_cast<long long>(
                  lorvane::ShownNumber(list.Lines().LineAt(list.CurrentLine())->offset)));
  // The window is deleted while the QApplication still exists.
  delete view;
  return 0;
}
