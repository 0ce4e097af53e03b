/*
 * Turns the text values of the settings file into typed settings and back: view modes, integers,
 * on/off switches and print margins. SettingsStore holds one file path and sends every read and
 * write through the platform profile calls, with the "Lorvane" helpers built on ReadText and
 * WriteText. ReadConstruction and ReadSetUp fill the same Settings object in two passes, while
 * print settings and extension descriptions use sections of their own. Integers and margins that
 * fail to parse read as 0, not as the key's fallback text.
 */
#include "settings/settings.h"

#include "base/text.h"
#include "platform/profile.h"

#include <algorithm>
#include <charconv>
#include <cstdio>
#include <limits>

namespace lorvane {

namespace {
// Room for any full path (PATH_MAX) and its end.
constexpr std::size_t kPathCapacity = 4097;
}  // namespace

// Matching is exact and case-sensitive: "hex" or "Hex " reads as Ascii, as does "Ascii" itself by
// the last return.
ViewMode ViewModeFromText(std::string_view text) {
  if (text == "RawAscii") return ViewMode::RawAscii;
  if (text == "Hex") return ViewMode::Hex;
  if (text == "TextOnly") return ViewMode::TextOnly;
  return ViewMode::Ascii;
}

// The inverse of ViewModeFromText for the four modes, so a written mode reads back unchanged; an
// enum value missing from the switch also gives "Ascii".
std::string_view ViewModeText(ViewMode mode) {
  switch (mode) {
    case ViewMode::RawAscii: return "RawAscii";
    case ViewMode::Hex: return "Hex";
    case ViewMode::TextOnly: return "TextOnly";
    case ViewMode::Ascii: break;
  }
  return "Ascii";
}

int ParseProfileInt(std::string_view text) {
  text = TrimStart(text, Blanks::SpacesAndTabs);
  if (text.empty()) return 0;
  long long value = 0;
  const char* begin = text.data();
  const char* end = text.data() + text.size();
  // std::from_chars takes a leading minus but not a plus, so the plus is stepped over here: " +42"
  // is trimmed, then "42" is parsed to 42.
  if (*begin == '+') ++begin;
  auto [ptr, ec] = std::from_chars(begin, end, value);
  // A lone "+" leaves begin == end. Any text left after the digits, trailing blanks included,
  // makes the whole value 0: "12a" and "42 " both read 0.
  if (ptr != end || begin == end) return 0;
  // On overflow ptr still passes the digits, so a number too long for long long saturates toward
  // its sign: "99999999999999999999" gives INT_MAX.
  if (ec == std::errc::result_out_of_range) {
    return *begin == '-' ? std::numeric_limits<int>::min() : std::numeric_limits<int>::max();
  }
  // Values that fit long long but not int are clamped too: "3000000000" gives 2147483647.
  return static_cast<int>(std::clamp<long long>(value, std::numeric_limits<int>::min(),
                                                std::numeric_limits<int>::max()));
}

// The caller gets the options after Normalized, not the raw values read from the file.
LineBuildOptions Settings::BuildOptions() const {
  LineBuildOptions options;
  options.mode = viewType;
  options.lineLength = lineLength;
  options.tabLength = tabLength;
  options.expandTabs = expandTabs;
  options.showEdit = showEdit;
  options.replace = replace;
  return options.Normalized();
}

std::string SettingsStore::Locate(const std::filesystem::path& currentDir) {
  // For "/home/u" the candidate is "/home/u/QUENTARO.INI"; for "/" it is "/QUENTARO.INI". A file
  // there counts only if ViewType or WinTop has text, so an empty or unrelated file of that name
  // is passed over.
  std::string candidate = currentDir.string();
  // The root "/" stands where a drive root did: no separator is added after it.
  if (candidate.size() > 1) candidate += '/';
  candidate += kSettingsFileName;
  if (!platform::ReadProfileString(candidate, kLorvaneSection, "ViewType", "", 256).empty() ||
      !platform::ReadProfileString(candidate, kLorvaneSection, "WinTop", "", 256).empty()) {
    return candidate;
  }
  return std::string(kSettingsFileName);
}

std::string SettingsStore::ReadText(std::string_view section, std::string_view key,
                                    std::string_view fallback, std::size_t capacity) const {
  // Every section access goes through here or WriteText, on the path fixed at construction;
  // capacity is handed on to the platform read.
  return platform::ReadProfileString(path_, section, key, fallback, capacity);
}

bool SettingsStore::WriteText(std::string_view section, std::string_view key,
                              std::string_view value) const {
  return platform::WriteProfileString(path_, section, key, value);
}

std::string SettingsStore::Text(std::string_view key, std::string_view fallback,
                                std::size_t capacity) const {
  return ReadText(kLorvaneSection, key, fallback, capacity);
}

int SettingsStore::Integer(std::string_view key, std::string_view fallback) const {
  // The fallback is text and goes through the same parse as a stored value: with "25", an absent
  // key gives 25, while a stored "abc" gives 0.
  return ParseProfileInt(Text(key, fallback));
}

bool SettingsStore::OnIfTrue(std::string_view key, std::string_view fallback) const {
  // On only for exactly "True": "true" or "1" reads as off.
  return Text(key, fallback) == "True";
}

bool SettingsStore::OnUnlessFalse(std::string_view key, std::string_view fallback) const {
  // Off only for exactly "False": "false" or any other text reads as on.
  return Text(key, fallback) != "False";
}

bool SettingsStore::WriteSwitch(std::string_view key, bool on) const {
  // Writes the exact words both readers compare against, so a written switch reads back as written
  // under either rule.
  return Write(key, on ? "True" : "False");
}

bool SettingsStore::WriteInteger(std::string_view key, int value) const {
  // Plain decimal, negatives included, which ParseProfileInt reads back unchanged.
  return Write(key, std::to_string(value));
}

bool SettingsStore::Write(std::string_view key, std::string_view value) const {
  return WriteText(kLorvaneSection, key, value);
}

void SettingsStore::ReadConstruction(Settings& s) const {
  s.settingsPath = path_;
  // Recent files are full paths, taken whole (a cut one would name another file).
  s.file1 = Text("File1", "", kPathCapacity);
  s.file2 = Text("File2", "", kPathCapacity);
  s.file3 = Text("File3", "", kPathCapacity);
  const std::string top = Text("WinTop", "");
  // The placement comes from the file only when WinTop has text; the other three keys then fall
  // back one by one. WinTop 40, WinLeft 10, WinBottom 340, WinRight 650 give left 10, top 40,
  // width 640, height 300.
  if (!top.empty()) {
    const int winTop = ParseProfileInt(top);
    const int winLeft = Integer("WinLeft", "0");
    const int winBottom = Integer("WinBottom", "300");
    const int winRight = Integer("WinRight", "630");
    s.placement = {winLeft, winTop, winRight - winLeft, winBottom - winTop, true};
  } else {
    s.placement = FramePlacement{};
  }
  // Capacity 7 leaves room for six characters and the end, the length of "Zelkon".
  s.customer = Text("Customer", "", 7);
}

void SettingsStore::ReadSetUp(Settings& s) const {
  s.printType = Text("PrintType", "PrintM", 7);
  s.statusLine = OnIfTrue("StatusLine", "True");
  s.viewType = ViewModeFromText(Text("ViewType", "Ascii"));
  s.drivePrompt = OnIfTrue("DrivePrompt", "False");
  s.hexEdit = OnIfTrue("HexEdit", "False");
  s.showEdit = OnIfTrue("ShowEdit", "False");
  s.replace = OnIfTrue("Replace", "False");
  // These casts keep only the low bits: AutoTile "257" gives 1, and a colour of -1 gives 65535.
  s.autoTile = static_cast<std::uint8_t>(Integer("AutoTile", "1"));
  // Clamped before the cast so the int16 never wraps: 40000 becomes 32767, not a negative length.
  s.lineLength = static_cast<std::int16_t>(std::clamp(Integer("LineLength", "255"), -32768, 32767));
  s.backColor = static_cast<std::uint16_t>(Integer("BackColor", "16"));
  s.textColor = static_cast<std::uint16_t>(Integer("TextColor", "16"));
  s.selColor = static_cast<std::uint16_t>(Integer("SelColor", "16"));
  // A limit below one would refuse every window; an unreadable value ("", "12a") reads as
  // 0 and so allows one.
  s.maxViews = static_cast<std::int16_t>(std::clamp(Integer("MaxViews", "25"), 1, 32767));
  s.selText = static_cast<std::uint16_t>(Integer("SelText", "16"));
  s.recycle = OnIfTrue("Recycle", "False");
  // These two use the opposite rule from the switches above, so they stay on unless the file says
  // exactly "False".
  s.expandTabs = OnUnlessFalse("ExpandTabs", "True");
  s.startUpScreen = OnUnlessFalse("StartUpScreen", "True");
  s.tabLength = static_cast<std::int16_t>(std::clamp(Integer("TabLength", "8"), -32768, 32767));
}

LibrarySwitches SettingsStore::ReadLibrarySwitches() const {
  // On by default, but under OnIfTrue any stored text other than "True" turns a library off.
  return {OnIfTrue("ViewBmpPcx", "True"), OnIfTrue("ViewGif", "True"), OnIfTrue("ViewZip", "True")};
}

std::string MarginText(double inches) {
  char text[32];
  // 0.5 gives " 0.50"; wider values are not cut, so 123.4 gives "123.40".
  std::snprintf(text, sizeof text, "%5.2f", inches);
  // snprintf follows the C locale, which the GUI sets from the environment.
  for (char& c : text) {
    // A decimal-comma locale would write " 0,50"; the comma is turned back into a point so
    // ParseMargin, which ignores the locale, can read it.
    if (c == ',') c = '.';
  }
  return text;
}

double ParseMargin(std::string_view text) {
  text = TrimStart(text, Blanks::SpacesAndTabs);
  double value = 0;
  // Unlike ParseProfileInt, text after the number is ignored: " 0.50in" gives 0.5, while "+0.5"
  // and "abc" give 0 because from_chars takes no leading plus.
  const auto [ptr, ec] = std::from_chars(text.data(), text.data() + text.size(), value);
  (void)ptr;
  return ec == std::errc() ? value : 0.0;
}

PrintSettings SettingsStore::ReadPrintSettings() const {
  auto read = [this](std::string_view key, std::string_view fallback) {
    return ReadText(kPrintSection, key, fallback, 256);
  };
  PrintSettings p;
  p.margLeft = ParseMargin(read("MargLeft", "0"));
  p.margTop = ParseMargin(read("MargTop", "0"));
  p.margRight = ParseMargin(read("MargRight", "0"));
  p.margBottom = ParseMargin(read("MargBottom", "0"));
  // The print switches read with the not-"False" rule, so any other text turns them on.
  p.pageNumbers = read("PageNumbers", "False") != "False";
  p.lineNumbers = read("LineNumbers", "False") != "False";
  // Only the low byte is kept: "256" gives 0.
  p.fontType = static_cast<std::uint8_t>(ParseProfileInt(read("FontType", "0")));
  return p;
}

bool SettingsStore::WritePrintSettings(const PrintSettings& p) const {
  bool ok = WriteText(kPrintSection, "MargLeft", MarginText(p.margLeft));
  // With ok on the right of &&, every key is still written after an earlier failure; the result is
  // true only if all seven writes succeeded.
  ok = WriteText(kPrintSection, "MargTop", MarginText(p.margTop)) && ok;
  ok = WriteText(kPrintSection, "MargRight", MarginText(p.margRight)) && ok;
  ok = WriteText(kPrintSection, "MargBottom", MarginText(p.margBottom)) && ok;
  ok = WriteText(kPrintSection, "PageNumbers", p.pageNumbers ? "True" : "False") && ok;
  ok = WriteText(kPrintSection, "LineNumbers", p.lineNumbers ? "True" : "False") && ok;
  return WriteText(kPrintSection, "FontType", std::to_string(p.fontType)) && ok;
}

std::string SettingsStore::ExtensionDescription(std::string_view extension) const {
  // Capacity 51 allows fifty characters and the end.
  return ReadText(kExtensionsSection, extension, "", 51);
}

}  // namespace lorvane
