#include "frame/commands.h"

#include <array>
#include <utility>

namespace lorvane {
namespace {

constexpr int kSeparator = 0;

constexpr std::array kFileItems{
    MenuItemSpec{101, "&Open File"},
    MenuItemSpec{125, "&Save File"},
    MenuItemSpec{111, "Save &Viewer Contents to File"},
    MenuItemSpec{kSeparator, ""},
    MenuItemSpec{110, "&Print"},
    MenuItemSpec{107, "Show &Information\t Ctrl+I"},
    MenuItemSpec{kSeparator, ""},
    MenuItemSpec{136, "&Close"},
    MenuItemSpec{102, "E&xit"},
    MenuItemSpec{kSeparator, ""},
};

constexpr std::array kEditItems{
    MenuItemSpec{115, "&Copy To ClipBoard\t F8"},
    MenuItemSpec{116, "Copy To &File\t F9"},
    MenuItemSpec{kSeparator, ""},
    MenuItemSpec{117, "&Select All\t Ctrl+S"},
    MenuItemSpec{kSeparator, ""},
    MenuItemSpec{119, "&Goto Line\t Ctrl+G"},
    MenuItemSpec{140, "Scroll all &Down 1 line\t Shift+DnArrow"},
    MenuItemSpec{141, "Scroll all &Up 1 line\t Shift+UpArrow"},
};

constexpr std::array kSearchItems{
    MenuItemSpec{105, "&Search\t F2"},
    MenuItemSpec{106, "&Repeat\t F3"},
    MenuItemSpec{139, "Search &All\t Shift+F2"},
    MenuItemSpec{144, "Repeat Search A&ll\t Shift+F3"},
    MenuItemSpec{kSeparator, ""},
    MenuItemSpec{120, "Search Disk For &Files\t F4"},
    MenuItemSpec{121, "Search Disk for &Words\t F5"},
    MenuItemSpec{124, "Search &Directory\t F6"},
    MenuItemSpec{122, "&Next Item from Search\t Shift+PgDn"},
    MenuItemSpec{123, "&Previous Item from Search\t Shift+PgUp"},
    MenuItemSpec{kSeparator, ""},
    MenuItemSpec{142, "&Compare All Views\t Ctrl+C"},
    MenuItemSpec{143, "Con&tinue Compare\t Alt+C"},
};

constexpr std::array kViewItems{
    MenuItemSpec{103, "&Ascii View\t Ctrl+A"},
    MenuItemSpec{104, "&Hex View\t Ctrl+H"},
    MenuItemSpec{134, "&Raw Ascii View\t Ctrl+R"},
    MenuItemSpec{145, "&Extract Text Only from File\t Ctrl+E"},
    MenuItemSpec{181, "&Display Image (bmp,pcx)\t Ctrl+D"},
    MenuItemSpec{182, "&List Contents of Zip,Lzh"},
};

constexpr std::array kOptionsItems{
    MenuItemSpec{113, "&Expose Editing Characters (Tab,CR,LF...)"},
    MenuItemSpec{114, "&Replace Non-Visible Chars with: ~"},
    MenuItemSpec{133, "&Show Status Line"},
    MenuItemSpec{kSeparator, ""},
    MenuItemSpec{135, "&Preferences"},
    MenuItemSpec{183, "&Zentrak"},
    MenuItemSpec{118, "Change &Font"},
};

constexpr std::array kWindowItems{
    MenuItemSpec{24336, "&Horizontal Tile"},
    MenuItemSpec{137, "&Vertical Tile"},
    MenuItemSpec{24337, "&Cascade"},
    MenuItemSpec{146, "&Iconize"},
    MenuItemSpec{kSeparator, ""},
    MenuItemSpec{24335, "&Arrange Icons"},
    MenuItemSpec{136, "Close &Window"},
    MenuItemSpec{24338, "&Close All"},
};

constexpr std::array kHelpItems{
    MenuItemSpec{901, "&Index\t  F1"},
    MenuItemSpec{902, "Keyboard &Hot Keys"},
    MenuItemSpec{kSeparator, ""},
    MenuItemSpec{109, "&About..."},
};

const std::array kMenu{
    MenuBarSpec{"&File", kFileItems},
    MenuBarSpec{"&Edit", kEditItems},
    MenuBarSpec{"&Search", kSearchItems},
    MenuBarSpec{"&View", kViewItems},
    MenuBarSpec{"&Options", kOptionsItems},
    MenuBarSpec{"&Execute", {}, 108},
    MenuBarSpec{"&Window", kWindowItems},
    MenuBarSpec{"&Help", kHelpItems},
};

// Character entries (Ctrl+letter, Alt+c) and virtual-key entries alike; Qt tells Tab from
// Ctrl+I and Backspace from Ctrl+H by key, so each keeps its own command.
constexpr std::array kAccelerators{
    AcceleratorSpec{"Ctrl+C", 142},      AcceleratorSpec{"Ctrl+D", 181},
    AcceleratorSpec{"Ctrl+E", 145},      AcceleratorSpec{"Ctrl+I", 107},
    AcceleratorSpec{"Ctrl+A", 103},      AcceleratorSpec{"Ctrl+H", 104},
    AcceleratorSpec{"Ctrl+R", 134},      AcceleratorSpec{"Ctrl+S", 117},
    AcceleratorSpec{"Ctrl+G", 119},      AcceleratorSpec{"Alt+C", 143},
    AcceleratorSpec{"Shift+F3", 144},    AcceleratorSpec{"Up", 151},
    AcceleratorSpec{"Down", 150},        AcceleratorSpec{"F8", 115},
    AcceleratorSpec{"Right", 152},       AcceleratorSpec{"Left", 153},
    AcceleratorSpec{"F9", 116},          AcceleratorSpec{"Home", 154},
    AcceleratorSpec{"End", 155},         AcceleratorSpec{"PgUp", 156},
    AcceleratorSpec{"PgDown", 157},      AcceleratorSpec{"Tab", 158},
    AcceleratorSpec{"Backspace", 159},   AcceleratorSpec{"Shift+Up", 141},
    AcceleratorSpec{"Shift+Down", 140},  AcceleratorSpec{"Shift+F2", 139},
    AcceleratorSpec{"F4", 120},          AcceleratorSpec{"F5", 121},
    AcceleratorSpec{"F6", 124},          AcceleratorSpec{"F1", 901},
    AcceleratorSpec{"Shift+PgDown", 122}, AcceleratorSpec{"Shift+PgUp", 123},
    AcceleratorSpec{"F3", 106},          AcceleratorSpec{"F2", 105},
};

// Windows virtual-key codes, which the viewer's key handling is written against.
constexpr std::array<std::pair<int, int>, 10> kForwardedKeys{{
    {150, 40}, {151, 38}, {152, 39}, {153, 37}, {154, 36},
    {155, 35}, {156, 33}, {157, 34}, {158, 9}, {159, 8},
}};

}  // namespace

std::span<const MenuBarSpec> FrameMenu() { return kMenu; }

std::span<const AcceleratorSpec> FrameAccelerators() { return kAccelerators; }

int ForwardedVirtualKey(int command) {
  for (const auto& [cmd, key] : kForwardedKeys) {
    if (cmd == command) return key;
  }
  return 0;
}

}  // namespace lorvane
