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

// The last part of a member name (after its last "/" or "\").
[[nodiscard]] std::string MemberBaseName(const std::string& member);

// The directory below which every extraction makes its own private directory:
// `TemporaryDir` taken whole, relative to the Windows directory when it is relative; when
// it is empty, the folder "Lorvane" of the Windows directory.
[[nodiscard]] std::filesystem::path TemporaryDirectory();

// The name every private extraction directory starts with ("lorvane-" and six random
// characters, made by mkdtemp with mode 0700).
inline constexpr std::string_view kPrivateDirectoryPrefix = "lorvane-";

// The unpacking program of a kind: the setting's absolute path, a bare name looked up on
// PATH, or, when the setting is empty, the usual program found on PATH (unzip; lha, then
// lhasa). Nothing, after the "Can not find your ..." message, when there is none; a
// relative path is refused the same way, since it would depend on the current directory.
[[nodiscard]] std::optional<std::string> UnpackingProgram(ArchiveProgram kind);

// Unpacks one member with the user's program into a fresh private directory below
// TemporaryDirectory(): writes LORVAZIP.PIF, starts the program there in a session of its
// own with no input, and waits until it has ended. On success the private directory holds
// exactly one file, the member, named by its base name (MemberBaseName); its full path is
// platform::UnpackedFile() on the calling thread. The working directory never changes.
// False after a message box (the program could not start, ended with a non-zero status,
// or produced no regular file), or without one when platform::StopRequested() came true
// during the wait; the private directory is then gone again. A host runs this call on a
// worker thread and answers StopRequested there.
[[nodiscard]] bool ExtractMember(ArchiveProgram kind, const std::string& archive,
                                 const std::string& member);

// Expands an MS-Compress file into a fresh private directory below TemporaryDirectory()
// under its own base name and returns the full path, or nothing after a message box.
[[nodiscard]] std::optional<std::string> ExpandMsFile(const std::string& source);

}  // namespace lorvazip
