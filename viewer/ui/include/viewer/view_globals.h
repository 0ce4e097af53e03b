#pragma once

#include "viewer/hex_layout.h"

#include <array>
#include <string>
#include <string_view>

class QFont;

namespace lorvane {

// The logical font every viewer makes its own font from. The numbers keep the meaning of
// the old logical-font record that the setting "Font" stores: a negative height is the
// character height in pixels, a positive one the cell height; weight 0 means normal.
struct FontDescription {
  int height = 0;
  int width = 0;
  int escapement = 0;
  int orientation = 0;
  int weight = 0;
  int italic = 0;
  int underline = 0;
  int strikeOut = 0;
  int charSet = 0;
  int outPrecision = 0;
  int clipPrecision = 0;
  int quality = 0;
  int pitchAndFamily = 0;
  std::string faceName;  // up to 31 characters
};

// Reads the setting "Font" into `description`: face name, then eleven numbers; further
// fields are not read, the quality becomes 0 and pitch and family stay as they were.
void ReadFontSetting(std::string_view text, FontDescription& description);
// The fourteen comma-separated fields the setting "Font" stores.
[[nodiscard]] std::string FontSettingText(const FontDescription& description);

// The Qt font for a description, and the description of a font the font dialog chose.
[[nodiscard]] QFont MakeFont(const FontDescription& description);
[[nodiscard]] FontDescription DescribeFont(const QFont& font);
// The fixed-pitch font viewers use when the setting "Font" is empty.
[[nodiscard]] QFont StockFixedFont();

// The pixel positions that place the byte columns and the character field of a hex line
// (one after the address, one after each pair, one after the bar), for a character width
// w; a wider address moves them all right.
using HexTabStopArray = std::array<int, hex_layout::kBytesPerLine + 2>;
[[nodiscard]] HexTabStopArray ComputeHexTabStops(int characterWidth,
                                                 int addressGroups = hex_layout::kMinAddressGroups);

// Program-wide values the viewers share with the frame and with printing.
struct ViewerGlobals {
  FontDescription fontDescription;       // set by the viewers and by Change Font
  FontDescription printFontDescription;  // the copy printing works from
  int pointSize = 120;                   // tenths of a point (setting "PointSize")
  std::string lastFileDir;               // directory of the file last opened, with its "/"
};

[[nodiscard]] ViewerGlobals& SharedViewerGlobals();

}  // namespace lorvane
