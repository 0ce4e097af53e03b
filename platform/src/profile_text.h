#pragma once

#include <cstddef>
#include <cstdint>
#include <optional>
#include <string>
#include <string_view>
#include <unordered_map>
#include <utility>
#include <vector>

namespace platform::profile {

// The text of one profile file and an index over it, built once per version of the file.
// Sections and keys match without regard to case; a section that appears twice reads as
// one, its entries in file order; of two equal keys the first counts.
class ParsedProfile {
 public:
  explicit ParsedProfile(std::string data);
  ParsedProfile(const ParsedProfile&) = delete;
  ParsedProfile& operator=(const ParsedProfile&) = delete;

  [[nodiscard]] const std::string& Data() const { return data_; }
  // The value of `key` in `section`, or nothing when the key is absent.
  [[nodiscard]] std::optional<std::string_view> Find(std::string_view section,
                                                     std::string_view key) const;
  // Every key of `section` in file order, as spelled in the file.
  [[nodiscard]] std::vector<std::string> Keys(std::string_view section) const;

 private:
  // One entry per key line: the hash of its folded key and where its line starts, in that
  // order. A lookup is a binary search that parses only the lines it lands on; sixteen
  // bytes and no allocation per key keep a file of millions of short lines small.
  using Entry = std::pair<std::uint64_t, std::size_t>;
  struct KeyValue {
    std::string_view key;
    std::string_view value;
  };
  [[nodiscard]] KeyValue EntryAt(std::size_t lineStart) const;

  std::string data_;
  std::unordered_map<std::string, std::vector<Entry>> sections_;  // folded name -> entries
};

// `data` with `key` of `section` set to `value`: the key replaced however it is spelled,
// else added at the end of the section, else a new section at the end of the file. Every
// other line and line end stays byte for byte.
[[nodiscard]] std::string WithValue(std::string_view data, std::string_view section,
                                    std::string_view key, std::string_view value);

}  // namespace platform::profile
