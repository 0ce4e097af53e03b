#pragma once

#include "settings/settings.h"

#include <array>
#include <optional>
#include <string>
#include <string_view>

namespace lorvane {

// The names the colour boxes show, by colour setting. Index 9, the bright cyan of the
// palette, has a name of its own ("Cyan") so that it can be chosen like every other index;
// with the name of index 5 twice it could be held in the settings file but never picked.
inline constexpr std::array<std::string_view, 17> kColorNames = {
    "Black",   "Blue",     "Green",  "Magenta", "Red",    "Lt Blue",    "Khaki",
    "Lt Grey", "Dk Grey",  "Cyan",   "Lt Green", "Purple", "Lt Red",    "Lt Magenta",
    "Yellow",  "White",    "System"};

// The index of the first name equal to `name` (case counts), or nothing.
[[nodiscard]] std::optional<int> ColorIndexOfName(std::string_view name);
// The name of a colour setting, empty for a value no box can show.
[[nodiscard]] std::string_view ColorNameOf(int index);

// Which automatic tiling button is marked.
enum class AutoTileChoice { None, Horizontal, Vertical, Off };

// What the preferences dialog shows and the user hands back, field by field.
struct PreferencesFields {
  std::string lineLength;
  bool printDirect = false;
  std::array<std::string, 4> colors;  // background, text, highlight background, highlight text
  std::string maxViews;
  bool recycle = false;
  AutoTileChoice autoTile = AutoTileChoice::None;
  bool skipStartUpScreen = false;
  bool drivePrompt = false;
  bool hexEdit = false;
  bool expandTabs = false;
  std::string tabLength;
  std::string temporaryDir;
};

// What the viewers need once the dialog has closed.
enum class ViewerRefresh { None, Repaint, Rebuild };

// The fields OK can refuse, so that the dialog can put the focus on the one refused.
enum class PreferencesField {
  None,
  LineLength,
  BackColor,
  TextColor,
  HighlightBackColor,
  HighlightTextColor,
  MaxViews,
  TabLength,
};

// The result of OK: an error message (empty when every field was taken) and the field
// it belongs to, and what the viewers need for the fields that were taken.
struct PreferencesOutcome {
  std::string error;
  PreferencesField field = PreferencesField::None;
  ViewerRefresh refresh = ViewerRefresh::None;

  [[nodiscard]] bool Accepted() const { return error.empty(); }
};

// The fields as the dialog opens on `settings`; the temporary directory comes from the
// settings file, else the Windows directory's "Lorvane".
[[nodiscard]] PreferencesFields PreferencesFromSettings(const Settings& settings,
                                                        const SettingsStore& store);

// Takes the fields in the dialog's order. Each field is stored in `settings` and written
// to the file as soon as it is taken, so a later invalid field leaves the earlier ones
// changed; the first invalid field stops the walk with its message.
[[nodiscard]] PreferencesOutcome ApplyPreferences(const PreferencesFields& fields,
                                                  Settings& settings,
                                                  const SettingsStore& store);

// The folder the temporary directory defaults to.
[[nodiscard]] std::string DefaultTemporaryDir();

}  // namespace lorvane
