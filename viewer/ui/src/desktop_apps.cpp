#include "desktop_apps.h"

#include <QMimeDatabase>
#include <QMimeType>

#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <map>

namespace lorvane {

namespace {

namespace fs = std::filesystem;

std::string Env(const char* name, const std::string& fallback) {
  const char* value = std::getenv(name);
  return value != nullptr && *value != '\0' ? std::string(value) : fallback;
}

std::vector<std::string> SplitAt(const std::string& text, char separator) {
  std::vector<std::string> parts;
  std::string part;
  for (char c : text) {
    if (c == separator) {
      if (!part.empty()) parts.push_back(part);
      part.clear();
    } else {
      part += c;
    }
  }
  if (!part.empty()) parts.push_back(part);
  return parts;
}

std::string Home() { return Env("HOME", "/"); }

// $XDG_DATA_HOME, then $XDG_DATA_DIRS, each with "applications" added.
std::vector<fs::path> ApplicationDirs() {
  std::vector<fs::path> dirs{fs::path(Env("XDG_DATA_HOME", Home() + "/.local/share")) / "applications"};
  for (const std::string& dir : SplitAt(Env("XDG_DATA_DIRS", "/usr/local/share:/usr/share"), ':')) {
    dirs.push_back(fs::path(dir) / "applications");
  }
  return dirs;
}

// The mimeapps.list files, most important first.
std::vector<fs::path> MimeAppsLists() {
  std::vector<fs::path> lists{fs::path(Env("XDG_CONFIG_HOME", Home() + "/.config")) / "mimeapps.list"};
  for (const std::string& dir : SplitAt(Env("XDG_CONFIG_DIRS", "/etc/xdg"), ':')) {
    lists.push_back(fs::path(dir) / "mimeapps.list");
  }
  for (const fs::path& dir : ApplicationDirs()) lists.push_back(dir / "mimeapps.list");
  return lists;
}

// The rows of one [group] of a desktop-style file.
std::map<std::string, std::string> ReadGroup(const fs::path& file, const std::string& group) {
  std::map<std::string, std::string> rows;
  std::ifstream in(file);
  std::string line;
  bool inGroup = false;
  while (std::getline(in, line)) {
    if (!line.empty() && line.back() == '\r') line.pop_back();
    if (line.empty() || line[0] == '#') continue;
    if (line[0] == '[') {
      inGroup = line == "[" + group + "]";
      continue;
    }
    const std::size_t eq = line.find('=');
    if (!inGroup || eq == std::string::npos) continue;
    std::string key = line.substr(0, eq);
    while (!key.empty() && key.back() == ' ') key.pop_back();
    std::string value = line.substr(eq + 1);
    while (!value.empty() && value.front() == ' ') value.erase(value.begin());
    rows.emplace(key, value);  // the first row of a key counts
  }
  return rows;
}

std::optional<fs::path> FindDesktopEntry(const std::string& id) {
  for (const fs::path& dir : ApplicationDirs()) {
    std::error_code error;
    if (fs::is_regular_file(dir / id, error)) return dir / id;
  }
  return std::nullopt;
}

// The Exec line split into arguments (quoted and escaped as the desktop entry rules say)
// with the field codes filled in for one file. A line without a file code gets the file
// at its end.
std::vector<std::string> ExecArguments(const std::string& exec, const std::string& path,
                                       const std::string& name, const std::string& entry) {
  std::vector<std::string> words;
  std::string word;
  bool quoted = false, inWord = false, tookFile = false;
  for (std::size_t i = 0; i < exec.size(); ++i) {
    const char c = exec[i];
    if (quoted) {
      if (c == '\\' && i + 1 < exec.size()) {
        word += exec[++i];
      } else if (c == '"') {
        quoted = false;
      } else {
        word += c;
      }
      continue;
    }
    if (c == '"') {
      quoted = inWord = true;
    } else if (c == ' ' || c == '\t') {
      if (inWord) words.push_back(word);
      word.clear();
      inWord = false;
    } else if (c == '%' && i + 1 < exec.size()) {
      const char code = exec[++i];
      inWord = true;
      switch (code) {
        case 'f': case 'F': case 'u': case 'U': word += path; tookFile = true; break;
        case 'c': word += name; break;
        case 'k': word += entry; break;
        case '%': word += '%'; break;
        default: break;  // %i and the deprecated codes stand for nothing here
      }
    } else {
      word += c;
      inWord = true;
    }
  }
  if (inWord) words.push_back(word);
  // A code that stood alone and gave nothing leaves no empty argument behind.
  std::erase(words, std::string());
  if (!tookFile) words.push_back(path);
  return words;
}

std::optional<DesktopApplication> ApplicationFromEntry(const std::string& id, const std::string& path) {
  const std::optional<fs::path> entry = FindDesktopEntry(id);
  if (!entry) return std::nullopt;
  const auto rows = ReadGroup(*entry, "Desktop Entry");
  const auto exec = rows.find("Exec");
  const auto hidden = rows.find("Hidden");
  const auto terminal = rows.find("Terminal");
  if (exec == rows.end() || exec->second.empty()) return std::nullopt;
  if (hidden != rows.end() && hidden->second == "true") return std::nullopt;
  // A program for a terminal would run here without one, unseen; the next choice is taken.
  if (terminal != rows.end() && terminal->second == "true") return std::nullopt;
  const auto nameRow = rows.find("Name");
  DesktopApplication application;
  application.id = id;
  application.name = nameRow != rows.end() ? nameRow->second : id;
  application.argv = ExecArguments(exec->second, path, application.name, entry->string());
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

  for (const std::string& mime : types) {
    for (const char* group : {"Default Applications", "Added Associations"}) {
      for (const fs::path& list : MimeAppsLists()) {
        const auto rows = ReadGroup(list, group);
        const auto found = rows.find(mime);
        if (found == rows.end()) continue;
        for (const std::string& id : SplitAt(found->second, ';')) {
          if (auto application = ApplicationFromEntry(id, path)) return application;
        }
      }
    }
    for (const fs::path& dir : ApplicationDirs()) {
      const auto rows = ReadGroup(dir / "mimeinfo.cache", "MIME Cache");
      const auto found = rows.find(mime);
      if (found == rows.end()) continue;
      for (const std::string& id : SplitAt(found->second, ';')) {
        if (auto application = ApplicationFromEntry(id, path)) return application;
      }
    }
  }
  return std::nullopt;
}

std::string AssociationText(const DesktopApplication& application) {
  return application.name + " (" + application.id + ")";
}

}  // namespace lorvane
