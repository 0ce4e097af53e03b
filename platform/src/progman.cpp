/*
 * Turns bracketed command text such as "[CreateGroup(Tools)][AddItem(/opt/x,X)]" into commands and
 * carries them out as menu files under the user's data and config folders. Parsing is done by
 * ParseProgmanCommands and ParseArguments; the escaping helpers shape each value for the file it
 * goes into. A ProgramManager must Connect first, which makes sure its three folders exist and are
 * writable. CreateGroup sets the group that every later AddItem needs, and DescribeItem stores
 * extra details that AddItem looks up by item name. Each write also rewrites the group's merged
 * menu from the entries on disk.
 */
#include "platform/progman.h"

#include "base/text.h"

#include <unistd.h>

#include <algorithm>
#include <cctype>
#include <cstdlib>
#include <system_error>

#include "platform/profile.h"
#include "platform/windir.h"

namespace platform {
namespace {

namespace fs = std::filesystem;

// Spaces, tabs and line ends between the parts of a command are not part of any value.
bool IsBlank(char c) { return lorvane::IsBlank(c, lorvane::Blanks::SpacesTabsAndLineEnds); }
std::string_view Trim(std::string_view s) { return lorvane::Trim(s, lorvane::Blanks::SpacesTabsAndLineEnds); }

// Compares byte by byte after std::tolower, so strings of different length never match; Execute
// uses it to match command names.
bool EqualNoCase(std::string_view a, std::string_view b) {
  return a.size() == b.size() && std::equal(a.begin(), a.end(), b.begin(), [](char x, char y) {
           return std::tolower(static_cast<unsigned char>(x)) ==
                  std::tolower(static_cast<unsigned char>(y));
         });
}

// Reads the arguments between "(" and the ")" that closes them, starting at `pos` just
// after the "(". Leaves `pos` after the ")". False when the text ends first or a quoted
// value is left open.
bool ParseArguments(std::string_view text, std::size_t& pos, std::vector<std::string>& args) {
  // Quoted values keep every character, blanks included; unquoted ones are trimmed when stored.
  // Example: `( "a""b" , c )` gives `a"b` and `c`, and `()` gives one empty argument.
  std::string current;
  bool quotedValue = false;
  for (;;) {
    while (pos < text.size() && IsBlank(text[pos])) ++pos;
    if (pos < text.size() && text[pos] == '"') {
      ++pos;
      for (;;) {
        if (pos >= text.size()) return false;
        if (text[pos] == '"') {
          // Inside quotes, a doubled quote stands for one quote character and does not close the
          // value.
          if (pos + 1 < text.size() && text[pos + 1] == '"') {
            current.push_back('"');
            pos += 2;
            continue;
          }
          ++pos;
          break;
        }
        current.push_back(text[pos++]);
      }
      quotedValue = true;
      while (pos < text.size() && IsBlank(text[pos])) ++pos;
    } else {
      while (pos < text.size() && text[pos] != ',' && text[pos] != ')')
        current.push_back(text[pos++]);
    }
    if (pos >= text.size()) return false;
    // After a closing quote only blanks may come before "," or ")", so `"a"b` is rejected.
    if (text[pos] != ',' && text[pos] != ')') return false;  // text after a closing quote
    args.push_back(quotedValue ? current : std::string(Trim(current)));
    current.clear();
    quotedValue = false;
    // The separator is consumed either way; only ")" ends the list.
    if (text[pos++] == ')') return true;
  }
}

// The general escapes of a desktop entry's string values.
std::string EscapeEntryValue(std::string_view value) {
  std::string out;
  for (char c : value) {
    switch (c) {
      case '\\':
        out += "\\\\";
        break;
      case '\n':
        out += "\\n";
        break;
      case '\t':
        out += "\\t";
        break;
      case '\r':
        out += "\\r";
        break;
      default:
        out.push_back(c);
    }
  }
  return out;
}

// A list value: each item escaped and followed by ";", as the format asks.
std::string JoinList(const std::vector<std::string>& items) {
  std::string out;
  for (const std::string& item : items) {
    for (char c : EscapeEntryValue(item)) {
      // The backslash before ";" is added after the general escapes so that it is not doubled.
      // Items `a;b` and `c` give `a\;b;c;`.
      if (c == ';') out.push_back('\\');
      out.push_back(c);
    }
    out.push_back(';');
  }
  return out;
}

// Escapes text placed between the menu file's tags; apostrophes pass through unchanged.
std::string EscapeMenuXml(std::string_view value) {
  std::string out;
  for (char c : value) {
    switch (c) {
      case '&':
        out += "&amp;";
        break;
      case '<':
        out += "&lt;";
        break;
      case '>':
        out += "&gt;";
        break;
      case '"':
        out += "&quot;";
        break;
      default:
        out.push_back(c);
    }
  }
  return out;
}

fs::path FromEnvironment(const char* variable, const fs::path& fallback) {
  const char* value = std::getenv(variable);
  // A relative value counts as unset, as the XDG base directory rules say.
  if (value != nullptr && *value == '/') return value;
  // An empty value also falls back, since its first character is not "/".
  return fallback;
}

bool MakeWritableFolder(const fs::path& dir) {
  std::error_code ec;
  // Errors from create_directories are ignored; the result rests only on whether the folder exists
  // afterwards and the process may write to it and enter it.
  fs::create_directories(dir, ec);
  return fs::is_directory(dir, ec) && ::access(dir.c_str(), W_OK | X_OK) == 0;
}

fs::path ApplicationsDir(const MenuFolders& f) { return f.dataHome / "applications"; }
fs::path DirectoriesDir(const MenuFolders& f) { return f.dataHome / "desktop-directories"; }
fs::path MergedMenusDir(const MenuFolders& f) {
  return f.configHome / "menus" / "applications-merged";
}

}  // namespace

// Empty or blank text gives an empty list rather than nothing, and one malformed command rejects
// the whole text. Example: `[A(x)] [B()]` gives A with `x` and B with one empty argument.
std::optional<std::vector<ProgmanCommand>> ParseProgmanCommands(std::string_view text) {
  std::vector<ProgmanCommand> commands;
  std::size_t pos = 0;
  for (;;) {
    while (pos < text.size() && IsBlank(text[pos])) ++pos;
    if (pos >= text.size()) break;
    if (text[pos] != '[') return std::nullopt;
    ++pos;
    const std::size_t open = text.find('(', pos);
    if (open == std::string_view::npos) return std::nullopt;
    ProgmanCommand command;
    command.name = std::string(Trim(text.substr(pos, open - pos)));
    // The name is everything between "[" and the first "(", so `[A][B(x)]` yields the name `A][B`,
    // which the bracket check rejects.
    if (command.name.empty() || command.name.find_first_of("[]") != std::string::npos) {
      return std::nullopt;
    }
    pos = open + 1;
    if (!ParseArguments(text, pos, command.args)) return std::nullopt;
    while (pos < text.size() && IsBlank(text[pos])) ++pos;
    if (pos >= text.size() || text[pos] != ']') return std::nullopt;
    ++pos;
    commands.push_back(std::move(command));
  }
  return commands;
}

std::string QuoteProgmanValue(std::string_view value) {
  // A value is quoted when it holds a separator, bracket or quote, or starts or ends with a blank
  // that the parser would trim. Example: ` a` becomes `" a"` and `say "hi"` becomes `"say
  // ""hi"""`. An empty value stays empty, which parses back as an empty argument.
  const bool plain = value.find_first_of(",()[]\"") == std::string_view::npos &&
                     (value.empty() || (!IsBlank(value.front()) && !IsBlank(value.back())));
  if (plain) return std::string(value);
  std::string out = "\"";
  for (char c : value) {
    if (c == '"') out.push_back('"');
    out.push_back(c);
  }
  out.push_back('"');
  return out;
}

std::string FoldMenuName(std::string_view name) {
  std::string out;
  bool gap = false;
  // Runs of other bytes, non-ASCII ones included, become one hyphen between words and none at
  // either end. "My Tools 2!" gives "my-tools-2"; a name with no letters or digits gives "group".
  for (unsigned char c : name) {
    if (std::isalnum(c) != 0 && c < 0x80) {
      if (gap && !out.empty()) out.push_back('-');
      gap = false;
      out.push_back(static_cast<char>(std::tolower(c)));
    } else {
      gap = true;
    }
  }
  return out.empty() ? std::string("group") : out;
}

MenuFolders UserMenuFolders() {
  const fs::path home = HomeDirectory();
  return {FromEnvironment("XDG_DATA_HOME", home / ".local" / "share"),
          FromEnvironment("XDG_CONFIG_HOME", home / ".config")};
}

std::string DesktopExecLine(const std::string& program, bool manyFiles) {
  // Inside a quoted argument these four take a backslash; a per cent sign is doubled so
  // it is not read as a field code. The value's own escapes come on top of that.
  std::string quoted = "\"";
  // The backslash escapes here are doubled again by EscapeEntryValue. `C:\x` becomes `"C:\\x" %f`
  // and is written as `"C:\\\\x" %f`; `50%` becomes `"50%%"`.
  for (char c : program) {
    if (c == '"' || c == '`' || c == '$' || c == '\\') quoted.push_back('\\');
    if (c == '%') quoted.push_back('%');
    quoted.push_back(c);
  }
  // %F passes all selected files and %f passes one.
  quoted += manyFiles ? "\" %F" : "\" %f";
  return EscapeEntryValue(quoted);
}

ProgramManager::ProgramManager(MenuFolders folders) : folders_(std::move(folders)) {}

bool ProgramManager::Connect() {
  // The && chain stops at the first folder that fails, and connected_ stays false, so Execute
  // refuses every command.
  connected_ = MakeWritableFolder(ApplicationsDir(folders_)) &&
               MakeWritableFolder(DirectoriesDir(folders_)) &&
               MakeWritableFolder(MergedMenusDir(folders_));
  return connected_;
}

void ProgramManager::DescribeItem(const std::string& name, ItemDetails details) {
  details_[name] = std::move(details);
}

bool ProgramManager::Execute(std::string_view commands) {
  if (!connected_) return false;
  const auto parsed = ParseProgmanCommands(commands);
  if (!parsed) return false;
  // Commands run in order. An unknown name or a failed command stops the batch with false, and
  // files written by earlier commands stay on disk.
  for (const ProgmanCommand& command : *parsed) {
    bool ok = false;
    if (EqualNoCase(command.name, "CreateGroup"))
      ok = CreateGroup(command.args);
    else if (EqualNoCase(command.name, "AddItem"))
      ok = AddItem(command.args);
    if (!ok) return false;
  }
  return true;
}

bool ProgramManager::CreateGroup(const std::vector<std::string>& args) {
  if (args.empty() || args[0].empty()) return false;
  // The group is kept for the AddItem commands that follow, including those in later Execute
  // calls.
  group_ = args[0];
  const std::string text =
      "[Desktop Entry]\nType=Directory\nName=" + EscapeEntryValue(group_) + "\n";
  return ReplaceFileAtomically(
             (DirectoriesDir(folders_) / (FoldMenuName(group_) + ".directory")).string(), text) &&
         WriteGroupMenu();
}

bool ProgramManager::AddItem(const std::vector<std::string>& args) {
  if (group_.empty() || args.empty() || args[0].empty()) return false;
  const fs::path program = args[0];
  // Without a second argument the display name is the program's file name, for example "tool" for
  // /opt/bin/tool.
  const std::string name =
      args.size() > 1 && !args[1].empty() ? args[1] : program.filename().string();
  fs::path icon = args.size() > 2 ? fs::path(args[2]) : fs::path();
  std::error_code ec;
  // Without an icon argument, a .png with the program's stem beside it is used when it is a
  // regular file, for example /opt/bin/tool.png.
  if (icon.empty()) {
    fs::path beside = program;
    beside.replace_extension(".png");
    if (fs::is_regular_file(beside, ec)) icon = beside;
  }
  // Details are found by the final display name; an item never described gets default ItemDetails.
  const auto described = details_.find(name);
  const ItemDetails details = described != details_.end() ? described->second : ItemDetails{};
  std::string text = "[Desktop Entry]\nType=Application\nVersion=1.4\nName=" +
                     EscapeEntryValue(name) + "\n";
  if (!details.comment.empty()) text += "Comment=" + EscapeEntryValue(details.comment) + "\n";
  text += "Exec=" + DesktopExecLine(program.string(), details.manyFiles) + "\n";
  if (!icon.empty()) text += "Icon=" + EscapeEntryValue(icon.string()) + "\n";
  text += "Terminal=false\n";
  if (!details.mimeTypes.empty()) text += "MimeType=" + JoinList(details.mimeTypes) + "\n";
  // Without a registered main category a menu files the entry under "Other".
  text += "Categories=" +
          JoinList(details.categories.empty() ? std::vector<std::string>{"Utility"}
                                              : details.categories) +
          "X-" + FoldMenuName(group_) + ";\n";
  // The file name joins the folded group and item names, so two items whose names fold alike share
  // one file and the later one replaces it.
  const fs::path entry =
      ApplicationsDir(folders_) / (FoldMenuName(group_) + "-" + FoldMenuName(name) + ".desktop");
  if (!ReplaceFileAtomically(entry.string(), text)) return false;
  // lastEntry_ changes only after the entry was written.
  lastEntry_ = entry;
  return WriteGroupMenu();
}

// The merged menu lists every entry of the group that is on disk, so adding an item to
// a group made by an earlier run keeps the items that run added.
bool ProgramManager::WriteGroupMenu() const {
  const std::string folded = FoldMenuName(group_);
  const std::string prefix = folded + "-";
  std::vector<std::string> entries;
  std::error_code ec;
  // If the folder cannot be listed, ec is set, the loop sees no files and the menu is written with
  // an empty include list.
  for (const auto& file : fs::directory_iterator(ApplicationsDir(folders_), ec)) {
    const std::string fileName = file.path().filename().string();
    if (fileName.starts_with(prefix) && fileName.ends_with(".desktop")) entries.push_back(fileName);
  }
  // Sorted so the menu text does not depend on the order in which the directory is listed.
  std::sort(entries.begin(), entries.end());
  std::string text = "<Menu>\n  <Name>Applications</Name>\n  <Menu>\n    <Name>" +
                     EscapeMenuXml(group_) + "</Name>\n    <Directory>" + EscapeMenuXml(folded) +
                     ".directory</Directory>\n    <Include>\n";
  for (const std::string& entry : entries) {
    text += "      <Filename>" + EscapeMenuXml(entry) + "</Filename>\n";
  }
  text += "    </Include>\n  </Menu>\n</Menu>\n";
  return ReplaceFileAtomically((MergedMenusDir(folders_) / (folded + ".menu")).string(), text);
}

}  // namespace platform
