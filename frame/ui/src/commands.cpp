// The frame's one command table: menu place, text, keys, work and availability of every
// command. The frame makes its QActions from it and from nothing else.

#include "frame/commands.h"

#include "frame/archive_commands.h"
#include "frame/compare_commands.h"
#include "frame/disk_search_commands.h"
#include "frame/display_image.h"
#include "frame/frame_window.h"
#include "frame/libraries_dialog.h"
#include "frame/preferences_dialog.h"
#include "frame/search_commands.h"
#include "frame/tiling.h"
#include "printing/print_commands.h"
#include "viewer/view_window.h"

#include <QMdiArea>
#include <QMdiSubWindow>

#include <array>
#include <optional>

namespace lorvane {
namespace {

// Availability rules.
bool ActiveViewer(const FrameWindow& f) { return f.ActiveViewer() != nullptr; }
// True while any viewer is open, active or not. The scroll-all, search-all and iconize rows use it
// because their work reaches every viewer through ForEachViewer.
bool AnyViewer(const FrameWindow& f) { return f.ViewerCount() > 0; }
// Counts every open window, viewer or not, so Next Window stays available while only windows
// without a viewer are open.
bool AnyWindow(const FrameWindow& f) { return f.OpenWindowCount() > 0; }
// True for any current sub-window, whatever widget it holds. Both Close rows use it, so a window
// that is not a viewer can still be closed from the menus.
bool ActiveWindow(const FrameWindow& f) { return f.MdiArea().currentSubWindow() != nullptr; }
// Printing, saving and comparing take a file whole: they wait until its index is.
bool ActiveViewerWhole(const FrameWindow& f) {
  // The active viewer counts only once its indexing is over. While Indexing() is true, Save Viewer
  // Contents and Print stay unavailable even though a viewer is in front.
  const ViewWindow* viewer = f.ActiveViewer();
  return viewer != nullptr && !viewer->Indexing();
}
// Walks every open window and skips those whose widget is not a ViewWindow. A single indexing
// viewer disables both compare rows. With no windows, or none that are viewers, the result is
// true; CompareViews then reports on its own that there is nothing to compare.
bool NoViewerIndexing(const FrameWindow& f) {
  for (QMdiSubWindow* window : f.OpenWindows()) {
    const auto* viewer = qobject_cast<const ViewWindow*>(window->widget());
    if (viewer != nullptr && viewer->Indexing()) return false;
  }
  return true;
}
// Save File is offered only for an active viewer with hex edits not yet saved. With no viewer in
// front, or one without edits, the row is unavailable.
bool ActiveHexEdits(const FrameWindow& f) {
  const ViewWindow* viewer = f.ActiveViewer();
  return viewer != nullptr && viewer->HexModified();
}

// The work of the commands that act on the active viewer.
template <void (ViewWindow::*work)()>
void OnActive(FrameWindow& f) {
  // The method to call is a template argument, so one body serves every row that runs a ViewWindow
  // method, and each instantiation is a plain function of the rows' work signature. The work
  // checks for an active viewer itself instead of relying on the row's availability rule. With
  // none, it does nothing.
  if (ViewWindow* viewer = f.ActiveViewer()) (viewer->*work)();
}

template <int qtKey>
void ForwardKey(FrameWindow& f) {
  if (ViewWindow* viewer = f.ActiveViewer()) viewer->ForwardKey(qtKey);
}

// Reads the active viewer's current follow-end state and sets its opposite. The state belongs to
// each viewer, so switching viewers shows that viewer's own setting.
void ToggleFollowing(FrameWindow& f) {
  if (ViewWindow* viewer = f.ActiveViewer()) viewer->SetFollowing(!viewer->Following());
}

// Works like follow-end, but for the active viewer's filter: a shown filter is hidden and a hidden
// one is shown, per viewer.
void ToggleFilter(FrameWindow& f) {
  if (ViewWindow* viewer = f.ActiveViewer()) viewer->SetFilterShown(!viewer->FilterShown());
}

// Hands the active viewer and the printing state the frame shares with PrintViewer. With no active
// viewer, nothing is printed.
void PrintActive(FrameWindow& f) {
  if (ViewWindow* viewer = f.ActiveViewer()) PrintViewer(*viewer, f.Shared().Printing());
}

// The encoding choices of View > Encoding, by their place in it: first the detection, then
// the encodings in the order of kAllTextEncodings.
std::optional<TextEncoding> EncodingChoiceAt(std::size_t place) {
  // Place 0 is detection, given as an empty optional. Place n is kAllTextEncodings[n - 1], so
  // place 1 gives the array's first encoding and place 6 its sixth. The rows pass 0 through 6, so
  // the array must hold at least six encodings for these places to be in range.
  if (place == 0) return std::nullopt;
  return kAllTextEncodings[place - 1];
}

// The place is a template argument, so each Encoding row gets its own plain function. For place 0
// the active viewer goes back to detection; for any other place it gets that fixed encoding.
template <std::size_t place>
void ChooseEncoding(FrameWindow& f) {
  if (ViewWindow* viewer = f.ActiveViewer()) viewer->SetEncodingChoice(EncodingChoiceAt(place));
}

// True only for the row that matches the active viewer's current choice. An empty choice equals
// EncodingChoiceAt(0), so only Detected matches it. A fixed encoding equals only its own place: a
// viewer set to the first encoding makes EncodingChosen<1> true and every other place false. With
// no active viewer, no row is true.
template <std::size_t place>
bool EncodingChosen(const FrameWindow& f) {
  const ViewWindow* viewer = f.ActiveViewer();
  return viewer != nullptr && viewer->Doc().EncodingChoice() == EncodingChoiceAt(place);
}

// One-letter aliases of the popup constants keep each row of the table short. The bar's own
// command uses kOnBar and the key-only rows use kKeysOnly instead.
constexpr int F = kFilePopup, E = kEditPopup, S = kSearchPopup, V = kViewPopup, O = kOptionsPopup,
              W = kWindowPopup, H = kHelpPopup;

// clang-format off
constexpr std::array kCommands{
    // File
    CommandRow{Command::OpenFile, F, "&Open File", "Ctrl+O",
               [](FrameWindow& f) { f.OpenFileCommand(); }},
    CommandRow{Command::SaveFile, F, "&Save File", "",
               OnActive<&ViewWindow::SaveHexChanges>, ActiveHexEdits},
    CommandRow{Command::SaveContents, F, "Save &Viewer Contents to File", "",
               OnActive<&ViewWindow::SaveContents>, ActiveViewerWhole},
    CommandRow{Command::Separator, F, "", ""},
    CommandRow{Command::Print, F, "&Print", "", PrintActive, ActiveViewerWhole},
    CommandRow{Command::ShowInformation, F, "Show &Information\t Ctrl+I", "Ctrl+I",
               OnActive<&ViewWindow::ShowInformation>, ActiveViewer},
    CommandRow{Command::Separator, F, "", ""},
    CommandRow{Command::CloseWindow, F, "&Close", "Ctrl+W",
               [](FrameWindow& f) { f.CloseActiveWindow(); }, ActiveWindow},
    CommandRow{Command::Exit, F, "E&xit", "Ctrl+Q", [](FrameWindow& f) { f.close(); }},
    CommandRow{Command::Separator, F, "", ""},
    // Edit
    CommandRow{Command::CopyToClipboard, E, "&Copy To ClipBoard\t F8", "F8",
               OnActive<&ViewWindow::CopyToClipboard>, ActiveViewer},
    CommandRow{Command::CopyToFile, E, "Copy To &File\t F9", "F9",
               OnActive<&ViewWindow::CopyToFile>, ActiveViewer},
    CommandRow{Command::Separator, E, "", ""},
    CommandRow{Command::SelectAll, E, "&Select All\t Ctrl+S", "Ctrl+S",
               OnActive<&ViewWindow::SelectAll>, ActiveViewer},
    CommandRow{Command::Separator, E, "", ""},
    CommandRow{Command::GotoLine, E, "&Goto Line\t Ctrl+G", "Ctrl+G",
               OnActive<&ViewWindow::GotoLine>, ActiveViewer},
    CommandRow{Command::ScrollAllDown, E, "Scroll all &Down 1 line\t Shift+DnArrow", "Shift+Down",
               [](FrameWindow& f) { f.ForEachViewer([](ViewWindow& v) { v.ScrollOneLine(true); }); },
               AnyViewer},
    CommandRow{Command::ScrollAllUp, E, "Scroll all &Up 1 line\t Shift+UpArrow", "Shift+Up",
               [](FrameWindow& f) { f.ForEachViewer([](ViewWindow& v) { v.ScrollOneLine(false); }); },
               AnyViewer},
    // Search
    CommandRow{Command::Search, S, "&Search\t F2", "F2", SearchActiveViewer, ActiveViewer},
    CommandRow{Command::Repeat, S, "&Repeat\t F3", "F3", RepeatSearchInActiveViewer, ActiveViewer},
    CommandRow{Command::SearchAll, S, "Search &All\t Shift+F2", "Shift+F2", SearchAllViewers,
               AnyViewer},
    CommandRow{Command::RepeatSearchAll, S, "Repeat Search A&ll\t Shift+F3", "Shift+F3",
               RepeatSearchInAllViewers, AnyViewer},
    CommandRow{Command::Separator, S, "", ""},
    CommandRow{Command::SearchDiskFiles, S, "Search Disk For &Files\t F4", "F4",
               [](FrameWindow& f) { SearchDisk(f, SearchMode::Files); }},
    CommandRow{Command::SearchDiskWords, S, "Search Disk for &Words\t F5", "F5",
               [](FrameWindow& f) { SearchDisk(f, SearchMode::Words); }},
    CommandRow{Command::SearchDirectory, S, "Search &Directory\t F6", "F6",
               [](FrameWindow& f) { SearchDisk(f, SearchMode::Directory); }},
    CommandRow{Command::NextSearchItem, S, "&Next Item from Search\t Shift+PgDn", "Shift+PgDown",
               [](FrameWindow& f) { StepThroughSearchList(f, SearchListDirection::Next); }},
    CommandRow{Command::PreviousSearchItem, S, "&Previous Item from Search\t Shift+PgUp",
               "Shift+PgUp",
               [](FrameWindow& f) { StepThroughSearchList(f, SearchListDirection::Previous); }},
    CommandRow{Command::Separator, S, "", ""},
    CommandRow{Command::CompareAllViews, S, "&Compare All Views\t Ctrl+C", "Ctrl+C",
               [](FrameWindow& f) { CompareViews(f, CompareMode::FromStart); }, NoViewerIndexing},
    CommandRow{Command::ContinueCompare, S, "Con&tinue Compare\t Alt+C", "Alt+C",
               [](FrameWindow& f) { CompareViews(f, CompareMode::Continue); }, NoViewerIndexing},
    // View
    CommandRow{Command::AsciiView, V, "&Ascii View\t Ctrl+A", "Ctrl+A",
               [](FrameWindow& f) { f.SetViewMode(ViewMode::Ascii); }, nullptr, true},
    CommandRow{Command::HexView, V, "&Hex View\t Ctrl+H", "Ctrl+H",
               [](FrameWindow& f) { f.SetViewMode(ViewMode::Hex); }, nullptr, true, true},
    CommandRow{Command::RawAsciiView, V, "&Raw Ascii View\t Ctrl+R", "Ctrl+R",
               [](FrameWindow& f) { f.SetViewMode(ViewMode::RawAscii); }, nullptr, true, true},
    CommandRow{Command::TextOnlyView, V, "&Extract Text Only from File\t Ctrl+E", "Ctrl+E",
               [](FrameWindow& f) { f.SetViewMode(ViewMode::TextOnly); }, nullptr, true, true},
    CommandRow{Command::DisplayImage, V, "&Display Image (bmp,pcx)\t Ctrl+D", "Ctrl+D",
               DisplayActiveImage, ActiveViewer, false, true},
    CommandRow{Command::ListArchive, V, "&List Contents of Zip,Lzh", "", ListActiveArchive,
               ActiveViewer, false, true},
    CommandRow{Command::Separator, V, "", ""},
    CommandRow{Command::FollowEnd, V, "&Follow End\t F", "F", ToggleFollowing, ActiveViewer, true},
    CommandRow{Command::FilterView, V, "F&ilter", "", ToggleFilter, ActiveViewer, true},
    CommandRow{Command::EncodingDetected, V, "&Detected", "", ChooseEncoding<0>, ActiveViewer, true, false,
               "E&ncoding", EncodingChosen<0>},
    CommandRow{Command::EncodingUtf8, V, "UTF-&8", "", ChooseEncoding<1>, ActiveViewer, true, false,
               "E&ncoding", EncodingChosen<1>},
    CommandRow{Command::EncodingUtf16Le, V, "UTF-16 &LE", "", ChooseEncoding<2>, ActiveViewer, true, false,
               "E&ncoding", EncodingChosen<2>},
    CommandRow{Command::EncodingUtf16Be, V, "UTF-16 &BE", "", ChooseEncoding<3>, ActiveViewer, true, false,
               "E&ncoding", EncodingChosen<3>},
    CommandRow{Command::EncodingLatin1, V, "La&tin-1", "", ChooseEncoding<4>, ActiveViewer, true, false,
               "E&ncoding", EncodingChosen<4>},
    CommandRow{Command::EncodingWindows1252, V, "&Windows-1252", "", ChooseEncoding<5>, ActiveViewer, true,
               false, "E&ncoding", EncodingChosen<5>},
    CommandRow{Command::EncodingLegacy, V, "Le&gacy table", "", ChooseEncoding<6>, ActiveViewer, true, false,
               "E&ncoding", EncodingChosen<6>},
    // Options
    CommandRow{Command::ExposeEditing, O, "&Expose Editing Characters (Tab,CR,LF...)", "",
               [](FrameWindow& f) { f.ToggleExposeEditing(); }, nullptr, true},
    CommandRow{Command::ReplaceNonVisible, O, "&Replace Non-Visible Chars with: ~", "",
               [](FrameWindow& f) { f.ToggleReplaceNonVisible(); }, nullptr, true},
    CommandRow{Command::ShowStatusLine, O, "&Show Status Line", "",
               [](FrameWindow& f) { f.ToggleStatusLine(); }, nullptr, true},
    CommandRow{Command::Separator, O, "", ""},
    CommandRow{Command::Preferences, O, "&Preferences", "", RunPreferencesCommand},
    CommandRow{Command::Zentrak, O, "&Zentrak", "", RunLibrariesCommand, nullptr, false, true},
    CommandRow{Command::ChangeFont, O, "Change &Font", "", [](FrameWindow& f) { f.ChangeFont(); }},
    // The bar's own command; its text is the bar entry's title.
    CommandRow{Command::Execute, kOnBar, "E&xecute", "", OnActive<&ViewWindow::Execute>,
               ActiveViewer, false, true},
    // Window
    CommandRow{Command::HorizontalTile, W, "&Horizontal Tile", "",
               [](FrameWindow& f) { TileSubWindows(f.MdiArea(), TileDirection::Horizontal); }},
    CommandRow{Command::VerticalTile, W, "&Vertical Tile", "",
               [](FrameWindow& f) { TileSubWindows(f.MdiArea(), TileDirection::Vertical); }},
    CommandRow{Command::Cascade, W, "&Cascade", "",
               [](FrameWindow& f) { CascadeSubWindows(f.MdiArea()); }},
    CommandRow{Command::Iconize, W, "&Iconize", "",
               [](FrameWindow& f) { f.ForEachViewer([](ViewWindow& v) { v.Iconize(); }); },
               AnyViewer},
    CommandRow{Command::Separator, W, "", ""},
    CommandRow{Command::ArrangeIcons, W, "&Arrange Icons", "",
               [](FrameWindow& f) { ArrangeIcons(f.MdiArea()); }},
    CommandRow{Command::CloseWindow, W, "Close &Window", "",
               [](FrameWindow& f) { f.CloseActiveWindow(); }, ActiveWindow},
    CommandRow{Command::CloseAll, W, "Close A&ll", "", [](FrameWindow& f) { f.CloseAllWindows(); }},
    CommandRow{Command::NextWindow, W, "&Next Window", "Ctrl+F6",
               [](FrameWindow& f) { f.MdiArea().activateNextSubWindow(); }, AnyWindow},
    // Help
    CommandRow{Command::HelpIndex, H, "&Index\t  F1", "F1",
               [](FrameWindow& f) { f.ShowHelp("Contents"); }},
    CommandRow{Command::HelpHotKeys, H, "Keyboard &Hot Keys", "",
               [](FrameWindow& f) { f.ShowHelp("HotKeys"); }},
    CommandRow{Command::Separator, H, "", ""},
    CommandRow{Command::About, H, "&About...", "", [](FrameWindow& f) { f.ShowAbout(); }},
    // Keys of the active viewer that have no menu item. Qt tells Tab from Ctrl+I and
    // Backspace from Ctrl+H by key, so each keeps its own command.
    CommandRow{Command::KeyDown, kKeysOnly, "", "Down", ForwardKey<Qt::Key_Down>, ActiveViewer},
    CommandRow{Command::KeyUp, kKeysOnly, "", "Up", ForwardKey<Qt::Key_Up>, ActiveViewer},
    CommandRow{Command::KeyRight, kKeysOnly, "", "Right", ForwardKey<Qt::Key_Right>, ActiveViewer},
    CommandRow{Command::KeyLeft, kKeysOnly, "", "Left", ForwardKey<Qt::Key_Left>, ActiveViewer},
    CommandRow{Command::KeyHome, kKeysOnly, "", "Home", ForwardKey<Qt::Key_Home>, ActiveViewer},
    CommandRow{Command::KeyEnd, kKeysOnly, "", "End", ForwardKey<Qt::Key_End>, ActiveViewer},
    CommandRow{Command::KeyPageUp, kKeysOnly, "", "PgUp", ForwardKey<Qt::Key_PageUp>, ActiveViewer},
    CommandRow{Command::KeyPageDown, kKeysOnly, "", "PgDown", ForwardKey<Qt::Key_PageDown>,
               ActiveViewer},
    CommandRow{Command::KeyTab, kKeysOnly, "", "Tab", ForwardKey<Qt::Key_Tab>, ActiveViewer},
    CommandRow{Command::KeyBackspace, kKeysOnly, "", "Backspace", ForwardKey<Qt::Key_Backspace>,
               ActiveViewer},
};
// clang-format on

constexpr std::array<std::string_view, 8> kTitles{"&File",    "&Edit",    "&Search", "&View",
                                                  "&Options", "E&xecute", "&Window", "&Help"};

}  // namespace

// kCommands is a constexpr array at namespace scope, so the returned span stays valid for the
// whole run. Callers get every row in table order, separators, the bar row and key-only rows
// included.
std::span<const CommandRow> FrameCommands() { return kCommands; }

// Eight bar titles, File through Help. E&xecute matches the text of the Execute row, which is the
// bar entry's own command rather than a popup.
std::span<const std::string_view> FrameMenuTitles() { return kTitles; }

}  // namespace lorvane
