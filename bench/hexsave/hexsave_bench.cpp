// Times the Save File command on a file loaded in Hex mode after one accepted edit of one
// byte, the save going back over the viewed file itself.
//   hexsave_bench FILE OFFSET BYTE    BYTE as two hex digits, OFFSET a 0-based byte offset
// Prints the load time apart from the save's, and the boxes the save showed.
#include "platform/ui.h"
#include "viewer/document.h"
#include "viewer/hex_edit.h"
#include "viewer/line_builder.h"
#include "viewer/line_store.h"

#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <string>

namespace {

double Since(std::chrono::steady_clock::time_point start) {
  return std::chrono::duration<double>(std::chrono::steady_clock::now() - start).count();
}

}  // namespace

int main(int argc, char** argv) {
  if (argc != 4 || std::string(argv[3]).size() != 2) {
    std::fprintf(stderr, "usage: hexsave_bench FILE OFFSET BYTE\n");
    return 2;
  }
  const std::string path = argv[1];
  const lorvane::FileOffset offset{std::strtoll(argv[2], nullptr, 10)};
  lorvane::Document document(path);
  lorvane::LineStore& store = document.Lines();
  auto start = std::chrono::steady_clock::now();
  if (!document.Load({.mode = lorvane::ViewMode::Hex}).Ok()) {
    std::fprintf(stderr, "hexsave_bench: cannot load %s\n", path.c_str());
    return 1;
  }
  const double load = Since(start);

  // The line that holds the byte, with the byte's pair replaced, as the editor's OK leaves it.
  const lorvane::LineNumber line{offset.value() /
                                 static_cast<lorvane::FileSize>(lorvane::kHexBytesPerLine)};
  std::string text = store.TextAt(line).value_or(std::string());
  const std::size_t pair = static_cast<std::size_t>(
      offset.value() % static_cast<lorvane::FileSize>(lorvane::kHexBytesPerLine));
  std::string hex = lorvane::HexFieldOf(text);
  if (hex.empty()) return 1;
  hex.replace(3 * pair, 2, argv[3]);
  const lorvane::HexEditOutcome edit = lorvane::AcceptHexEdit(hex, lorvane::CharFieldOf(text), lorvane::HexFieldOf(text));
  if (!edit.changed) {
    std::fprintf(stderr, "hexsave_bench: the edit changed nothing (%s)\n", edit.error.c_str());
    return 1;
  }
  store.SetEditedLine(line, lorvane::ReplaceHexFields(text, edit.hexField, edit.charField));

  // Yes to overwriting; the last box says how the save went.
  std::string lastBox;
  platform::SetMessageBoxHandler([&](const platform::MessageBoxRequest& box) {
    lastBox = box.text;
    return box.buttons == platform::BoxButtons::YesNo ? platform::BoxAnswer::Yes : platform::BoxAnswer::Ok;
  });
  start = std::chrono::steady_clock::now();
  const lorvane::HexSaveOutcome outcome = lorvane::SaveHexLines(document, [](const std::string& s) { return s; });
  const double save = Since(start);
  const bool ok = outcome == lorvane::HexSaveOutcome::Saved;
  std::printf("load_seconds=%.3f save_seconds=%.6f ok=%d box=\"%s\"\n", load, save, ok ? 1 : 0, lastBox.c_str());
  return ok ? 0 : 1;
}
