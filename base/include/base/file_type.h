#pragma once

#include <optional>

namespace lorvane {

// The kinds of file recognised from their first bytes. The numbers are the codes that
// are stored, printed and passed between windows and to the libraries; they never change.
enum class FileType : int {
  Unknown = 0,
  WordPerfect = 1,
  Bitmap = 2,
  PkZip = 3,
  PascalUnit = 4,
  Help = 5,
  Executable = 6,
  ProgramGroup = 7,
  ComProgram = 8,
  Clipart = 9,
  Pcx = 10,
  QuattroPro = 11,
  Visio = 12,
  AbcFlowcharter = 13,
  FlowCharting3 = 14,
  Gif = 15,
  Lzh = 16,
  MsCompress = 17,
};

// The numeric form of a file type, as it crosses an edge that carries numbers.
using FileTypeCode = int;

inline constexpr FileType kLastFileType = FileType::MsCompress;

[[nodiscard]] constexpr FileTypeCode CodeOf(FileType type) { return static_cast<FileTypeCode>(type); }

// The type a code stands for; nothing for a code outside 0...17 (such as a "no answer yet"
// mark), so a stray number is never taken for a kind of file.
[[nodiscard]] constexpr std::optional<FileType> FileTypeFromCode(FileTypeCode code) {
  if (code < 0 || code > CodeOf(kLastFileType)) return std::nullopt;
  return static_cast<FileType>(code);
}

}  // namespace lorvane
