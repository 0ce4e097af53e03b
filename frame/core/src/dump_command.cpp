/*
 * Writes every display line of one file, built in the named view mode, to `out`. An unknown mode
 * gives exit status 2. An unloadable or failed file, a memory failure, a file that changed while
 * it was read, or a failed write each give 1, with a message on `err`.
 */
#include "frame/dump_command.h"

#include "settings/settings.h"
#include "viewer/disk_file.h"
#include "viewer/document.h"

#include <filesystem>
#include <new>
#include <optional>

namespace lorvane {

int RunDumpCommand(const SettingsStore& store, const std::string& mode, const std::string& file,
                   std::FILE* out, std::FILE* err, std::optional<TextEncoding> encoding) {
  // The mode word is checked before the settings are read or the file is touched.
  const std::optional<ViewMode> viewMode = ViewModeFromWord(mode);
  if (!viewMode) {
    std::fprintf(err, "lorvane: unknown dump mode \"%s\" (use ascii, raw, hex or text)\n", mode.c_str());
    return 2;
  }
  Settings settings;
  store.ReadSetUp(settings);
  settings.viewType = *viewMode;

  // A FIFO or a device would keep the load waiting or reading for ever.
  if (const std::optional<std::string> reason = UnloadableReason(file)) {
    std::fprintf(err, "Error loading %s: %s\n", file.c_str(), reason->c_str());
    return 1;
  }
  LineStore lines;
  const LoadResult result = LoadDocument(file, settings.BuildOptions(), lines, {}, encoding);
  if (!result.Ok()) {
    std::fprintf(err, "%s\n", LoadErrorMessage(result, file).c_str());
    return 1;
  }
  bool written = false;
  try {
    written = WriteDisplayLines(lines, LineNumber{0}, LineAfter(lines.Count()) - LineCount{1}, out);
  } catch (const std::bad_alloc&) {
    std::fprintf(err, "lorvane: not enough memory to write the lines of %s\n", file.c_str());
    return 1;
  }
  // Checked before the write result, so a file that changed while it was read is reported as
  // changed even if the write also failed.
  if (lines.ChangedSinceIndexed()) {
    std::fprintf(err, "%s\n", ChangedWhileReadMessage(file).c_str());
    return 1;
  }
  if (!written) {
    std::fprintf(err, "lorvane: error writing the lines of %s\n", file.c_str());
    return 1;
  }
  return 0;
}

}  // namespace lorvane
