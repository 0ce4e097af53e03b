/*
 * Reads desktop-entry text. SplitList cuts a separated list into its non-empty items, DesktopGroup
 * gathers the key=value rows of one named group, and DesktopExecArguments turns an Exec line into
 * argument words with its field codes filled in. Each works only on the text it is given.
 */
#include "viewer/desktop_entry.h"

#include <algorithm>

namespace lorvane {

std::vector<std::string> SplitList(std::string_view text, char separator) {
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

std::map<std::string, std::string> DesktopGroup(std::string_view text, std::string_view group) {
  std::map<std::string, std::string> rows;
  bool inGroup = false;
  while (!text.empty()) {
    const std::size_t end = text.find('\n');
    std::string_view line = text.substr(0, end);
    text.remove_prefix(end == std::string_view::npos ? text.size() : end + 1);
    if (!line.empty() && line.back() == '\r') line.remove_suffix(1);
    if (line.empty() || line.front() == '#') continue;
    if (line.front() == '[') {
      // A header opens the group only when the text between its brackets equals `group` exactly;
      // any other header closes it, so rows under later groups are skipped.
      inGroup = line.size() == group.size() + 2 && line.back() == ']' &&
                line.substr(1, group.size()) == group;
      continue;
    }
    const std::size_t eq = line.find('=');
    if (!inGroup || eq == std::string_view::npos) continue;
    std::string_view key = line.substr(0, eq);
    std::string_view value = line.substr(eq + 1);
    while (!key.empty() && key.back() == ' ') key.remove_suffix(1);
    while (!value.empty() && value.front() == ' ') value.remove_prefix(1);
    // emplace keeps the first value of a repeated key; spaces are trimmed only before '=' and
    // after it, not before the key or after the value.
    rows.emplace(std::string(key), std::string(value));
  }
  return rows;
}

std::vector<std::string> DesktopExecArguments(std::string_view exec, const std::string& file,
                                              const std::string& name, const std::string& entry) {
  std::vector<std::string> words;
  std::string word;
  bool quoted = false;
  bool inWord = false;
  bool tookFile = false;
  for (std::size_t i = 0; i < exec.size(); ++i) {
    const char c = exec[i];
    // Inside double quotes a backslash takes the next character as it is, spaces do not split
    // words, and '%' codes are not expanded.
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
      inWord = true;
      // %f, %F, %u and %U all become the one file, %c the name, %k the entry, %% a percent sign,
      // and any other code nothing; a '%' as the last character stays as text.
      switch (exec[++i]) {
        case 'f': case 'F': case 'u': case 'U':
          word += file;
          tookFile = true;
          break;
        case 'c': word += name; break;
        case 'k': word += entry; break;
        case '%': word += '%'; break;
        default: break;
      }
    } else {
      word += c;
      inWord = true;
    }
  }
  if (inWord) words.push_back(word);
  // A code that stood alone and gave nothing leaves no empty argument behind.
  std::erase(words, std::string());
  if (words.empty()) return words;
  // With no file code, the file goes last: "viewer -x" gives {"viewer", "-x", file}. An Exec that
  // gives no words yields none, not even the file.
  if (!tookFile) words.push_back(file);
  return words;
}

}  // namespace lorvane
