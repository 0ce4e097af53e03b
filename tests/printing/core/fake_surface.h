#pragma once

#include "printing/text_printer.h"

#include <string>
#include <vector>

namespace lorvane::testing {

// A page of fixed metrics that records what is drawn on which page: every character is
// 5 pixels wide, every line 10 pixels high, the page 500 by 200 pixels at 100 pixels per
// inch.
class FakeSurface : public PrintSurface {
 public:
  struct Drawn {
    int page;
    int x;
    int y;
    std::string text;
  };

  Metrics Measure() const override { return metrics; }
  int TextWidth(std::string_view text) const override {
    return static_cast<int>(text.size()) * metrics.charWidth;
  }
  void DrawText(int x, int y, std::string_view text) override {
    drawn.push_back({pagesEnded + 1, x, y, std::string(text)});
  }
  void EndPage() override { ++pagesEnded; }

  // The texts drawn on one page (1-based), top to bottom, one row per y; texts drawn on
  // the same row are joined.
  std::vector<std::string> Rows(int page) const {
    std::vector<std::string> rows;
    int lastY = -1;
    for (const Drawn& d : drawn) {
      if (d.page != page) continue;
      if (d.y == lastY) rows.back() += d.text;
      else rows.push_back(d.text);
      lastY = d.y;
    }
    return rows;
  }

  Metrics metrics{10, 5, 500, 200, 100, 100};
  std::vector<Drawn> drawn;
  int pagesEnded = 0;
};

// A monitor whose cancel comes after a given number of questions.
class CountingMonitor : public PrintMonitor {
 public:
  explicit CountingMonitor(int cancelAfter = -1) : cancelAfter_(cancelAfter) {}
  void SetCaption(std::string_view caption) override { captions.emplace_back(caption); }
  bool Cancelled() override { return cancelAfter_ >= 0 && ++asked > cancelAfter_; }

  std::vector<std::string> captions;
  int asked = 0;

 private:
  int cancelAfter_;
};

}  // namespace lorvane::testing
