#pragma once

#include <cstdint>
#include <filesystem>
#include <optional>
#include <string>
#include <vector>

namespace lorvazip {

enum class ArchiveProgram { Zip, Lzh };

// Message box captions of the library, as its users have always seen them.
inline constexpr const char* kExtractCaption = "LorvaZip.DLL";
inline constexpr const char* kExpandCaption = "LORVAZIP.DLL";
inline constexpr const char* kListCaption = "LorvaZip.Dll";

// The parameter text recorded in LORVAZIP.PIF: "ARCHIVE MEMBER" for ZIP, " e ARCHIVE
// MEMBER" for LZH.
[[nodiscard]] std::string ParameterText(ArchiveProgram kind, const std::string& archive,
                                        const std::string& member);

// The argument vector the unpacking program really gets: each path and name a separate
// argument, so blanks and shell characters in them stay literal.
[[nodiscard]] std::vector<std::string> ProgramArguments(ArchiveProgram kind, const std::string& program,
                                                        const std::string& archive,
                                                        const std::string& member);

// A member name that unpacks inside the temporary directory: not empty, not absolute,
// no ".." part.
[[nodiscard]] bool StaysInsideDirectory(const std::string& member);

// The directory that receives unpacked files: `TemporaryDir`, or the Windows directory.
[[nodiscard]] std::filesystem::path TemporaryDirectory();

// Unpacks one member with the user's program: writes LORVAZIP.PIF, makes the temporary
// directory current, starts the program and keeps the host's windows alive until it has
// ended. True when the program ran to its end (not whether it unpacked anything); false
// after a message box, or without one when the host was asked to quit during the wait.
[[nodiscard]] bool ExtractMember(ArchiveProgram kind, const std::string& archive,
                                 const std::string& member);

// Expands an MS-Compress file into the temporary directory under its own base name and
// returns the full path, or nothing after a message box. Never overwrites its source.
[[nodiscard]] std::optional<std::string> ExpandMsFile(const std::string& source);

}  // namespace lorvazip
