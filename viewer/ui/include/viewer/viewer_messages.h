#pragma once

#include "viewer/document.h"
#include "viewer/types.h"

#include <cstdint>
#include <string>

namespace lorvane {

// The private messages the frame sends to a viewer window. The numbers are the ones the
// frame and the viewers agree on; 801, 802 and 822 are not used.
enum class ViewerMessage : int {
  Reload = 800,            // wParam 1 in Hex mode, else 0: rebuild keeping the place
  ApplyFont = 803,         // remake the font from the program-wide FontDescription
  ShowStatusRow = 804,     // status row := setting "StatusLine"
  RebuildEditMarks = 805,  // rebuild from line 1
  RebuildOptions = 806,    // rebuild from line 1
  Print = 807,
  Search = 808,            // wParam: search kind
  RepeatSearch = 809,      // wParam: search kind
  CopyToClipboard = 810,
  CopyToFile = 811,        // save the selected lines
  ScrollOneLine = 812,     // wParam 1 down, 0 up
  SelectAll = 813,
  ShowInformation = 814,
  Execute = 815,
  GotoLine = 816,
  ReportPosition = 817,    // answers ViewExchange::lineNumber and lineCount
  FetchLineText = 818,     // wParam: line number; answers ViewExchange::lineText
  ShowStatusText = 819,    // status override := ViewExchange::statusText
  ForwardKey = 820,        // wParam: virtual key 8, 9 or 33...40
  SelectLine = 821,        // wParam: line number
  Iconize = 823,
  Close = 824,
  SaveContents = 825,      // save lines 1...line count
  SaveHexChanges = 826,
  CloseView = 827,
  QueryImage = 828,        // answers ViewExchange::imagePath and imageType
  ListArchive = 829,
};

// Message arguments are widened to 64 bits: line numbers travel in them and our line
// counts are 64-bit.
using MessageArgument = std::int64_t;

// The one program-wide record through which requests to viewers and their answers travel.
struct ViewExchange {
  LineNumber lineNumber = 0;   // ReportPosition
  LineCount lineCount = 0;     // ReportPosition
  std::string lineText;        // FetchLineText (a copy: lines are built on demand)
  std::string statusText;      // written by the frame before ShowStatusText, up to 50 chars
  std::string imagePath;       // QueryImage
  FileTypeCode imageType = 0;  // QueryImage; the frame sets 99 before asking
};

// The program's single ViewExchange.
[[nodiscard]] ViewExchange& SharedViewExchange();

}  // namespace lorvane
