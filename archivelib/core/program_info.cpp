#include "program_info.h"

#include "platform/profile.h"
#include "platform/windir.h"

#include <string>

namespace lorvazip {
namespace {

class PifWriter {
 public:
  explicit PifWriter(std::array<std::uint8_t, kProgramInfoSize>& bytes) : bytes_(bytes) {}

  void Byte(std::uint8_t value) { bytes_[at_++] = value; }
  void Word(std::uint16_t value) {
    Byte(static_cast<std::uint8_t>(value & 0xFF));
    Byte(static_cast<std::uint8_t>(value >> 8));
  }
  void Repeat(std::uint8_t value, std::size_t count) {
    for (std::size_t i = 0; i < count; ++i) Byte(value);
  }
  // A text field: the text (cut to width - 1), a zero byte, spaces to the width.
  void Text(std::string_view text, std::size_t width) {
    if (text.size() > width - 1) text = text.substr(0, width - 1);
    for (char c : text) Byte(static_cast<std::uint8_t>(c));
    Byte(0);
    Repeat(' ', width - 1 - text.size());
  }
  // A section signature: 15 characters and a zero byte.
  void Signature(std::string_view text) {
    for (char c : text) Byte(static_cast<std::uint8_t>(c));
    Byte(0);
  }
  [[nodiscard]] std::size_t At() const { return at_; }

 private:
  std::array<std::uint8_t, kProgramInfoSize>& bytes_;
  std::size_t at_ = 0;
};

}  // namespace

std::array<std::uint8_t, kProgramInfoSize> BuildProgramInfo(std::string_view program,
                                                            std::string_view parameters) {
  std::array<std::uint8_t, kProgramInfoSize> bytes{};
  PifWriter w(bytes);
  // Basic section.
  w.Byte(0x00);           // reserved
  w.Byte(0xE3);           // checksum, fixed
  w.Repeat(' ', 30);      // window title
  w.Word(128);            // maximum memory, KB
  w.Word(128);            // minimum memory, KB
  w.Text(program, 63);    // program file name
  w.Byte(0x10);           // close the window on exit
  w.Byte(0x00);           // reserved
  w.Text({}, 64);         // start-up directory, empty
  w.Repeat(0x00, 64);     // parameters of the basic section, empty
  w.Byte(0x7F);           // screen mode
  w.Byte(1);              // screen pages
  w.Byte(0x00);           // first interrupt vector
  w.Byte(0xFF);           // last interrupt vector
  w.Byte(25);             // rows
  w.Byte(80);             // columns
  w.Byte(0);              // window row
  w.Byte(0);              // window column
  w.Word(7);              // system memory
  w.Repeat(0x00, 64);     // shared program file
  w.Repeat(0x00, 64);     // shared data file
  w.Byte(0xE0);
  w.Byte(0x20);
  // Extension header of the basic section.
  w.Signature("MICROSOFT PIFEX");
  w.Word(0x0187);
  w.Word(0x0000);
  w.Word(0x0171);
  // Windows 386 enhanced mode section.
  w.Signature("WINDOWS 386 3.0");
  w.Word(0x0205);
  w.Word(0x019D);
  w.Word(0x0068);
  w.Word(640);            // maximum conventional memory, KB
  w.Word(128);            // required conventional memory, KB
  w.Word(100);            // foreground priority
  w.Word(50);             // background priority
  w.Word(1024);           // maximum expanded memory, KB
  w.Word(0);              // required expanded memory, KB
  w.Word(1024);           // maximum extended memory, KB
  w.Word(0);              // required extended memory, KB
  w.Byte(0x00);
  w.Byte(0x10);
  w.Byte(0x02);
  w.Byte(0x00);
  w.Word(0x0046);         // display flags
  w.Repeat(0x00, 18);     // hot key and reserved
  w.Text(parameters, 64); // parameters of the 386 section
  // Windows 286 standard mode section, the last.
  w.Signature("WINDOWS 286 3.0");
  w.Word(0xFFFF);
  w.Word(0x021B);
  w.Word(0x0006);
  w.Repeat(0x00, 6);
  return bytes;
}

std::optional<std::filesystem::path> WriteProgramInfo(std::string_view program,
                                                      std::string_view parameters) {
  const auto bytes = BuildProgramInfo(program, parameters);
  const std::filesystem::path path = platform::WindowsDirectory() / std::string(kProgramInfoName);
  const std::string_view contents(reinterpret_cast<const char*>(bytes.data()), bytes.size());
  if (!platform::ReplaceFileAtomically(path.string(), contents)) return std::nullopt;
  return path;
}

}  // namespace lorvazip
