/*
 * Prints the lines of files that match a pattern, each as an optional file prefix, the line number
 * counted from 1, a colon and the text. Options come before the pattern. The pattern is built
 * twice, for byte lines and for UTF-8 lines, and each file is opened as a Document whose index is
 * built in the background. A LineFilter matches the lines published so far while the indexer reads
 * the rest. Output gathers the printed lines and writes them in large pieces. The exit status is 0
 * when some line matched, 1 when none did, and 2 when any file or write had trouble.
 */
#include "frame/filter_command.h"

#include "viewer/text_decode.h"
#include "pattern/pattern.h"
#include "settings/settings.h"
#include "viewer/disk_file.h"
#include "viewer/document.h"
#include "viewer/filter.h"
#include "viewer/line_store.h"

#include <charconv>
#include <chrono>
#include <optional>
#include <thread>

namespace lorvane {
namespace {

constexpr const char* kUsage = "usage: lorvane --filter [--regex] [--case] [--mode ascii|raw|text|hex] [--encoding NAME] PATTERN FILE...\n";
// The output is gathered and written in pieces of about this size.
constexpr std::size_t kOutputChunk = std::size_t{1} << 20;

int Usage(std::FILE* err) {
  std::fputs(kUsage, err);
  return 2;
}

// Gathers the printed lines and writes them in large pieces.
class Output {
 public:
  // Flushing happens only once the buffer reaches a chunk, so the extra room lets it hold a line
  // past that size.
  explicit Output(std::FILE* out) : out_(out) { buffer_.reserve(kOutputChunk + 4096); }

  // For prefix "a.txt:", a line with value 4 and text "x", this appends "a.txt:5:x" and a newline.
  // It writes once the buffer holds at least one chunk.
  void Line(const std::string& prefix, LineNumber line, std::string_view text) {
    buffer_ += prefix;
    char digits[24];
    const auto [end, ec] = std::to_chars(digits, digits + sizeof digits, line.value() + 1);
    buffer_.append(digits, end);
    buffer_.push_back(':');
    buffer_.append(text);
    buffer_.push_back('\n');
    if (buffer_.size() >= kOutputChunk) Flush();
  }

  // False once a write failed.
  bool Flush() {
    // A failed write sets `failed_` for good. The buffer is cleared either way, so those bytes are
    // not written again.
    if (!buffer_.empty() && std::fwrite(buffer_.data(), 1, buffer_.size(), out_) != buffer_.size()) failed_ = true;
    buffer_.clear();
    return !failed_;
  }
  [[nodiscard]] bool Failed() const { return failed_; }

 private:
  std::FILE* out_;
  std::string buffer_;
  bool failed_ = false;
};

enum class FileOutcome { Matched, NoMatch, Trouble };

// Filters one file while its index is built: the lines indexed so far are matched while
// the rest are still being read.
FileOutcome FilterFile(const std::string& path, const LineBuildOptions& options, const Pattern& bytePattern,
                       const Pattern& utf8Pattern, const std::optional<TextEncoding>& encoding,
                       const std::string& prefix, Output& output, std::FILE* err) {
  // A FIFO or a device would keep the load waiting or reading for ever.
  if (const std::optional<std::string> reason = UnloadableReason(path)) {
    std::fprintf(err, "lorvane: Error loading %s: %s\n", path.c_str(), reason->c_str());
    return FileOutcome::Trouble;
  }
  Document document(path);
  document.SetEncodingChoice(encoding);
  const LoadResult opened = document.Open(options);
  if (!opened.Ok()) {
    // Indexing is stopped before returning on this path as on the others.
    document.StopIndexing();
    std::fprintf(err, "lorvane: %s\n", LoadErrorMessage(opened, path).c_str());
    return FileOutcome::Trouble;
  }
  bool matched = false;
  // Returning false once a write has failed ends the filter's run.
  const FilterSink print = [&](const FilterBatch& batch) {
    for (std::size_t k = 0; k < batch.lines.size(); ++k) output.Line(prefix, batch.lines[k], batch.TextOf(k));
    matched = matched || !batch.lines.empty();
    return !output.Failed();
  };
  // Decoded lines are UTF-8 (as the pattern typed in a terminal is); other lines are bytes.
  const bool decoded = LinesAreUtf8(document.Lines());
  LineFilter filter(document.Lines(), decoded ? utf8Pattern : bytePattern, FilterText::WithText);
  bool written = true;
  // Matches the lines published so far. When Next has not moved, nothing new is indexed, and the
  // short sleep keeps the loop from spinning.
  while (written && document.Indexing()) {
    const LineNumber before = filter.Next();
    written = filter.Run(print);
    // Nothing new was published yet: give the indexer a moment.
    if (filter.Next() == before) std::this_thread::sleep_for(std::chrono::milliseconds(1));
  }
  // One more run after indexing ends catches the lines published last.
  if (written) written = filter.Run(print);
  document.StopIndexing();
  const std::optional<LoadResult> indexed = document.TakeIndexResult();
  // Flushing here writes this file's lines before the next file is read.
  if (written) written = output.Flush();
  if (!written) {
    std::fprintf(err, "lorvane: error writing the lines of %s\n", path.c_str());
    return FileOutcome::Trouble;
  }
  // An index error other than LoadError::Changed prints its own message. A Changed result, or a
  // store changed since it was indexed, prints the changed-while-read message. Lines already
  // printed stay printed.
  if ((indexed && !indexed->Ok()) || document.Lines().ChangedSinceIndexed()) {
    std::fprintf(err, "lorvane: %s\n",
                 indexed && !indexed->Ok() && indexed->error != LoadError::Changed
                     ? LoadErrorMessage(*indexed, path).c_str()
                     : ChangedWhileReadMessage(path).c_str());
    return FileOutcome::Trouble;
  }
  return matched ? FileOutcome::Matched : FileOutcome::NoMatch;
}

}  // namespace

int RunFilterCommand(const SettingsStore& store, const std::vector<std::string>& arguments, std::FILE* out,
                     std::FILE* err) {
  Settings settings;
  store.ReadSetUp(settings);
  PatternOptions patternOptions;
  std::optional<TextEncoding> encoding;
  std::vector<std::string> words;
  bool optionsEnded = false;
  for (std::size_t i = 0; i < arguments.size(); ++i) {
    const std::string& argument = arguments[i];
    // The first argument that is not an option becomes the pattern, and every argument after it is
    // a file. An empty argument or "-" is a word, and "--" makes all later arguments words.
    if (optionsEnded || words.size() >= 1 || argument.empty() || argument[0] != '-' || argument == "-") {
      words.push_back(argument);
    } else if (argument == "--") {
      optionsEnded = true;
    } else if (argument == "--regex") {
      patternOptions.syntax = PatternSyntax::Regex;
    } else if (argument == "--case") {
      patternOptions.sensitivity = CaseSensitivity::Sensitive;
    } else if (argument == "--encoding") {
      if (i + 1 >= arguments.size()) return Usage(err);
      encoding = EncodingFromName(arguments[++i]);
      if (!encoding) {
        std::fprintf(err, "lorvane: unknown encoding \"%s\"\n", arguments[i].c_str());
        return 2;
      }
    } else if (argument == "--mode") {
      if (i + 1 >= arguments.size()) return Usage(err);
      const std::optional<ViewMode> mode = ViewModeFromWord(arguments[++i]);
      if (!mode) {
        std::fprintf(err, "lorvane: unknown mode \"%s\" (use ascii, raw, hex or text)\n", arguments[i].c_str());
        return 2;
      }
      settings.viewType = *mode;
    } else {
      std::fprintf(err, "lorvane: unknown option \"%s\"\n", argument.c_str());
      return Usage(err);
    }
  }
  // A pattern and at least one file are needed.
  if (words.size() < 2) return Usage(err);

  const Pattern pattern(words.front(), patternOptions);
  PatternOptions utf8Options = patternOptions;
  utf8Options.utf8 = true;
  const Pattern utf8Pattern(words.front(), utf8Options);
  // Both forms of the pattern must be valid before any file is read; otherwise the exit status is
  // 2.
  for (const Pattern* each : {&pattern, &utf8Pattern}) {
    if (each->Valid()) continue;
    std::fprintf(err, "lorvane: invalid regular expression: %s\n", each->Error().c_str());
    return 2;
  }
  // The file name is put before each line only when more than one file is given.
  const bool named = words.size() > 2;
  Output output(out);
  bool matched = false;
  bool trouble = false;
  for (std::size_t f = 1; f < words.size(); ++f) {
    const std::string prefix = named ? words[f] + ":" : std::string();
    switch (FilterFile(words[f], settings.BuildOptions(), pattern, utf8Pattern, encoding, prefix, output, err)) {
      case FileOutcome::Matched: matched = true; break;
      case FileOutcome::NoMatch: break;
      case FileOutcome::Trouble: trouble = true; break;
    }
    // After a failed write, no more files are read.
    if (output.Failed()) break;
  }
  if (std::fflush(out) != 0) trouble = true;
  // Trouble outweighs matches: exit status 2 even if some file matched.
  if (trouble) return 2;
  return matched ? 0 : 1;
}

}  // namespace lorvane
