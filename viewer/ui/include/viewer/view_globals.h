#pragma once

#include "viewer/hex_layout.h"
#include "viewer/viewer_state.h"

#include <array>
#include <string>
#include <string_view>

class QFont;

namespace lorvane {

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

}  // namespace lorvane
