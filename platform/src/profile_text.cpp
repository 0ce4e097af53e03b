#include "profile_text.h"

#include <algorithm>
#include <cstddef>

namespace platform::profile {
namespace {

char Lower(char c) { return (c >= 'A' && c <= 'Z') ? static_cast<char>(c + 32) : c; }

std::string Folded(std::string_view s) {
  std::string folded(s);
  std::transform(folded.begin(), folded.end(), folded.begin(), Lower);
  return folded;
}

bool EqualNoCase(std::string_view a, std::string_view b) {
  return a.size() == b.size() &&
         std::equal(a.begin(), a.end(), b.begin(), [](char x, char y) { return Lower(x) == Lower(y); });
}

std::string_view Trim(std::string_view s) {
  auto blank = [](char c) { return c == ' ' || c == '\t' || c == '\r' || c == '\n'; };
  while (!s.empty() && blank(s.front())) s.remove_prefix(1);
  while (!s.empty() && blank(s.back())) s.remove_suffix(1);
  return s;
}

// One physical line of the file: its text without the line end, and the end itself,
// kept so that a write gives back every other line byte for byte.
struct Line {
  std::string_view text;
  std::string_view end;
};

std::vector<Line> SplitLines(std::string_view data) {
  std::vector<Line> lines;
  std::size_t start = 0;
  while (start < data.size()) {
    const std::size_t lf = data.find('\n', start);
    if (lf == std::string_view::npos) {
      lines.push_back({data.substr(start), {}});
      break;
    }
    std::size_t textEnd = lf;
    if (textEnd > start && data[textEnd - 1] == '\r') --textEnd;
    lines.push_back({data.substr(start, textEnd - start), data.substr(textEnd, lf + 1 - textEnd)});
    start = lf + 1;
  }
  return lines;
}

// Section name of a "[name]" line, or nothing when the line is not a section header.
bool SectionOf(std::string_view text, std::string_view& name) {
  const std::string_view t = Trim(text);
  if (t.empty() || t.front() != '[') return false;
  const std::size_t close = t.find(']');
  name = Trim(close == std::string_view::npos ? t.substr(1) : t.substr(1, close - 1));
  return true;
}

// Key and value of a "key=value" line; comment lines and lines without "=" have none.
bool KeyValueOf(std::string_view text, std::string_view& key, std::string_view& value) {
  const std::string_view t = Trim(text);
  if (t.empty() || t.front() == ';') return false;
  const std::size_t eq = t.find('=');
  if (eq == std::string_view::npos) return false;
  key = Trim(t.substr(0, eq));
  value = Trim(t.substr(eq + 1));
  return !key.empty();
}

}  // namespace

ParsedProfile::ParsedProfile(std::string data) : data_(std::move(data)) {
  Section* current = nullptr;  // entries before the first section belong to none
  for (const Line& line : SplitLines(data_)) {
    std::string_view name;
    if (SectionOf(line.text, name)) {
      current = &sections_[Folded(name)];
      continue;
    }
    std::string_view key, value;
    if (current == nullptr || !KeyValueOf(line.text, key, value)) continue;
    current->firstOfKey.try_emplace(Folded(key), current->entries.size());
    current->entries.push_back({key, value});
  }
}

std::optional<std::string_view> ParsedProfile::Find(std::string_view section,
                                                    std::string_view key) const {
  const auto found = sections_.find(Folded(section));
  if (found == sections_.end()) return std::nullopt;
  const auto entry = found->second.firstOfKey.find(Folded(key));
  if (entry == found->second.firstOfKey.end()) return std::nullopt;
  return found->second.entries[entry->second].value;
}

std::vector<std::string> ParsedProfile::Keys(std::string_view section) const {
  std::vector<std::string> keys;
  const auto found = sections_.find(Folded(section));
  if (found == sections_.end()) return keys;
  keys.reserve(found->second.entries.size());
  for (const Entry& entry : found->second.entries) keys.emplace_back(entry.key);
  return keys;
}

std::string WithValue(std::string_view data, std::string_view section, std::string_view key,
                      std::string_view value) {
  std::vector<Line> lines = SplitLines(data);
  const std::string_view eol = (!lines.empty() && lines.front().end == "\r\n") ? "\r\n" : "\n";
  std::string entry(key);
  entry.append("=").append(value);
  std::string header(1, '[');
  header.append(section).push_back(']');

  bool inSection = false;
  std::ptrdiff_t sectionLast = -1;  // last non-blank line of the matching section
  bool done = false;
  for (std::size_t i = 0; i < lines.size() && !done; ++i) {
    std::string_view name;
    if (SectionOf(lines[i].text, name)) {
      if (inSection) break;  // the section ended without the key
      inSection = EqualNoCase(name, section);
      if (inSection) sectionLast = static_cast<std::ptrdiff_t>(i);
      continue;
    }
    if (!inSection) continue;
    std::string_view k, v;
    if (KeyValueOf(lines[i].text, k, v) && EqualNoCase(k, key)) {
      lines[i].text = entry;
      done = true;
    } else if (!Trim(lines[i].text).empty()) {
      sectionLast = static_cast<std::ptrdiff_t>(i);
    }
  }
  if (!done) {
    if (sectionLast >= 0) {
      Line& last = lines[static_cast<std::size_t>(sectionLast)];
      if (last.end.empty()) last.end = eol;
      lines.insert(lines.begin() + sectionLast + 1, Line{entry, eol});
    } else {
      if (!lines.empty() && lines.back().end.empty()) lines.back().end = eol;
      lines.push_back({header, eol});
      lines.push_back({entry, eol});
    }
  }
  std::string out;
  out.reserve(data.size() + entry.size() + header.size() + 4);
  for (const Line& line : lines) out.append(line.text).append(line.end);
  return out;
}

}  // namespace platform::profile
