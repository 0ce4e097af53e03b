#include "profile_text.h"

#include "base/text.h"

#include <algorithm>
#include <cstddef>

namespace platform::profile {
namespace {

using lorvane::LowerAscii;

std::string Folded(std::string_view s) {
  std::string folded(s);
  std::transform(folded.begin(), folded.end(), folded.begin(), [](char c) { return LowerAscii(c); });
  return folded;
}

// FNV-1a over the folded characters.
std::uint64_t FoldedHash(std::string_view s) {
  std::uint64_t hash = 14695981039346656037ull;
  for (const char c : s) {
    hash ^= static_cast<unsigned char>(LowerAscii(c));
    hash *= 1099511628211ull;
  }
  return hash;
}

bool EqualNoCase(std::string_view a, std::string_view b) { return lorvane::EqualIgnoringAsciiCase(a, b); }

// A settings line loses spaces, tabs and stray line ends around its parts.
std::string_view Trim(std::string_view s) { return lorvane::Trim(s, lorvane::Blanks::SpacesTabsAndLineEnds); }

// One physical line of the file: its text without the line end, and the end itself,
// kept so that a write gives back every other line byte for byte.
struct Line {
  std::string_view text;
  std::string_view end;
};

// Calls `visit` with each line in file order.
template <typename Visit>
void ForEachLine(std::string_view data, Visit visit) {
  std::size_t start = 0;
  while (start < data.size()) {
    const std::size_t lf = data.find('\n', start);
    if (lf == std::string_view::npos) {
      visit(Line{data.substr(start), {}});
      break;
    }
    std::size_t textEnd = lf;
    if (textEnd > start && data[textEnd - 1] == '\r') --textEnd;
    visit(Line{data.substr(start, textEnd - start), data.substr(textEnd, lf + 1 - textEnd)});
    start = lf + 1;
  }
}

std::vector<Line> SplitLines(std::string_view data) {
  std::vector<Line> lines;
  ForEachLine(data, [&lines](const Line& line) { lines.push_back(line); });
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
  std::vector<Entry>* current = nullptr;  // entries before the first section belong to none
  const char* const begin = data_.data();
  ForEachLine(data_, [this, &current, begin](const Line& line) {
    std::string_view name;
    if (SectionOf(line.text, name)) {
      current = &sections_[Folded(name)];
      return;
    }
    std::string_view key, value;
    if (current == nullptr || !KeyValueOf(line.text, key, value)) return;
    current->emplace_back(FoldedHash(key), static_cast<std::size_t>(line.text.data() - begin));
  });
  // Equal hashes stay in file order, so the first that matches is the first in the file.
  for (auto& named : sections_) std::sort(named.second.begin(), named.second.end());
}

ParsedProfile::KeyValue ParsedProfile::EntryAt(std::size_t lineStart) const {
  std::string_view text = std::string_view(data_).substr(lineStart);
  text = text.substr(0, text.find('\n'));
  KeyValue entry;
  KeyValueOf(text, entry.key, entry.value);
  return entry;
}

std::optional<std::string_view> ParsedProfile::Find(std::string_view section,
                                                    std::string_view key) const {
  const auto found = sections_.find(Folded(section));
  if (found == sections_.end()) return std::nullopt;
  const std::vector<Entry>& entries = found->second;
  const std::uint64_t hash = FoldedHash(key);
  for (auto it = std::lower_bound(entries.begin(), entries.end(), Entry(hash, 0));
       it != entries.end() && it->first == hash; ++it) {
    const KeyValue entry = EntryAt(it->second);
    if (EqualNoCase(entry.key, key)) return entry.value;
  }
  return std::nullopt;
}

std::vector<std::string> ParsedProfile::Keys(std::string_view section) const {
  std::vector<std::string> keys;
  const auto found = sections_.find(Folded(section));
  if (found == sections_.end()) return keys;
  std::vector<std::size_t> starts;
  starts.reserve(found->second.size());
  for (const Entry& entry : found->second) starts.push_back(entry.second);
  std::sort(starts.begin(), starts.end());
  keys.reserve(starts.size());
  for (const std::size_t start : starts) keys.emplace_back(EntryAt(start).key);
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
