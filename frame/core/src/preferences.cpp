/*
 * Converts between Settings and the text and choice fields of the Preferences dialog, and stores
 * the accepted values through the SettingsStore. PreferencesFromSettings fills the fields.
 * ApplyPreferences stores the switches first, then checks the maximum views, tab length, colors
 * and line length in that order. It stops at the first bad field with a message, and everything
 * stored before it stays stored. The refresh it returns is what open viewers need: a repaint after
 * a color change, a rebuild after a line-length change. kColorFields ties each color's settings
 * key, refusal message, Settings member and dialog field together, so both directions loop over
 * one table.
 */
#include "frame/preferences.h"

#include "platform/windir.h"

#include <filesystem>

namespace lorvane {
namespace {

struct ColorField {
  std::string_view key;
  std::string_view message;
  std::uint16_t Settings::*value;
  PreferencesField field;
};

// Entry i goes with `f.colors[i]` in both directions, so the order must match the fields' color
// slots.
constexpr std::array<ColorField, 4> kColorFields = {{
    {"BackColor", "Invalid Background Color selected", &Settings::backColor,
     PreferencesField::BackColor},
    {"TextColor", "Invalid Text Color selected", &Settings::textColor, PreferencesField::TextColor},
    {"SelColor", "Invalid Highlighted Background Color selected", &Settings::selColor,
     PreferencesField::HighlightBackColor},
    {"SelText", "Invalid Highlighted Text Color selected", &Settings::selText,
     PreferencesField::HighlightTextColor},
}};

// Carries the refresh reached so far, since the fields before the refused one were already
// applied.
PreferencesOutcome Refused(std::string message, PreferencesField field, ViewerRefresh refresh) {
  return {std::move(message), field, refresh};
}

}  // namespace

// Exact, case-sensitive match against the table of color names.
std::optional<int> ColorIndexOfName(std::string_view name) {
  for (std::size_t i = 0; i < kColorNames.size(); ++i) {
    if (kColorNames[i] == name) return static_cast<int>(i);
  }
  return std::nullopt;
}

// An index outside the table gives an empty name.
std::string_view ColorNameOf(int index) {
  if (index < 0 || index >= static_cast<int>(kColorNames.size())) return {};
  return kColorNames[static_cast<std::size_t>(index)];
}

// Adds a '/' only when the directory does not already end in one, so "/win" and "/win/" both give
// "/win/Lorvane".
std::string DefaultTemporaryDir() {
  std::string dir = platform::WindowsDirectory().string();
  if (dir.empty() || dir.back() != '/') dir += '/';
  return dir + "Lorvane";
}

PreferencesFields PreferencesFromSettings(const Settings& settings, const SettingsStore& store) {
  PreferencesFields f;
  f.lineLength = std::to_string(settings.lineLength);
  for (std::size_t i = 0; i < kColorFields.size(); ++i) {
    f.colors[i] = std::string(ColorNameOf(settings.*kColorFields[i].value));
  }
  f.printDirect = settings.printType == "Direct";
  // Any stored value other than 0, 1 or 2 shows as None.
  switch (settings.autoTile) {
    case 0: f.autoTile = AutoTileChoice::Off; break;
    case 1: f.autoTile = AutoTileChoice::Horizontal; break;
    case 2: f.autoTile = AutoTileChoice::Vertical; break;
    default: f.autoTile = AutoTileChoice::None; break;
  }
  f.maxViews = std::to_string(settings.maxViews);
  f.recycle = settings.recycle;
  f.drivePrompt = settings.drivePrompt;
  f.hexEdit = settings.hexEdit;
  f.skipStartUpScreen = !settings.startUpScreen;
  f.expandTabs = settings.expandTabs;
  f.tabLength = std::to_string(settings.tabLength);
  // An empty stored directory shows the default one.
  f.temporaryDir = store.Text("TemporaryDir", "");
  if (f.temporaryDir.empty()) f.temporaryDir = DefaultTemporaryDir();
  return f;
}

PreferencesOutcome ApplyPreferences(const PreferencesFields& f, Settings& s,
                                    const SettingsStore& store) {
  ViewerRefresh refresh = ViewerRefresh::None;

  s.printType = f.printDirect ? "Direct" : "PrintM";
  store.Write("PrintType", s.printType);

  switch (f.autoTile) {
    case AutoTileChoice::Horizontal: s.autoTile = 1; break;
    case AutoTileChoice::Vertical: s.autoTile = 2; break;
    case AutoTileChoice::Off: s.autoTile = 0; break;
    // With None, the stored value is kept but written again.
    case AutoTileChoice::None: break;
  }
  store.WriteInteger("AutoTile", s.autoTile);

  s.recycle = f.recycle;
  store.WriteSwitch("Recycle", s.recycle);
  s.drivePrompt = f.drivePrompt;
  store.WriteSwitch("DrivePrompt", s.drivePrompt);
  // Open viewers read the switch at every double-click, so it holds for them at once.
  s.hexEdit = f.hexEdit;
  store.WriteSwitch("HexEdit", s.hexEdit);
  s.startUpScreen = !f.skipStartUpScreen;
  store.WriteSwitch("StartUpScreen", s.startUpScreen);

  // The switches above are already stored when this check refuses.
  const int maxViews = ParseProfileInt(f.maxViews);
  if (maxViews < 1 || maxViews > 25) {
    return Refused("Maximum Views must be between 1 - 25", PreferencesField::MaxViews, refresh);
  }
  // Stored only when it changes, and written as the field's text rather than the parsed number.
  if (maxViews != s.maxViews) {
    s.maxViews = static_cast<std::int16_t>(maxViews);
    store.Write("MaxViews", f.maxViews);
  }

  // The settings file's key is case-blind, so both spellings land on the same entry.
  s.expandTabs = f.expandTabs;
  store.Write(f.expandTabs ? "ExpandTabs" : "Expandtabs", f.expandTabs ? "True" : "False");

  const int tabLength = ParseProfileInt(f.tabLength);
  if (tabLength < 1 || tabLength > 25) {
    return Refused("Tab Length must be between 1 - 25", PreferencesField::TabLength, refresh);
  }
  if (tabLength != s.tabLength) {
    s.tabLength = static_cast<std::int16_t>(tabLength);
    store.Write("TabLength", f.tabLength);
  }

  // The first unknown name refuses, after the colors before it were already stored. A changed
  // color asks for a repaint; a rebuild cannot be set yet, since line length is checked after.
  for (std::size_t i = 0; i < kColorFields.size(); ++i) {
    const ColorField& field = kColorFields[i];
    const std::optional<int> index = ColorIndexOfName(f.colors[i]);
    if (!index) return Refused(std::string(field.message), field.field, refresh);
    if (*index != s.*field.value) {
      s.*field.value = static_cast<std::uint16_t>(*index);
      store.WriteInteger(field.key, *index);
      if (refresh == ViewerRefresh::None) refresh = ViewerRefresh::Repaint;
    }
  }

  const int lineLength = ParseProfileInt(f.lineLength);
  if (lineLength < 20 || lineLength > 1024) {
    return Refused("Invalid Line Length <20-1024>", PreferencesField::LineLength, refresh);
  }
  if (lineLength != s.lineLength) {
    s.lineLength = static_cast<std::int16_t>(lineLength);
    store.Write("LineLength", f.lineLength);
    // A rebuild replaces a repaint.
    refresh = ViewerRefresh::Rebuild;
  }

  // Written even when empty.
  store.Write("TemporaryDir", f.temporaryDir);
  if (!f.temporaryDir.empty()) {
    // The folder is made when it is missing; the program's working directory stays where
    // it is, since relative names given on the command line are taken from it.
    std::error_code ignored;
    // Filesystem errors are ignored, and only the last level of the path is created.
    if (!std::filesystem::is_directory(f.temporaryDir, ignored)) {
      std::filesystem::create_directory(f.temporaryDir, ignored);
    }
  }
  // An empty message and PreferencesField::None mean every field was accepted.
  return {std::string(), PreferencesField::None, refresh};
}

}  // namespace lorvane
