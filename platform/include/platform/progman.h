#pragma once

#include <filesystem>
#include <map>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

namespace platform {

// The program-manager service: it takes the old command text that asked Program Manager
// for a group and its items ("[CreateGroup(name)][AddItem(command line,name,icon)]") and
// makes freedesktop menu entries of it, so a group becomes a submenu of the desktop's
// applications menu and an item a desktop entry inside it.
//
// Written, for a group whose name folds to G (lower case, every run of other characters
// a single "-") and an item whose name folds to I:
//   <data home>/desktop-directories/G.directory          the submenu's name
//   <data home>/applications/G-I.desktop                  one per item
//   <config home>/menus/applications-merged/G.menu        lists the group's items
// A value in double quotes may hold commas and brackets; "" inside it stands for one ".

struct ProgmanCommand {
  std::string name;               // "CreateGroup", "AddItem", as written
  std::vector<std::string> args;  // trimmed, quotes removed
};

// Splits a command text into its bracketed commands. Nothing when the text is not a
// sequence of "[name(arguments)]" with only blanks between them.
[[nodiscard]] std::optional<std::vector<ProgmanCommand>> ParseProgmanCommands(
    std::string_view text);

// Puts a value into the command text as it stands, or in quotes when it holds a
// character that the syntax would read otherwise.
[[nodiscard]] std::string QuoteProgmanValue(std::string_view value);

// The name a group or item takes in file names: "Quentaro - PIM v1.0" -> "quentaro-pim-v1-0".
[[nodiscard]] std::string FoldMenuName(std::string_view name);

// ${XDG_DATA_HOME:-$HOME/.local/share} and ${XDG_CONFIG_HOME:-$HOME/.config}.
struct MenuFolders {
  std::filesystem::path dataHome;
  std::filesystem::path configHome;
};
[[nodiscard]] MenuFolders UserMenuFolders();

// Desktop entry keys an item may carry besides name, command and icon.
struct ItemDetails {
  std::string comment;                  // a tooltip line; none when empty
  std::vector<std::string> categories;  // menu categories; "Utility" when empty
  std::vector<std::string> mimeTypes;   // the types of file the program opens
  bool manyFiles = false;               // the program takes several files at once
};

class ProgramManager {
 public:
  explicit ProgramManager(MenuFolders folders = UserMenuFolders());

  // Opens the conversation: true when the three menu folders exist or could be made
  // and can be written to.
  [[nodiscard]] bool Connect();
  [[nodiscard]] bool Connected() const { return connected_; }
  void Disconnect() { connected_ = false; }

  // Runs the commands in order and stops at the first that fails. CreateGroup makes the
  // group current (creating it when missing); AddItem(command line[, name[, icon]]) adds
  // an entry to the current group that runs the program with the file to open. The
  // command line is the program's path; without a name the item takes the program's
  // file name, without an icon the picture "<program>.png" beside the program when there
  // is one. Its categories are those of DescribeItem (else "Utility") and the group's
  // own "X-G", which the merged menu does not need but keeps the group findable. False when not connected, on a command it does not know or on a failed write.
  [[nodiscard]] bool Execute(std::string_view commands);

  // What the desktop entry of the item called `name` says beyond the command text, for
  // every later AddItem of that name. Program Manager knew nothing of these; file
  // managers offer a program under Open With only from them.
  void DescribeItem(const std::string& name, ItemDetails details);

  // Where the last item's desktop entry went (empty before the first).
  [[nodiscard]] const std::filesystem::path& LastEntry() const { return lastEntry_; }

 private:
  [[nodiscard]] bool CreateGroup(const std::vector<std::string>& args);
  [[nodiscard]] bool AddItem(const std::vector<std::string>& args);
  [[nodiscard]] bool WriteGroupMenu() const;

  MenuFolders folders_;
  bool connected_ = false;
  std::string group_;
  std::map<std::string, ItemDetails> details_;
  std::filesystem::path lastEntry_;
};

// The Exec value of a desktop entry that runs `program` with the file to open: the path
// in quotes with the characters the entry format reserves escaped, then "%f", or "%F"
// for a program that takes several files at once.
[[nodiscard]] std::string DesktopExecLine(const std::string& program, bool manyFiles = false);

}  // namespace platform
