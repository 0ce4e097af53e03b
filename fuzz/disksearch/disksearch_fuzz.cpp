// Differential target: WordMatcher::Find must give the first offset a plain byte-by-byte
// search gives, case folded a-z only or not at all; the printable text around a hit must
// hold the hit; the criteria checks, the mask split and the result-line parsing must take
// any text.
//
// Input layout: byte 0 word length and case, then the word, then the data. The same
// bytes, cut at zero bytes, feed the checks.
#include "disksearch/criteria.h"
#include "disksearch/search_list.h"
#include "disksearch/word_matcher.h"

#include <cstdint>
#include <cstdlib>
#include <optional>
#include <string>
#include <string_view>

namespace {

char Fold(char c, bool caseSensitive) {
  return !caseSensitive && c >= 'a' && c <= 'z' ? static_cast<char>(c - 'a' + 'A') : c;
}

std::optional<std::size_t> Plain(std::string_view word, std::string_view data, bool caseSensitive) {
  if (word.empty() || data.size() < word.size()) return std::nullopt;
  for (std::size_t at = 0; at + word.size() <= data.size(); ++at) {
    std::size_t i = 0;
    while (i < word.size() && Fold(data[at + i], caseSensitive) == Fold(word[i], caseSensitive)) ++i;
    if (i == word.size()) return at;
  }
  return std::nullopt;
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
  if (size < 1) return 0;
  const bool caseSensitive = (data[0] & 0x80) != 0;
  const std::size_t wordLength = std::min<std::size_t>(data[0] % 26, size - 1);
  const std::string_view word(reinterpret_cast<const char*>(data + 1), wordLength);
  const std::string_view text(reinterpret_cast<const char*>(data + 1 + wordLength), size - 1 - wordLength);

  const lorvane::WordMatcher matcher(word, caseSensitive);
  const std::optional<std::size_t> found = matcher.Find(text);
  if (found != Plain(word, text, caseSensitive)) std::abort();
  if (found) {
    const std::string around = lorvane::PrintableAround(text, *found, word.size());
    if (around.size() < word.size() || around.size() > word.size() + 120) std::abort();
  }

  // The same bytes as the dialog's entries.
  const std::string all(reinterpret_cast<const char*>(data), size);
  lorvane::SearchEntries entries;
  entries.text = all.substr(0, all.find('\0'));
  entries.path = std::string(word);
  entries.atLeastChecked = (data[0] & 1) != 0;
  entries.atLeastText = std::string(text.substr(0, 30));
  entries.dateChecked = (data[0] & 2) != 0;
  entries.month = std::string(text.substr(0, 3));
  entries.day = std::string(text.substr(std::min<std::size_t>(3, text.size()), 3));
  entries.year = std::string(text.substr(std::min<std::size_t>(6, text.size()), 5));
  lorvane::SearchCriteria criteria;
  (void)lorvane::CheckFilters(entries, criteria);
  (void)lorvane::CheckTexts(entries, criteria);
  std::string name;
  std::string ext;
  lorvane::SplitMask(entries.text, name, ext);
  if (name.size() > entries.text.size() || (ext != "*" && ext.size() > entries.text.size())) std::abort();
  const std::string fileName = lorvane::ResultFileName(all);
  if (fileName.size() > all.size()) std::abort();
  return 0;
}
