/*
 * Maps encodings to their names and back. The lookup compares a name against each entry of
 * kAllTextEncodings in turn, ignoring ASCII case.
 */
#include "base/text_encoding.h"

#include "base/text.h"

namespace lorvane {

std::string_view EncodingName(TextEncoding encoding) {
  switch (encoding) {
    case TextEncoding::Legacy:
      return "legacy";
    case TextEncoding::Utf8:
      return "utf-8";
    case TextEncoding::Utf16Le:
      return "utf-16le";
    case TextEncoding::Utf16Be:
      return "utf-16be";
    case TextEncoding::Latin1:
      return "latin-1";
    case TextEncoding::Windows1252:
      return "windows-1252";
  }
  // Reached only for a value outside the enumerators, which then reads as the legacy name.
  return "legacy";
}

std::optional<TextEncoding> EncodingFromName(std::string_view name) {
  for (const TextEncoding encoding : kAllTextEncodings) {
    // Example: "UTF-16LE" matches "utf-16le" and gives Utf16Le, while "utf8" matches no name.
    if (EqualIgnoringAsciiCase(name, EncodingName(encoding))) return encoding;
  }
  return std::nullopt;
}

}  // namespace lorvane
