#pragma once

#include <span>
#include <string_view>

namespace lorvane {

// The frame's commands. The numbers are stable keys (object names, tests, the help's
// HotKeys topic); the work travels as typed calls, never as these numbers.
enum class Command : int {
  Separator = 0,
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
  FollowEnd = 160,
  FilterView = 161,
  EncodingDetected = 170,
  EncodingUtf8 = 171,
  EncodingUtf16Le = 172,
  EncodingUtf16Be = 173,
  EncodingLatin1 = 174,
  EncodingWindows1252 = 175,
  EncodingLegacy = 176,
  DisplayImage = 181,
  ListArchive = 182,
  Zentrak = 183,
  HelpIndex = 901,
  HelpHotKeys = 902,
  ArrangeIcons = 24335,
  HorizontalTile = 24336,
  Cascade = 24337,
  CloseAll = 24338,
  NextWindow = 24339,
};

[[nodiscard]] constexpr int CommandNumber(Command c) { return static_cast<int>(c); }

class FrameWindow;

// Where a command stands: a popup of the menu bar by position, the bar itself, or nowhere
// (a key of the frame only).
inline constexpr int kOnBar = -1;
inline constexpr int kKeysOnly = -2;

// One command of the frame: its place and text in the menu, its keys, its work and when
// that work is available. A row with no work is a separator of its popup.
struct CommandRow {
  Command command;
  int menu;
  std::string_view text;
  // QKeySequence texts separated by ';'.
  std::string_view keys;
  void (*run)(FrameWindow&) = nullptr;
  // Whether the work can be done now; null: always. A command that cannot stands greyed.
  bool (*available)(const FrameWindow&) = nullptr;
  bool checkable = false;
  // Greyed for good in the reduced (Zelkon) edition.
  bool reduced = false;
  // The title of the submenu of its popup the item stands in; empty: the popup itself.
  std::string_view submenu = {};
  // Whether a checkable item shows checked, asked whenever the menu opens; null: the
  // item's own state.
  bool (*checked)(const FrameWindow&) = nullptr;
};

// The commands, popup by popup in menu order, then the keys that have no menu item.
[[nodiscard]] std::span<const CommandRow> FrameCommands();

// The titles of the menu bar's entries in bar order; the entry of a command on the bar
// itself (Execute) has its title as its command's text.
[[nodiscard]] std::span<const std::string_view> FrameMenuTitles();

// Menu positions the frame addresses by position.
inline constexpr int kFilePopup = 0;
inline constexpr int kEditPopup = 1;
inline constexpr int kSearchPopup = 2;
inline constexpr int kViewPopup = 3;
inline constexpr int kOptionsPopup = 4;
inline constexpr int kExecuteEntry = 5;
inline constexpr int kWindowPopup = 6;
inline constexpr int kHelpPopup = 7;
// Recent file N (1...3) stands at this position of the "&File" popup plus N.
inline constexpr int kRecentFileBase = 9;

}  // namespace lorvane
