#pragma once

#include "viewer/hex_layout.h"
#include "viewer/line_store.h"
#include "viewer/types.h"

#include <functional>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

namespace lorvane {

class Document;

// The hexadecimal field of a hex line (16 pairs and their separators) and its character
// field (its last 16 characters); where they stand is in hex_layout.h.
inline constexpr std::size_t kHexFieldStart = hex_layout::PairFieldStart();
inline constexpr std::size_t kHexFieldLength = hex_layout::kPairFieldLength;
inline constexpr std::size_t kCharFieldLength = hex_layout::kCharFieldLength;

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

// The 16 characters a hexadecimal field (kHexFieldLength long) shows, or nothing when it holds a
// character other than a hex digit, a space or a tab. A pair that begins with a blank shows
// as a space; a byte below 32 or above 127 as ".".
[[nodiscard]] std::optional<std::string> CharsFromHex(std::string_view hex);

// What OK in the hex editor does with the two texts.
struct HexEditOutcome {
  std::string error;       // the message to show; the dialog then stays open
  bool changed = false;    // the line was rewritten
  std::string hexField;    // kHexFieldLength characters with tab separators, when changed
  std::string charField;   // 16 characters, when changed
};
[[nodiscard]] HexEditOutcome AcceptHexEdit(std::string_view hex, std::string_view chars,
                                           std::string_view startHex);

// The bytes a hex line's text stands for: its pairs up to the first blank pair; nothing when
// a pair is neither two digits nor two blanks.
[[nodiscard]] std::optional<HexLineBytes> HexLineBytesOf(std::string_view line);

// The line with its two fields replaced.
[[nodiscard]] std::string ReplaceHexFields(std::string line, std::string_view hexField,
                                           std::string_view charField);

// What writing the hex lines to a file came to.
struct HexWriteResult {
  // Every byte meant for the file reached it and the file was synced to disk. False after
  // a write error: then nothing may be claimed.
  bool written = false;
  // Edited lines that were not written because the file no longer reaches them (it shrank
  // since it was loaded), in order.
  std::vector<LineNumber> unwritten;
  // Edited lines the file now holds, whose edits the store may drop: the file reads the
  // same (an in-place save only).
  std::vector<LineNumber> settled;
  [[nodiscard]] bool Complete() const { return written && unwritten.empty(); }
};

// Writes a whole copy: the bytes the hex lines of `store` stand for (the file as loaded,
// with every edited line in place) go into a new file beside `target`, which is synced and
// renamed over it only when every byte was written; runs of zero bytes stay holes. The
// copy takes an existing target's permissions, ACL and extended attributes, and its owner
// where the system lets us. A pair of two blanks ends the data. A source that shrank since
// it was loaded ends the copy where it now ends; the edited lines past that are reported.
// On failure any old target is left whole.
[[nodiscard]] HexWriteResult WriteHexLines(const LineStore& store, const std::string& target);

// Writes the edited lines of `store` into `file` itself, the file the store was loaded
// from: each line's bytes at its own offset, then the file is synced. Nothing else of the
// file changes (inode, owner, group, mode, ACL, extended attributes, hard links, holes,
// bytes appended since loading). A line the file no longer reaches is not written; an edit
// whose blank pairs end the data before the loaded end of the file cuts the file there.
[[nodiscard]] HexWriteResult WriteHexEditsInPlace(const LineStore& store, const std::string& file);

// Whether two names lead to the same file: the same name, or the same device and inode.
[[nodiscard]] bool IsSameFile(const std::string& a, const std::string& b);

// The report of a save that left `lines` unwritten.
[[nodiscard]] std::string UnsavedLinesMessage(const std::vector<LineNumber>& lines);

// Asks for the target of a save (the file dialog, with `suggested` as the initial name);
// returns an empty name when the user cancels.
using SaveTargetChooser = std::function<std::string(const std::string& suggested)>;

enum class HexSaveOutcome {
  NotSaved,     // cancelled, refused, or a write failed (and said so)
  Saved,        // every edit is in the target
  PartlySaved,  // written, but some edited lines could not be (and said which)
};

// The Save File command: asks for the target (suggesting the document's file), refuses a
// read-only one, asks before overwriting, has the document save its edits there
// (Document::SaveEdits) and reports the outcome in message boxes.
HexSaveOutcome SaveHexLines(Document& document, const SaveTargetChooser& chooseTarget);

}  // namespace lorvane
