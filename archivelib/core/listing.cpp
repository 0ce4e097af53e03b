#include "listing.h"

#include <cmath>
#include <cstdio>
#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

namespace lorvazip {
namespace {

// A number in two digits, a leading blank turned into "0"; wider numbers stay whole.
std::string TwoDigits(int value) {
  char text[16];
  std::snprintf(text, sizeof text, "%2d", value);
  std::string out(text);
  if (out[0] == ' ') out[0] = '0';
  return out;
}

void PadTo(std::string& text, std::size_t width) {
  if (text.size() < width) text.append(width - text.size(), ' ');
}

std::string Columns(const char* format, std::uint64_t a, std::uint64_t b, long percent) {
  char text[96];
  std::snprintf(text, sizeof text, format, static_cast<unsigned long long>(a),
                static_cast<unsigned long long>(b), percent);
  return text;
}

}  // namespace

long Percentage(std::uint64_t compressed, std::uint64_t uncompressed) {
  if (uncompressed == 0) return 0;
  const double p = (1.0 - static_cast<double>(compressed) / static_cast<double>(uncompressed)) * 100.0 + 0.5;
  // A member that grew enormously must not overflow the conversion.
  if (p < -1e9) return -1000000000L;
  return std::lround(p);
}

std::string DateText(const MemberTime& time) {
  // The year in two digits: year - 1900 took three from 2000 on and ran into the time.
  const int year = ((time.year % 100) + 100) % 100;
  std::string text = TwoDigits(time.month) + "/" + TwoDigits(time.day) + "/" + TwoDigits(year) + " ";
  if (text.size() > 9) text.resize(9);
  return text;
}

std::string TimeText(const MemberTime& time) {
  return TwoDigits(time.hour) + ":" + TwoDigits(time.minute) + ":" + TwoDigits(time.second) + " ";
}

std::string ZipLine(const Member& member) {
  std::string line = member.name;
  PadTo(line, 15);
  line += Columns("%6llu %8llu %4ld%% ", member.compressedSize, member.uncompressedSize,
                  Percentage(member.compressedSize, member.uncompressedSize));
  line += DateText(member.time);
  line += TimeText(member.time);
  return line;
}

std::string LzhLine(const Member& member) {
  std::string line = member.name;
  PadTo(line, 13);
  line += Columns("  %8llu %6llu %4ld%% ", member.compressedSize, member.uncompressedSize,
                  Percentage(member.compressedSize, member.uncompressedSize));
  line += DateText(member.time);
  line += TimeText(member.time);
  return line;
}

void UpperAscii(std::string& text) {
  for (char& c : text) {
    if (c >= 'a' && c <= 'z') c = static_cast<char>(c - 'a' + 'A');
  }
}

bool MemberMatches(std::string_view memberName, std::string_view namePattern,
                   std::string_view extPattern) {
  const std::size_t dot = memberName.find('.');
  const std::string_view base = memberName.substr(0, dot);
  const std::string_view ext = dot == std::string_view::npos ? std::string_view{} : memberName.substr(dot + 1);
  auto startsWith = [](std::string_view part, std::string_view pattern) {
    if (pattern == "*") return true;
    if (part.size() < pattern.size()) return false;
    for (std::size_t i = 0; i < pattern.size(); ++i) {
      char c = part[i];
      if (c >= 'a' && c <= 'z') c = static_cast<char>(c - 'a' + 'A');
      if (c != pattern[i]) return false;
    }
    return true;
  };
  return startsWith(base, namePattern) && startsWith(ext, extPattern);
}

ArchiveKind KindOf(std::span<const std::uint8_t> head) {
  if (head.size() < 10) return ArchiveKind::None;
  ArchiveKind kind = ArchiveKind::None;
  if (head[0] == 'P' && head[1] == 'K') kind = ArchiveKind::Zip;
  if (head[3] == 'l' && head[4] == 'h') kind = ArchiveKind::Lzh;
  if (head[0] == 'S' && head[1] == 'Z' && head[2] == 'D' && head[3] == 'D') kind = ArchiveKind::MsCompress;
  // LZH level 2 begins with a 16-bit header length, so its method id ("-lh5-",
  // "-lzs-", ...) may follow a zero byte; its level byte 20 says 2.
  if (kind == ArchiveKind::None && head.size() > 20 && head[2] == '-' && head[3] == 'l' &&
      head[6] == '-' && head[20] == 2) {
    kind = ArchiveKind::Lzh;
  }
  return kind;
}

ArchiveKind KindOfFile(const std::string& path) {
  // Only a regular file has a kind: a FIFO or a device would block the read or never end.
  const int fd = ::open(path.c_str(), O_RDONLY | O_CLOEXEC | O_NONBLOCK);
  if (fd < 0) return ArchiveKind::None;
  struct stat st {};
  if (::fstat(fd, &st) != 0 || !S_ISREG(st.st_mode)) {
    ::close(fd);
    return ArchiveKind::None;
  }
  std::uint8_t head[21];
  std::size_t got = 0;
  while (got < sizeof head) {
    const ssize_t r = ::read(fd, head + got, sizeof head - got);
    if (r <= 0) break;
    got += static_cast<std::size_t>(r);
  }
  ::close(fd);
  return KindOf(std::span<const std::uint8_t>(head, got));
}

}  // namespace lorvazip
