/*
 * Runs a disk search from command-line arguments. Options and operands are parsed into
 * SearchEntries, then CheckFilters, CheckTexts and CheckStartDirectory, in that order, turn them
 * into SearchCriteria, stopping at the first message. RunDiskSearch then walks with a CommandHost
 * that gathers hits into sorted results. Result lines and a summary go to out, while usage errors
 * and unreadable paths go to err. The exit code is 2 for bad input, 1 when some path could not be
 * read, and 0 otherwise.
 */
#include "disksearch/search_command.h"

#include "disksearch/search_list.h"

#include <ostream>

namespace lorvane {
namespace {

// Collects every hit into SortedResults and shows no status; archive questions go to the given
// callback, and archives count as unavailable when it is empty.
class CommandHost : public SearchHost {
 public:
  explicit CommandHost(const ArchiveSearch& archives) : archives_(archives) {}

  void AddResult(const SearchHit& hit) override { results.Insert(hit); }
  [[nodiscard]] bool ShowsStatus() const override { return false; }
  [[nodiscard]] bool ArchivesAvailable() const override { return static_cast<bool>(archives_); }
  bool ArchiveHolds(ArchiveType type, const std::string& path, const std::string& namePattern,
                    const std::string& extPattern) override {
    return archives_ && archives_(type, path, namePattern, extPattern);
  }

  SortedResults results;

 private:
  // Held by reference, so the caller's ArchiveSearch must outlive the host, as it does inside
  // RunDiskSearchCommand.
  const ArchiveSearch& archives_;
};

int UsageError(std::ostream& err, const std::string& why) {
  err << "lorvane: " << why << "\nusage: " << kDiskSearchUsage << "\n";
  return 2;
}

}  // namespace

int RunDiskSearchCommand(const std::vector<std::string>& args, const ArchiveSearch& archives,
                         std::ostream& out, std::ostream& err) {
  SearchEntries entries;
  bool words = false;
  bool regex = false;
  bool noSubdirs = false;
  std::vector<std::string> operands;
  for (std::size_t i = 0; i < args.size(); ++i) {
    const std::string& arg = args[i];
    // Options that take a value need one more argument: a trailing "--at-least" falls through to
    // the unknown-or-incomplete error instead of reading past the end.
    const bool hasValue = i + 1 < args.size();
    if (arg == "--words") {
      words = true;
    } else if (arg == "--regex") {
      regex = true;
    } else if (arg == "--case") {
      entries.caseSensitive = true;
    } else if (arg == "--archives") {
      entries.searchArchives = true;
    } else if (arg == "--no-subdirs") {
      noSubdirs = true;
    } else if (arg == "--all-drives") {
      entries.allDrives = true;
    } else if (arg == "--at-least" && hasValue) {
      entries.atLeastChecked = true;
      entries.atLeastText = args[++i];
    } else if (arg == "--at-most" && hasValue) {
      entries.atMostChecked = true;
      entries.atMostText = args[++i];
    } else if (arg == "--since" && hasValue) {
      entries.dateChecked = true;
      const std::string& date = args[++i];
      // The value is split at slashes into month, day and year: "1/2/3" gives month 1, day 2, year
      // 3; "1/2" leaves the year as it stood, and text with no slash all goes into month.
      std::string* parts[] = {&entries.month, &entries.day, &entries.year};
      std::size_t start = 0;
      for (std::string* part : parts) {
        if (start > date.size()) break;
        const std::size_t slash = date.find('/', start);
        *part = date.substr(start, slash == std::string::npos ? std::string::npos : slash - start);
        // With no slash left, start moves past the end, so the next part stops the loop.
        start = slash == std::string::npos ? date.size() + 1 : slash + 1;
      }
    } else if (arg == "--") {
      // Everything after "--" is an operand, even text that begins with "--".
      operands.insert(operands.end(), args.begin() + static_cast<std::ptrdiff_t>(i) + 1, args.end());
      break;
    } else if (arg.starts_with("--")) {
      return UsageError(err, "unknown or incomplete option " + arg);
    } else {
      operands.push_back(arg);
    }
  }
  if (words && noSubdirs) return UsageError(err, "--words and --no-subdirs exclude each other");
  if (regex && !words) return UsageError(err, "--regex goes with --words");
  // A single operand (TEXT alone) is accepted only with --all-drives, which needs no DIR; more
  // than two operands are always an error.
  if (operands.empty() || operands.size() > 2 || (operands.size() == 1 && !entries.allDrives)) {
    return UsageError(err, "give TEXT and DIR");
  }
  entries.mode = words ? SearchMode::Words : noSubdirs ? SearchMode::Directory : SearchMode::Files;
  entries.text = operands[0];
  entries.regex = regex;
  if (operands.size() == 2) entries.path = operands[1];
  // The dialog greys these boxes in those modes; unchecked is how they stand then.
  if (entries.mode == SearchMode::Words) entries.searchArchives = false;
  if (entries.mode == SearchMode::Directory) entries.allDrives = false;

  SearchCriteria criteria;
  std::string message = CheckFilters(entries, criteria);
  if (message.empty()) message = CheckTexts(entries, criteria);
  if (message.empty()) message = CheckStartDirectory(criteria);
  if (!message.empty()) {
    err << message << "\n";
    return 2;
  }
  CommandHost host(archives);
  const SearchCounts counts = RunDiskSearch(criteria, host);
  // All hits are printed at the end, already in their sorted order, followed by the summary.
  for (const std::string& line : host.results.Lines()) out << line << '\n';
  out << SummaryLine(host.results.Size(), counts) << '\n';
  out.flush();
  // What could not be read is named, and the search does not pass for complete.
  for (const SearchFailure& failure : counts.failures) err << FailureText(failure) << '\n';
  err.flush();
  return counts.failures.empty() ? 0 : 1;
}

}  // namespace lorvane
