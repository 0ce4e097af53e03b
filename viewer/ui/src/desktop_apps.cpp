/*
 * Finds the program the desktop would open a file with, through the MIME association files.
 * DefaultApplicationFor asks QMimeDatabase for the file's type, walks that type and its ancestors
 * through the mimeapps.list groups and then each applications directory's mimeinfo.cache, and
 * takes the first listed entry that ApplicationFromEntry accepts. Environment variables choose the
 * directories, with fixed defaults when they are unset or empty.
 */
#include "desktop_apps.h"

#include "viewer/desktop_entry.h"

#include <QMimeDatabase>
#include <QMimeType>

#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <iterator>
#include <map>

namespace lorvane {

namespace {

namespace fs = std::filesystem;

// An unset variable and one set to the empty string both give the fallback.
std::string Env(const char* name, const std::string& fallback) {
  const char* value = std::getenv(name);
  return value != nullptr && *value != '\0' ? std::string(value) : fallback;
}

std::string Home() { return Env("HOME", "/"); }

// $XDG_DATA_HOME, then $XDG_DATA_DIRS, each with "applications" added.
std::vector<fs::path> ApplicationDirs() {
  // The user's directory comes first, and FindDesktopEntry takes the first directory holding the
  // id, so a user entry shadows a system one of the same name.
  std::vector<fs::path> dirs{fs::path(Env("XDG_DATA_HOME", Home() + "/.local/share")) / "applications"};
  for (const std::string& dir : SplitList(Env("XDG_DATA_DIRS", "/usr/local/share:/usr/share"), ':')) {
    dirs.push_back(fs::path(dir) / "applications");
  }
  return dirs;
}

// The mimeapps.list files, most important first.
std::vector<fs::path> MimeAppsLists() {
  std::vector<fs::path> lists{fs::path(Env("XDG_CONFIG_HOME", Home() + "/.config")) / "mimeapps.list"};
  for (const std::string& dir : SplitList(Env("XDG_CONFIG_DIRS", "/etc/xdg"), ':')) {
    lists.push_back(fs::path(dir) / "mimeapps.list");
  }
  for (const fs::path& dir : ApplicationDirs()) lists.push_back(dir / "mimeapps.list");
  return lists;
}

// The rows of one group of a file; none when it cannot be read.
std::map<std::string, std::string> ReadGroup(const fs::path& file, const std::string& group) {
  // A missing or unreadable file contributes no rows, so an absent list is simply passed over.
  std::ifstream in(file, std::ios::binary);
  if (!in) return {};
  const std::string text((std::istreambuf_iterator<char>(in)), std::istreambuf_iterator<char>());
  return DesktopGroup(text, group);
}

std::optional<fs::path> FindDesktopEntry(const std::string& id) {
  for (const fs::path& dir : ApplicationDirs()) {
    std::error_code error;
    if (fs::is_regular_file(dir / id, error)) return dir / id;
  }
  return std::nullopt;
}

std::optional<DesktopApplication> ApplicationFromEntry(const std::string& id, const std::string& path) {
  const std::optional<fs::path> entry = FindDesktopEntry(id);
  if (!entry) return std::nullopt;
  const auto rows = ReadGroup(*entry, "Desktop Entry");
  const auto exec = rows.find("Exec");
  const auto hidden = rows.find("Hidden");
  const auto terminal = rows.find("Terminal");
  // A refused entry makes the caller try the next id. Entries are refused when Exec is missing or
  // empty, when Hidden is set, or when Terminal is set; only the exact value "true" counts for
  // those two.
  if (exec == rows.end() || exec->second.empty()) return std::nullopt;
  if (hidden != rows.end() && hidden->second == "true") return std::nullopt;
  // A program for a terminal would run here without one, unseen; the next choice is taken.
  if (terminal != rows.end() && terminal->second == "true") return std::nullopt;
  const auto nameRow = rows.find("Name");
  DesktopApplication application;
  application.id = id;
  // Without a Name row the id itself is shown.
  application.name = nameRow != rows.end() ? nameRow->second : id;
  application.argv = DesktopExecArguments(exec->second, path, application.name, entry->string());
  // The argument list is built from the Exec line and the file path; an empty list refuses the
  // entry too.
  if (application.argv.empty()) return std::nullopt;
  return application;
}

}  // namespace

std::optional<DesktopApplication> DefaultApplicationFor(const std::string& path) {
  const QMimeDatabase database;
  const QMimeType type = database.mimeTypeForFile(QString::fromStdString(path));
  if (!type.isValid()) return std::nullopt;
  // The type itself first, then the types it is a kind of ("text/x-csrc" is text/plain).
  std::vector<std::string> types{type.name().toStdString()};
  for (const QString& parent : type.allAncestors()) types.push_back(parent.toStdString());

  // For each type, every list's Default Applications group is searched, then every list's Added
  // Associations group, then the caches. Only when none of them yields a usable entry does the
  // search move to the next ancestor type.
  for (const std::string& mime : types) {
    for (const char* group : {"Default Applications", "Added Associations"}) {
      for (const fs::path& list : MimeAppsLists()) {
        const auto rows = ReadGroup(list, group);
        const auto found = rows.find(mime);
        if (found == rows.end()) continue;
        for (const std::string& id : SplitList(found->second, ';')) {
          if (auto application = ApplicationFromEntry(id, path)) return application;
        }
      }
    }
    for (const fs::path& dir : ApplicationDirs()) {
      const auto rows = ReadGroup(dir / "mimeinfo.cache", "MIME Cache");
      const auto found = rows.find(mime);
      if (found == rows.end()) continue;
      for (const std::string& id : SplitList(found->second, ';')) {
        if (auto application = ApplicationFromEntry(id, path)) return application;
      }
    }
  }
  return std::nullopt;
}

std::string AssociationText(const DesktopApplication& application) {
  // For example, the name "Text Editor" and the id "editor.desktop" give "Text Editor
  // (editor.desktop)".
  return application.name + " (" + application.id + ")";
}

}  // namespace lorvane
