#include "extraction.h"

#include "byte_source.h"
#include "program_info.h"
#include "szdd.h"

#include "platform/process.h"
#include "platform/profile.h"
#include "platform/ui.h"
#include "platform/windir.h"

#include <array>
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
constexpr std::size_t kTemporaryDirCapacity = 81;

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

bool EnterDirectory(const fs::path& dir) {
  std::error_code ec;
  fs::current_path(dir, ec);
  if (!ec) return true;
  fs::create_directories(dir, ec);
  fs::current_path(dir, ec);
  return !ec;
}

// Info-ZIP unzip reads member arguments as wildcard patterns; a bracket class matches
// its one character literally, which also keeps a leading "-" from being an option.
std::string UnzipPattern(const std::string& member) {
  std::string pattern;
  for (std::size_t i = 0; i < member.size(); ++i) {
    const char c = member[i];
    if (c == '*' || c == '?' || c == '[' || c == ']' || (c == '-' && i == 0)) {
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

}  // namespace

std::string ParameterText(ArchiveProgram kind, const std::string& archive, const std::string& member) {
  return (kind == ArchiveProgram::Lzh ? " e " : "") + archive + " " + member;
}

std::vector<std::string> ProgramArguments(ArchiveProgram kind, const std::string& program,
                                          const std::string& archive, const std::string& member) {
  if (kind == ArchiveProgram::Zip) return {program, archive, UnzipPattern(member)};
  return {program, "e", archive, member};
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

fs::path TemporaryDirectory() {
  const std::string dir =
      platform::ReadProfileString(kSettingsFile, kSection, "TemporaryDir", "", kTemporaryDirCapacity);
  return dir.empty() ? platform::WindowsDirectory() : fs::path(dir);
}

bool ExtractMember(ArchiveProgram kind, const std::string& archive, const std::string& member) {
  const bool zip = kind == ArchiveProgram::Zip;
  const std::string program = platform::ReadProfileString(
      kSettingsFile, kSection, zip ? "ZipProgram" : "LZHProgram", "", kProgramCapacity);
  if (program.empty()) {
    Stop(zip ? "Can not find your UNZIP program, use Preferences to set name/path"
             : "Can not find your LZH extract program, use Preferences to set name/path",
         kExtractCaption);
    return false;
  }
  if (!ProgramFilePresent(program)) {
    Stop(zip ? "Can not find your UNZIP program, use Preferences to set name/path"
             : "Can not find your LZH Extract program, use Preferences to set name/path",
         kExtractCaption);
    return false;
  }
  if (!StaysInsideDirectory(member)) {
    Stop("Can not unpack " + member + ": its name leads outside the temporary directory",
         kExtractCaption);
    return false;
  }

  platform::WaitCursor wait;
  // The archive is named relative to the directory the caller was in, before the
  // temporary directory becomes current.
  const std::string archivePath = AbsolutePath(archive);
  const fs::path tempDir = TemporaryDirectory();
  if (!EnterDirectory(tempDir)) {
    Stop("Can not use the temporary directory " + tempDir.string(), kExtractCaption);
    return false;
  }
  if (!WriteProgramInfo(program, ParameterText(kind, archivePath, member))) {
    Stop("Unable to create LORVAZIP.PIF", kExtractCaption);
    return false;
  }
  const pid_t pid = platform::StartProcess(ProgramArguments(kind, program, archivePath, member),
                                           fs::current_path().string());
  if (pid < 0) {
    Stop((zip ? "Error executing your ZIP program: " : "Error executing your LZH program: ") + program,
         kExtractCaption);
    return false;
  }
  // Keep the host's windows alive until the program ends. When the host is asked to
  // quit, stop waiting and let it: the program finishes on its own, and no file is
  // reported as unpacked.
  while (platform::ProcessIsRunning(pid)) {
    if (!platform::PumpMessages()) return false;
    std::this_thread::sleep_for(std::chrono::milliseconds(2));
  }
  return true;
}

std::optional<std::string> ExpandMsFile(const std::string& source) {
  platform::WaitCursor wait;
  const std::string sourcePath = AbsolutePath(source);
  const fs::path tempDir = TemporaryDirectory();
  EnterDirectory(tempDir);

  std::size_t cut = source.find_last_of("/\\");
  if (cut == std::string::npos) cut = source.find_last_of(':');
  const std::string base = cut == std::string::npos ? source : source.substr(cut + 1);

  auto input = FileSource::Open(sourcePath);
  if (!input) {
    Stop("Error Opening Original MS Compress file", kExpandCaption);
    return std::nullopt;
  }
  std::array<std::uint8_t, 14> head{};
  SzddHeader header;
  const bool compressed = input->ReadAt(0, head) == head.size() && ReadSzddHeader(head, header);

  fs::path output = fs::absolute(tempDir) / base;
  std::error_code ec;
  if (base.empty() || fs::equivalent(output, sourcePath, ec)) {
    // The source already lies in the temporary directory. Rather than write over it,
    // give the output its original name: the trailing "_" becomes the character the
    // header kept (SETUP.EX_ -> SETUP.EXE), or is dropped when none was kept
    // (NOTES.TXT_ -> NOTES.TXT, as mscompress names its output).
    fs::path restored;
    if (base.size() > 1 && base.back() == '_') {
      std::string name = base.substr(0, base.size() - 1);
      if (compressed && header.missingChar != 0) name += static_cast<char>(header.missingChar);
      restored = fs::absolute(tempDir) / name;
    }
    if (restored.empty() || fs::equivalent(restored, sourcePath, ec)) {
      Stop("Error Creating Output file for MS Compress file", kExpandCaption);
      return std::nullopt;
    }
    output = restored;
  }

  const int fd = ::open(output.c_str(), O_WRONLY | O_CREAT | O_TRUNC | O_CLOEXEC, 0644);
  if (fd < 0) {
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
    fs::remove(output, ec);
    Stop("Error decompressing MS Compress file", kExpandCaption);
    return std::nullopt;
  }
  return output.lexically_normal().string();
}

}  // namespace lorvazip
