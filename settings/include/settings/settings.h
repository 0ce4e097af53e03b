#pragma once

#include "base/line_options.h"
#include "base/types.h"

#include <cstddef>
#include <cstdint>
#include <filesystem>
#include <optional>
#include <string>
#include <string_view>

namespace lorvane {

inline constexpr std::string_view kSettingsFileName = "QUENTARO.INI";
inline constexpr std::string_view kLorvaneSection = "Lorvane";
inline constexpr std::string_view kExtensionsSection = "Extensions";
inline constexpr std::string_view kPrintSection = "Print";

// The view mode as stored in "ViewType"; unknown text reads as Ascii.
[[nodiscard]] ViewMode ViewModeFromText(std::string_view text);
[[nodiscard]] std::string_view ViewModeText(ViewMode mode);

// The integer rule: leading blanks skipped, anything but a whole decimal number reads as 0.
[[nodiscard]] int ParseProfileInt(std::string_view text);

// The frame's place as saved at the end of a run: the top-left corner of its outer
// rectangle and the size of the window inside the decorations, which is what a window
// is given back at the next start.
struct FramePlacement {
  int left = 0;
  int top = 0;
  int width = 630;
  int height = 300;
  bool saved = false;  // false: nothing was saved, the frame picks a place that suits the screen
};

// The current values the viewer holds while it runs, one per key of the section "Lorvane".
struct Settings {
  ViewMode viewType = ViewMode::Ascii;
  FramePlacement placement;
  std::string file1, file2, file3;
  std::string customer;
  std::string printType = "PrintM";
  bool statusLine = true;
  bool drivePrompt = false;
  bool hexEdit = false;
  bool showEdit = false;
  bool replace = false;
  bool recycle = false;
  bool expandTabs = true;
  bool startUpScreen = true;
  std::uint8_t autoTile = 1;
  std::int16_t lineLength = 255;
  std::int16_t maxViews = 25;
  std::int16_t tabLength = 8;
  std::uint16_t backColor = 16;
  std::uint16_t textColor = 16;
  std::uint16_t selColor = 16;
  std::uint16_t selText = 16;
  std::string settingsPath;

  // "Zelkon" (exactly) selects the reduced edition.
  [[nodiscard]] bool IsZelkonEdition() const { return customer == "Zelkon"; }
  // The line-building options of these settings in the given mode.
  [[nodiscard]] LineBuildOptions BuildOptions() const;
};

// Which optional libraries the settings allow to load.
struct LibrarySwitches {
  bool viewBmpPcx = true;
  bool viewGif = true;
  bool viewZip = true;
};

// The section "Print": read before and written after every print request.
struct PrintSettings {
  double margLeft = 0;  // inches
  double margTop = 0;
  double margRight = 0;
  double margBottom = 0;
  bool pageNumbers = false;
  bool lineNumbers = false;
  std::uint8_t fontType = 0;  // 0 the printer's font, 1 the viewer's font
};

// A margin as written: two decimals, right-aligned in five characters (" 0.50").
[[nodiscard]] std::string MarginText(double inches);
// A margin as read: the decimal number at the start of the text (blanks skipped), else 0.
[[nodiscard]] double ParseMargin(std::string_view text);

// Reads and writes the settings file in use. Every read sees the file as it is on disk now;
// the platform keeps it parsed and reads it again only when it has changed.
class SettingsStore {
 public:
  // Picks the settings file for a program started in `currentDir`: the copy there when it
  // holds "ViewType" or "WinTop", else the bare name (resolved in the Windows directory).
  [[nodiscard]] static std::string Locate(const std::filesystem::path& currentDir);

  explicit SettingsStore(std::string path) : path_(std::move(path)) {}
  [[nodiscard]] const std::string& Path() const { return path_; }

  [[nodiscard]] std::string ReadText(std::string_view section, std::string_view key,
                                     std::string_view fallback, std::size_t capacity) const;
  bool WriteText(std::string_view section, std::string_view key, std::string_view value) const;

  // Section "Lorvane" helpers with the value forms of the settings file.
  [[nodiscard]] std::string Text(std::string_view key, std::string_view fallback,
                                 std::size_t capacity = 256) const;
  [[nodiscard]] int Integer(std::string_view key, std::string_view fallback) const;
  [[nodiscard]] bool OnIfTrue(std::string_view key, std::string_view fallback) const;
  [[nodiscard]] bool OnUnlessFalse(std::string_view key, std::string_view fallback) const;
  bool WriteSwitch(std::string_view key, bool on) const;
  bool WriteInteger(std::string_view key, int value) const;
  bool Write(std::string_view key, std::string_view value) const;

  // What the frame's construction reads: recent files, placement, edition.
  void ReadConstruction(Settings& settings) const;
  // What the frame's set-up reads, in its order.
  void ReadSetUp(Settings& settings) const;
  [[nodiscard]] LibrarySwitches ReadLibrarySwitches() const;

  [[nodiscard]] PrintSettings ReadPrintSettings() const;
  bool WritePrintSettings(const PrintSettings& print) const;

  // The description of a file extension from the section "Extensions" (capacity 51).
  [[nodiscard]] std::string ExtensionDescription(std::string_view extension) const;

 private:
  std::string path_;
};

}  // namespace lorvane
