/*
 * Converts fonts between the comma-separated setting text, a FontDescription of numbered fields
 * and a QFont, and computes hex-view tab stops from a character width. ReadFontSetting and
 * FontSettingText use the same field order. MakeFont applies only face, height, weight and style
 * flags on top of the stock fixed font, and DescribeFont fills those same fields back in from a
 * QFont.
 */
#include "viewer/view_globals.h"

#include "base/text.h"

#include <QFont>
#include <QFontDatabase>
#include <QFontInfo>

#include <algorithm>
#include <charconv>
#include <cmath>
#include <vector>

namespace lorvane {

namespace {

// A field that is not a whole decimal number reads as 0. Only spaces go before the number:
// a tab makes it no number, as the setting has always been read.
int FieldNumber(std::string_view field) {
  while (!field.empty() && field.front() == ' ') field.remove_prefix(1);
  int value = 0;
  // from_chars takes an optional minus sign and digits; trailing text or overflow makes the field
  // 0, so " 12" gives 12 and "12px" gives 0.
  auto [end, error] = std::from_chars(field.data(), field.data() + field.size(), value);
  if (error != std::errc() || end != field.data() + field.size()) return 0;
  return value;
}

// Pixels per point of the logical screen the old font heights were given in.
constexpr double kPixelsPerPoint = 96.0 / 72.0;

}  // namespace

void ReadFontSetting(std::string_view text, FontDescription& description) {
  std::vector<std::string_view> fields = SplitAtCommas(text);
  auto number = [&fields](std::size_t i) { return i < fields.size() ? FieldNumber(fields[i]) : 0; };
  // Face names are cut to 31 bytes, the same limit DescribeFont applies.
  description.faceName = std::string(fields[0].substr(0, 31));
  description.height = number(1);
  description.width = number(2);
  description.escapement = number(3);
  description.orientation = number(4);
  description.weight = number(5);
  description.italic = number(6);
  description.underline = number(7);
  description.strikeOut = number(8);
  description.charSet = number(9);
  description.outPrecision = number(10);
  description.clipPrecision = number(11);
  // quality is always reset to 0 and pitchAndFamily is left as it was, though FontSettingText
  // writes both.
  description.quality = 0;
}

std::string FontSettingText(const FontDescription& d) {
  // Thirteen numbers follow the face; ReadFontSetting reads back only the first eleven.
  std::string text = d.faceName;
  for (int v : {d.height, d.width, d.escapement, d.orientation, d.weight, d.italic, d.underline,
                d.strikeOut, d.charSet, d.outPrecision, d.clipPrecision, d.quality,
                d.pitchAndFamily}) {
    text += ',' + std::to_string(v);
  }
  return text;
}

QFont MakeFont(const FontDescription& d) {
  QFont font = StockFixedFont();
  if (!d.faceName.empty()) font.setFamily(QString::fromStdString(d.faceName));
  // The sign is dropped, so the -16 DescribeFont stores gives 16 pixels; a height of 0 keeps the
  // stock size.
  if (d.height != 0) font.setPixelSize(std::max(1, std::abs(d.height)));
  // Weight 0 keeps the stock weight; any other value is clamped to 100 through 900.
  if (d.weight > 0) font.setWeight(static_cast<QFont::Weight>(std::clamp(d.weight, 100, 900)));
  font.setItalic(d.italic != 0);
  font.setUnderline(d.underline != 0);
  font.setStrikeOut(d.strikeOut != 0);
  return font;
}

FontDescription DescribeFont(const QFont& font) {
  FontDescription d;
  d.faceName = font.family().toStdString().substr(0, 31);
  int pixels = font.pixelSize();
  // A font sized in points reports no pixel size, so its points are converted; 12 points gives 16
  // pixels.
  if (pixels <= 0) pixels = static_cast<int>(std::lround(font.pointSizeF() * kPixelsPerPoint));
  d.height = -pixels;  // a character height, as the font dialog reports it
  d.weight = font.weight();
  d.italic = font.italic() ? 1 : 0;
  d.underline = font.underline() ? 1 : 0;
  d.strikeOut = font.strikeOut() ? 1 : 0;
  // FIXED_PITCH | FF_MODERN for fixed fonts, VARIABLE_PITCH | FF_SWISS otherwise.
  d.pitchAndFamily = QFontInfo(font).fixedPitch() ? 0x31 : 0x22;
  return d;
}

QFont StockFixedFont() { return QFontDatabase::systemFont(QFontDatabase::FixedFont); }

HexTabStopArray ComputeHexTabStops(int w, int addressGroups) {
  HexTabStopArray stops{};
  const auto address = static_cast<int>(hex_layout::AddressWidth(addressGroups));
  const auto stride = static_cast<int>(hex_layout::kPairStride);
  constexpr std::size_t pairs = hex_layout::kBytesPerLine;
  // Stops are in pixels: the first lies one past the address column, and each later one adds
  // stride * w + 1, so w = 8 with an address width of 9 gives 73.
  stops[0] = address * w + 1;
  for (std::size_t k = 1; k <= pairs; ++k) stops[k] = stops[0] + (stride * w + 1) * static_cast<int>(k);
  // The last stop lies one character width plus one pixel past the final pair's stop.
  stops[pairs + 1] = stops[pairs] + w + 1;
  return stops;
}

}  // namespace lorvane
