#pragma once

#include <span>
#include <string_view>

namespace lorvane {

// The frame's menu and accelerator command numbers.
enum class Command : int {
  OpenFile = 101,
  Exit = 102,
  AsciiView = 103,
  HexView = 104,
  Search = 105,
  Repeat = 106,
  ShowInformation = 107,
  Execute = 108,
  About = 109,
  Print = 110,
  SaveContents = 111,
  ExposeEditing = 113,
  ReplaceNonVisible = 114,
  CopyToClipboard = 115,
  CopyToFile = 116,
  SelectAll = 117,
  ChangeFont = 118,
  GotoLine = 119,
  SearchDiskFiles = 120,
  SearchDiskWords = 121,
  NextSearchItem = 122,
  PreviousSearchItem = 123,
  SearchDirectory = 124,
  SaveFile = 125,
  RecentFile1 = 130,
  RecentFile2 = 131,
  RecentFile3 = 132,
  ShowStatusLine = 133,
  RawAsciiView = 134,
  Preferences = 135,
  CloseWindow = 136,
  VerticalTile = 137,
  SearchAll = 139,
  ScrollAllDown = 140,
  ScrollAllUp = 141,
  CompareAllViews = 142,
  ContinueCompare = 143,
  RepeatSearchAll = 144,
  TextOnlyView = 145,
  Iconize = 146,
  KeyDown = 150,
  KeyUp = 151,
  KeyRight = 152,
  KeyLeft = 153,
  KeyHome = 154,
  KeyEnd = 155,
  KeyPageUp = 156,
  KeyPageDown = 157,
  KeyTab = 158,
  KeyBackspace = 159,
  DisplayImage = 181,
  ListArchive = 182,
  Zentrak = 183,
  HelpIndex = 901,
  HelpHotKeys = 902,
  ArrangeIcons = 24335,
  HorizontalTile = 24336,
  Cascade = 24337,
  CloseAll = 24338,
};

[[nodiscard]] constexpr int CommandNumber(Command c) { return static_cast<int>(c); }

// One item of a popup; `command` 0 is a separator.
struct MenuItemSpec {
  int command;
  std::string_view text;
};

// One entry of the menu bar: a popup with items, or (no items) a command on the bar itself.
struct MenuBarSpec {
  std::string_view title;
  std::span<const MenuItemSpec> items;
  int command = 0;
};

// The menu "LORVANE", entry by entry in bar order.
[[nodiscard]] std::span<const MenuBarSpec> FrameMenu();

// Accelerator: key text as QKeySequence reads it, and the command it gives.
struct AcceleratorSpec {
  std::string_view keys;
  int command;
};

// The accelerators "LORVANE".
[[nodiscard]] std::span<const AcceleratorSpec> FrameAccelerators();

// The virtual-key code that a navigation command (150...159) forwards to the active viewer,
// or 0 for any other command.
[[nodiscard]] int ForwardedVirtualKey(int command);

// Menu positions the frame addresses by position.
inline constexpr int kFilePopup = 0;
inline constexpr int kViewPopup = 3;
inline constexpr int kOptionsPopup = 4;
inline constexpr int kExecuteEntry = 5;
// Recent file N (1...3) stands at this position of the "&File" popup plus N.
inline constexpr int kRecentFileBase = 9;

}  // namespace lorvane
