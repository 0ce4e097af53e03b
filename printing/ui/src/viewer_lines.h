#pragma once

// A viewer's lines as printing takes them: their text as the store holds it, and how that
// text stands for characters.

#include "printing/print_jobs.h"
#include "printing/text_printer.h"
#include "viewer/line_store.h"
#include "viewer/text_decode.h"

#include <optional>

namespace lorvane {

// UTF-8 for a decoded file in a text mode; bytes of the legacy table otherwise.
[[nodiscard]] inline LineText LineTextOf(const LineStore& lines) {
  return LinesAreUtf8(lines) ? LineText::Utf8 : LineText::Bytes;
}

// How printing tells the characters of UTF-8 lines apart and measures them: as the viewer
// does. Nothing for text of bytes.
[[nodiscard]] inline std::optional<Utf8Characters> CharactersOf(LineText text) {
  if (text != LineText::Utf8) return std::nullopt;
  return Utf8Characters{&Utf8CodeAt, &CharCells};
}

// Walks the lines of `lines` as they are held.
[[nodiscard]] inline LineWalker WalkerOf(const LineStore& lines) {
  return [&lines](LineNumber first, LineNumber last, const LineVisit& visit) {
    lines.VisitLines(first, last, [&visit](LineNumber n, const DisplayLine& line) {
      return visit(n, line.text);
    });
  };
}

}  // namespace lorvane
