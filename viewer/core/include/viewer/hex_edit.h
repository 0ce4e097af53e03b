#pragma once

#include "viewer/types.h"

#include <functional>
#include <optional>
#include <string>
#include <string_view>

namespace lorvane {

class LineStore;

// The hexadecimal field of a hex line is 47 characters (16 pairs and their separators) at
// positions 11...57 (further right by the width of a longer address: see HexFieldStartIn);
// the character field is the line's last 16 characters.
inline constexpr std::size_t kHexFieldStart = 11;
inline constexpr std::size_t kHexFieldLength = 47;
inline constexpr std::size_t kCharFieldLength = 16;

// The hexadecimal field of a hex line with its tabs shown as spaces (the editor's text);
// empty when the line is too short to hold one.
[[nodiscard]] std::string HexFieldOf(std::string_view line);
// The last 16 characters of a line (all of it when shorter).
[[nodiscard]] std::string CharFieldOf(std::string_view line);

// The hexadecimal text for new characters: a pair whose character did not change keeps its
// starting digits (so bytes shown as "." keep their value); any other pair becomes the two
// upper-case digits of the new character's byte. Pairs are separated by single spaces.
[[nodiscard]] std::string HexFromChars(std::string_view chars, std::string_view startChars,
                                       std::string_view startHex);

// The 16 characters a 47-character hexadecimal text shows, or nothing when it holds a
// character other than a hex digit, a space or a tab. A pair that begins with a blank shows
// as a space; a byte below 32 or above 127 as ".".
[[nodiscard]] std::optional<std::string> CharsFromHex(std::string_view hex);

// What OK in the hex editor does with the two texts.
struct HexEditOutcome {
  std::string error;       // the message to show; the dialog then stays open
  bool changed = false;    // the line was rewritten
  std::string hexField;    // 47 characters with tab separators, when changed
  std::string charField;   // 16 characters, when changed
};
[[nodiscard]] HexEditOutcome AcceptHexEdit(std::string_view hex, std::string_view chars,
                                           std::string_view startHex);

// The line with its two fields replaced.
[[nodiscard]] std::string ReplaceHexFields(std::string line, std::string_view hexField,
                                           std::string_view charField);

// Writes the bytes the hex lines of `store` stand for (the file as loaded, with every edited
// line in place) to `target`: into a new file beside it, renamed over it only when every
// byte was written, with the target's permissions. A pair of two blanks ends the data.
// Returns false, leaving any old target whole, on failure.
[[nodiscard]] bool WriteHexLines(const LineStore& store, const std::string& target);

// Asks for the target of a save (the file dialog, with `suggested` as the initial name);
// returns an empty name when the user cancels.
using SaveTargetChooser = std::function<std::string(const std::string& suggested)>;

// The Save File command: asks for the target, refuses a read-only one, asks before
// overwriting, writes, and reports the outcome in message boxes. Returns true when the
// file was saved (the caller then clears its modified flag).
bool SaveHexLines(const LineStore& store, const std::string& suggested,
                  const SaveTargetChooser& chooseTarget);

}  // namespace lorvane
