#include "extraction.h"

#include "program_info.h"
#include "szdd.h"

#include "base/text.h"

#include "platform/process.h"
#include "platform/profile.h"
#include "platform/ui.h"
#include "platform/windir.h"

#include <array>
#include <cstdlib>
#include <cerrno>
#include <fcntl.h>
#include <sys/stat.h>
#include <thread>
#include <unistd.h>

namespace lorvazip {
namespace {

namespace fs = std::filesystem;

constexpr const char* kSettingsFile = "QUENTARO.INI";
constexpr const char* kSection = "Lorvane";
constexpr std::size_t kProgramCapacity = 256;
// A directory is taken whole: the old 80-character field cut longer ones mid-name.
constexpr std::size_t kTemporaryDirCapacity = 4096;

void Stop(const std::string& text, const char* caption) {
  platform::ShowMessageBox({text, caption, platform::BoxIcon::Stop, platform::BoxButtons::Ok,
                            platform::Beep::No});
}

// The old existence test opened the program for reading and writing, so a read-only
// file counted as missing. Here read-only is the clear owner write bit; a system program
// such as /usr/bin/unzip owned by root still counts as present.
bool ProgramFilePresent(const std::string& program) {
  struct stat st {};
  if (::stat(program.c_str(), &st) != 0) return false;
  return S_ISREG(st.st_mode) && (st.st_mode & S_IWUSR) != 0;
}

// Info-ZIP unzip reads member arguments as wildcard patterns; a bracket class matches
// its one character literally, which also keeps a leading "-" from being an option. A
// "]" outside a class is already literal, and bracketing it would end the class early.
std::string UnzipPattern(const std::string& member) {
  std::string pattern;
  for (std::size_t i = 0; i < member.size(); ++i) {
    const char c = member[i];
    if (c == '*' || c == '?' || c == '[' || (c == '-' && i == 0)) {
      pattern += '[';
      pattern += c;
      pattern += ']';
    } else {
      pattern += c;
    }
  }
  return pattern;
}

std::string AbsolutePath(const std::string& path) {
  std::error_code ec;
  const fs::path absolute = fs::absolute(path, ec);
  return ec ? path : absolute.lexically_normal().string();
}

// A member name as a path below the extraction directory: DOS separators become "/".
std::string AsRelativePath(std::string name) {
  for (char& c : name) {
    if (c == '\\') c = '/';
  }
  return name;
}

// A fresh directory of our own for one extraction; empty when none could be made.
fs::path MakePrivateDirectory() {
  std::error_code ec;
  // Absolute, so that the folder is the same whatever directory the caller stands in.
  const fs::path base = fs::absolute(TemporaryDirectory(), ec);
  if (ec) return {};
  fs::create_directories(base, ec);
  std::string pattern = (base / (std::string(kPrivateDirectoryPrefix) + "XXXXXX")).string();
  if (::mkdtemp(pattern.data()) == nullptr) return {};
  return fs::path(pattern);
}

void RemovePrivateDirectory(const fs::path& dir) {
  std::error_code ec;
  // remove_all does not follow symbolic links, so nothing outside the directory goes.
  fs::remove_all(dir, ec);
}

// The file the program produced for `member`: the one regular file in `dir` (symbolic
// links do not count), or among several the one whose path is the member's, in its own
// letter case first, then in any (lhasa writes an all-capitals name in lower case).
std::optional<fs::path> ProducedFile(const fs::path& dir, const std::string& member) {
  std::vector<fs::path> files;
  std::error_code ec;
  for (auto it = fs::recursive_directory_iterator(dir, ec); !ec && it != fs::recursive_directory_iterator();
       it.increment(ec)) {
    if (it->symlink_status(ec).type() == fs::file_type::regular) files.push_back(it->path());
  }
  if (files.size() == 1) return files.front();
  const std::string wanted = AsRelativePath(member);
  for (const fs::path& file : files) {
    if (file.lexically_relative(dir).string() == wanted) return file;
  }
  std::optional<fs::path> found;
  for (const fs::path& file : files) {
    if (!lorvane::EqualIgnoringAsciiCase(file.lexically_relative(dir).string(), wanted)) continue;
    if (found) return std::nullopt;
    found = file;
  }
  return found;
}

// Leaves `file` alone in `dir` under the member's base name, so that the viewer of the
// file can take the file and its directory off the disk and nothing else.
bool SettleProducedFile(const fs::path& dir, const fs::path& file, const std::string& member) {
  const fs::path target = dir / MemberBaseName(member);
  std::error_code ec;
  const fs::path staged = dir / ".lorvane-unpacked";
  if (file != target) {
    fs::rename(file, staged, ec);
    if (ec) return false;
  }
  std::vector<fs::path> others;
  for (const auto& entry : fs::directory_iterator(dir, ec)) {
    if (entry.path() != (file != target ? staged : target)) others.push_back(entry.path());
  }
  for (const fs::path& other : others) fs::remove_all(other, ec);
  ec.clear();
  if (file != target) fs::rename(staged, target, ec);
  return !ec && fs::symlink_status(target, ec).type() == fs::file_type::regular;
}

const char* ProgramMissingText(ArchiveProgram kind, bool settingEmpty) {
  if (kind == ArchiveProgram::Zip) return "Can not find your UNZIP program, use Preferences to set name/path";
  return settingEmpty ? "Can not find your LZH extract program, use Preferences to set name/path"
                      : "Can not find your LZH Extract program, use Preferences to set name/path";
}

}  // namespace

std::string ParameterText(ArchiveProgram kind, const std::string& archive, const std::string& member) {
  return (kind == ArchiveProgram::Lzh ? " e " : "") + archive + " " + member;
}

std::vector<std::string> ProgramArguments(ArchiveProgram kind, const std::string& program,
                                          const std::string& archive, const std::string& member) {
  if (kind == ArchiveProgram::Zip) return {program, archive, UnzipPattern(member)};
  std::vector<std::string> argv = {program, "e", archive, member};
  // lhasa shows and matches an all-capitals name in lower case (the old DOS writers kept
  // every name in capitals), so that form is asked for too; a program that keeps the
  // case finds nothing under it and says nothing.
  const std::string lower = lorvane::LowerAscii(member);
  if (lower != member && member.find_first_of("abcdefghijklmnopqrstuvwxyz") == std::string::npos) {
    argv.push_back(lower);
  }
  return argv;
}

bool StaysInsideDirectory(const std::string& member) {
  if (member.empty() || member.front() == '/' || member.front() == '\\') return false;
  std::size_t start = 0;
  while (start <= member.size()) {
    std::size_t end = member.find_first_of("/\\", start);
    if (end == std::string::npos) end = member.size();
    if (member.compare(start, end - start, "..") == 0) return false;
    start = end + 1;
  }
  return true;
}

std::string MemberBaseName(const std::string& member) {
  const std::size_t cut = member.find_last_of("/\\");
  return cut == std::string::npos ? member : member.substr(cut + 1);
}

fs::path TemporaryDirectory() {
  const std::string dir =
      platform::ReadProfileString(kSettingsFile, kSection, "TemporaryDir", "", kTemporaryDirCapacity);
  if (dir.empty()) return platform::WindowsDirectory() / "Lorvane";
  const fs::path path(dir);
  return path.is_absolute() ? path : platform::WindowsDirectory() / path;
}

std::optional<std::string> UnpackingProgram(ArchiveProgram kind) {
  const bool zip = kind == ArchiveProgram::Zip;
  const std::string setting = platform::ReadProfileString(
      kSettingsFile, kSection, zip ? "ZipProgram" : "LZHProgram", "", kProgramCapacity);
  std::string program;
  if (setting.empty()) {
    for (const char* name : zip ? std::vector<const char*>{"unzip"} : std::vector<const char*>{"lha", "lhasa"}) {
      program = platform::FindOnPath(name);
      if (!program.empty()) break;
    }
  } else if (setting.find('/') == std::string::npos) {
    program = platform::FindOnPath(setting);
  } else if (setting.front() == '/' && ProgramFilePresent(setting)) {
    program = setting;
  }
  if (program.empty()) {
    Stop(ProgramMissingText(kind, setting.empty()), kExtractCaption);
    return std::nullopt;
  }
  return program;
}

bool ExtractMember(ArchiveProgram kind, const std::string& archive, const std::string& member) {
  platform::SetUnpackedFile({});
  const bool zip = kind == ArchiveProgram::Zip;
  const std::optional<std::string> found = UnpackingProgram(kind);
  if (!found) return false;
  const std::string& program = *found;
  if (!StaysInsideDirectory(member)) {
    Stop("Can not unpack " + member + ": its name leads outside the temporary directory",
         kExtractCaption);
    return false;
  }

  platform::WaitCursor wait;
  // The program runs in the private directory, so the archive is named by its full path.
  const std::string archivePath = AbsolutePath(archive);
  const fs::path dir = MakePrivateDirectory();
  // The program must be able to write there, in the folder it is started in.
  if (dir.empty() || ::access(dir.c_str(), W_OK | X_OK) != 0) {
    Stop("Can not use the temporary directory " + TemporaryDirectory().string(), kExtractCaption);
    if (!dir.empty()) RemovePrivateDirectory(dir);
    return false;
  }
  if (!WriteProgramInfo(program, ParameterText(kind, archivePath, member))) {
    RemovePrivateDirectory(dir);
    Stop("Unable to create LORVAZIP.PIF", kExtractCaption);
    return false;
  }
  const pid_t pid = platform::StartDetachedProcess(ProgramArguments(kind, program, archivePath, member),
                                                   dir.string());
  if (pid < 0) {
    RemovePrivateDirectory(dir);
    Stop((zip ? "Error executing your ZIP program: " : "Error executing your LZH program: ") + program,
         kExtractCaption);
    return false;
  }
  // Wait for the program to end. When whoever runs this call asks it to stop (the host
  // is closing), the program is stopped and nothing is reported as unpacked.
  platform::ProcessPoll poll;
  for (;;) {
    if (platform::StopRequested()) {
      platform::StopProcess(pid);
      RemovePrivateDirectory(dir);
      return false;
    }
    poll = platform::PollProcess(pid);
    if (!poll.running) break;
    std::this_thread::sleep_for(std::chrono::milliseconds(2));
  }
  const std::string failure = "Error unpacking " + member + " with " + program + ": ";
  const std::string status = "exit status " + std::to_string(poll.exitStatus);
  if (poll.exitStatus != 0) {
    RemovePrivateDirectory(dir);
    Stop(failure + status, kExtractCaption);
    return false;
  }
  const std::optional<fs::path> produced = ProducedFile(dir, member);
  if (!produced || !SettleProducedFile(dir, *produced, member)) {
    RemovePrivateDirectory(dir);
    Stop(failure + "no file was unpacked (" + status + ")", kExtractCaption);
    return false;
  }
  platform::SetUnpackedFile((dir / MemberBaseName(member)).lexically_normal().string());
  return true;
}

std::optional<std::string> ExpandMsFile(const std::string& source) {
  platform::WaitCursor wait;
  const std::string sourcePath = AbsolutePath(source);

  std::size_t cut = source.find_last_of("/\\");
  if (cut == std::string::npos) cut = source.find_last_of(':');
  const std::string base = cut == std::string::npos ? source : source.substr(cut + 1);

  auto input = FileSource::Open(sourcePath.c_str(), FileReads::Windowed);
  if (!input) {
    Stop("Error Opening Original MS Compress file", kExpandCaption);
    return std::nullopt;
  }
  std::array<std::uint8_t, 14> head{};
  SzddHeader header;
  const bool compressed = input->ReadAt(0, head) == head.size() && ReadSzddHeader(head, header);

  // A directory of its own: the output can never be the source, nor a file of the user's.
  const fs::path dir = MakePrivateDirectory();
  const fs::path output = dir / base;
  const int fd = dir.empty() || base.empty()
                     ? -1
                     : ::open(output.c_str(), O_WRONLY | O_CREAT | O_EXCL | O_CLOEXEC | O_NOFOLLOW, 0600);
  if (fd < 0) {
    if (!dir.empty()) RemovePrivateDirectory(dir);
    Stop("Error Creating Output file for MS Compress file", kExpandCaption);
    return std::nullopt;
  }
  const ByteSink sink = [fd](std::span<const std::uint8_t> bytes) {
    std::size_t done = 0;
    while (done < bytes.size()) {
      const ssize_t w = ::write(fd, bytes.data() + done, bytes.size() - done);
      if (w < 0 && errno == EINTR) continue;
      if (w <= 0) return false;
      done += static_cast<std::size_t>(w);
    }
    return true;
  };
  bool ok = true;
  if (compressed) {
    ok = ExpandSzdd(*input, sink) == SzddResult::Ok;
  } else {
    // Like the old expansion library, a file without the compression header is copied.
    std::vector<std::uint8_t> chunk(1 << 16);
    for (FileOffset at = 0;;) {
      const std::size_t got = input->ReadAt(at, chunk);
      if (got == 0) break;
      if (!sink(std::span(chunk).first(got))) {
        ok = false;
        break;
      }
      at += got;
    }
  }
  if (::close(fd) != 0) ok = false;
  if (!ok) {
    RemovePrivateDirectory(dir);
    Stop("Error decompressing MS Compress file", kExpandCaption);
    return std::nullopt;
  }
  return output.lexically_normal().string();
}

}  // namespace lorvazip
