#pragma once

#include <optional>
#include <string_view>

namespace lorvane {

// How the bytes of a file stand for characters in the text modes. Legacy is the table of
// one glyph per byte that every file had before encodings were told apart; the others
// decode characters, which then take one cell each (two for East Asian wide ones).
enum class TextEncoding { Legacy, Utf8, Utf16Le, Utf16Be, Latin1, Windows1252 };

inline constexpr TextEncoding kAllTextEncodings[] = {TextEncoding::Utf8,   TextEncoding::Utf16Le,
                                                     TextEncoding::Utf16Be, TextEncoding::Latin1,
                                                     TextEncoding::Windows1252, TextEncoding::Legacy};

// The name used on the command line and in reports: "utf-8", "utf-16le", "utf-16be",
// "latin-1", "windows-1252", "legacy".
[[nodiscard]] std::string_view EncodingName(TextEncoding encoding);
// The encoding a name stands for, ignoring ASCII case; nothing for an unknown name.
[[nodiscard]] std::optional<TextEncoding> EncodingFromName(std::string_view name);
// Whether every byte is one character of one cell, as in the legacy table: then where
// lines break follows from byte counts alone.
[[nodiscard]] constexpr bool EncodingHasByteCells(TextEncoding encoding) {
  return encoding == TextEncoding::Legacy || encoding == TextEncoding::Latin1 ||
         encoding == TextEncoding::Windows1252;
}
// Whether display text of this encoding is UTF-8 (everything but the legacy table).
[[nodiscard]] constexpr bool EncodingShowsUtf8(TextEncoding encoding) { return encoding != TextEncoding::Legacy; }

}  // namespace lorvane
