/*
 * Writes a range of stored lines, optionally preceded by a heading line, into a temporary file in
 * the resolved target's directory, then renames it over the target. The temporary takes the
 * existing file's mode, or the default mode a new file would get under the umask. Each failure
 * path removes the temporary and returns its own SaveOutcome. A store that changed while its lines
 * were being written discards the finished file.
 */
#include "viewer/save_file.h"

#include <cstdio>  // WriteDisplayLines takes a std::FILE

#include "viewer/document.h"
#include "viewer/line_store.h"

#include <sys/stat.h>
#include <unistd.h>

#include <algorithm>
#include <climits>
#include <new>
#include <cstdio>
#include <cstdlib>
#include <vector>

namespace lorvane {

namespace {

// A link is followed, so saving onto it changes the file it names, not the link.
std::string ResolvedTarget(const std::string& target) {
  char resolved[PATH_MAX];
  if (realpath(target.c_str(), resolved) != nullptr) return resolved;
  return target;
}

mode_t NewFileMode() {
  // The umask cannot be read without being set, so it is set to 0 and restored at once; a mask of
  // 022 gives 0644.
  mode_t mask = umask(0);
  umask(mask);
  return 0666 & ~mask;
}

}  // namespace

SaveOutcome WriteLinesFile(const std::string& requested, const std::string& heading,
                           const LineStore& store, LineNumber first, LineNumber last) {
  const std::string target = ResolvedTarget(requested);
  // mkstemp rewrites the six X characters in place, so the pattern must be a writable,
  // NUL-terminated buffer, e.g. "notes.txt.lorvane-XXXXXX".
  std::vector<char> pattern(target.begin(), target.end());
  const std::string suffix = ".lorvane-XXXXXX";
  pattern.insert(pattern.end(), suffix.begin(), suffix.end());
  pattern.push_back('\0');
  int fd = mkstemp(pattern.data());
  if (fd < 0) return SaveOutcome::OpenFailed;
  const std::string temporary(pattern.data());

  struct stat existing {};
  // Keeps the permission, setuid, setgid and sticky bits of the file being replaced.
  fchmod(fd, stat(target.c_str(), &existing) == 0 ? (existing.st_mode & 07777) : NewFileMode());
  std::FILE* out = fdopen(fd, "wb");
  if (out == nullptr) {
    close(fd);
    unlink(temporary.c_str());
    return SaveOutcome::OpenFailed;
  }

  bool ok = true;
  if (!heading.empty()) {
    // The heading ends like the lines under it.
    const LineEnd lineEnd = store.SavedLineEnd();
    ok = std::fwrite(heading.data(), 1, heading.size(), out) == heading.size() &&
         std::fwrite(LineEndText(lineEnd), 1, LineEndLength(lineEnd), out) == LineEndLength(lineEnd);
  }
  // Clamps last below LineAfter(store.Count()); the check below then writes no lines when first is
  // negative or past last.
  last = std::min(last, LineAfter(store.Count()) - LineCount{1});
  bool outOfMemory = false;
  // A bad_alloc while writing becomes a failed save, so the temporary is still removed and
  // OutOfMemory is reported.
  try {
    if (ok && first >= LineNumber{0} && first <= last)
      ok = WriteDisplayLines(store, first, last, out);
  } catch (const std::bad_alloc&) {
    ok = false;
    outOfMemory = true;
  }
  // Lines of a file that changed under the writing would mix two files in one.
  const bool changed = store.ChangedSinceIndexed();
  // Flushing first lets ferror and fsync judge every buffered byte; fsync puts the data on disk
  // before the rename makes it visible.
  ok = std::fflush(out) == 0 && ok && std::ferror(out) == 0 && fsync(fileno(out)) == 0;
  // fclose runs even after a failure, so the stream and its descriptor are always released.
  ok = std::fclose(out) == 0 && ok;
  if (ok && changed) {
    unlink(temporary.c_str());
    return SaveOutcome::SourceChanged;
  }
  // rename replaces the target in one step, so the old file stays whole if anything before this
  // failed.
  if (ok) ok = std::rename(temporary.c_str(), target.c_str()) == 0;
  if (!ok) {
    unlink(temporary.c_str());
    return outOfMemory ? SaveOutcome::OutOfMemory : SaveOutcome::WriteFailed;
  }
  return SaveOutcome::Saved;
}

}  // namespace lorvane
