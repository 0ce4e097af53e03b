#pragma once

#include "viewer/types.h"

#include <cstddef>
#include <string>
#include <string_view>

namespace lorvane {

// The settings the line builder reads at the start of every load.
struct LineBuildOptions {
  ViewMode mode = ViewMode::Ascii;
  int lineLength = 255;  // 20...1024
  int tabLength = 8;     // 1...25 in the dialog; at least 1 for the builder
  bool expandTabs = true;
  bool showEdit = false;
  bool replace = false;

  // The options with LineLength and TabLength brought into the ranges the builder needs.
  [[nodiscard]] LineBuildOptions Normalized() const;
};

// Builds the display text of text-mode lines one byte at a time. The same machine both
// indexes a file (where each line starts) and rebuilds a single line on demand, so the
// two can never disagree.
class TextLineBuilder {
 public:
  explicit TextLineBuilder(const LineBuildOptions& options);

  enum class Step {
    Placed,        // the byte went into the current line (or was dropped)
    EmitBefore,    // the line was full: emit it; the byte starts the next line
    EmitAfter,     // a line feed ended the line: emit it; the next line starts after the byte
  };

  // Feeds one byte. On EmitBefore the byte has NOT been consumed: emit, Reset(), then
  // feed the same byte again. On EmitAfter the byte is consumed.
  Step Feed(unsigned char b);

  [[nodiscard]] const std::string& Text() const { return text_; }
  [[nodiscard]] std::size_t Length() const { return text_.size(); }
  void Reset();

  // When true the text of a line equals its bytes up to the line feed, and wrapping can
  // be decided by counting bytes: no tab expansion, no edit marks.
  [[nodiscard]] static bool BytesAreCells(const LineBuildOptions& options, bool sawTab);

 private:
  void Place(unsigned char b);
  void PlaceTab();

  LineBuildOptions options_;
  std::string text_;
  bool lastWasCarriageReturn_ = false;
};

// "0000:1234": the high and low 16 bits of a 32-bit offset in upper-case hex.
[[nodiscard]] std::string HexAddress(std::uint32_t offset);
// Two upper-case hex digits of one byte.
void AppendHexByte(std::string& out, unsigned char b);

// The 77-character line of the hex view for up to 16 bytes at `address`.
[[nodiscard]] std::string BuildHexLine(std::uint32_t address, const unsigned char* bytes,
                                       std::size_t count);
inline constexpr std::size_t kHexLineLength = 77;
inline constexpr std::size_t kHexBytesPerLine = 16;

}  // namespace lorvane
