#include "profile_store.h"

#include "platform/ui.h"

#include <cerrno>
#include <cstdio>
#include <fcntl.h>
#include <sys/file.h>
#include <sys/stat.h>
#include <unistd.h>

namespace platform::profile {
namespace {

namespace fs = std::filesystem;

std::string ErrnoText(int error) { return std::generic_category().message(error); }

FileIdentity IdentityOf(const struct stat& st) {
  return {st.st_dev, st.st_ino, st.st_size, static_cast<std::int64_t>(st.st_mtim.tv_sec),
          st.st_mtim.tv_nsec};
}

// Why a file of this kind is never opened as a profile, or nothing for a regular file.
const char* KindProblem(mode_t mode) {
  if (S_ISDIR(mode)) return "it is a directory";
  if (!S_ISREG(mode)) return "not a regular file";
  return nullptr;
}

// What the file at a path is, found without opening it.
struct Probe {
  enum class State { Regular, Missing, Failed } state = State::Missing;
  FileIdentity identity;
  std::string reason;  // when Failed
};

Probe ProbeFile(const fs::path& path) {
  Probe probe;
  struct stat st {};
  if (::stat(path.c_str(), &st) != 0) {
    if (errno == ENOENT) return probe;
    probe.state = Probe::State::Failed;
    probe.reason = ErrnoText(errno);
    return probe;
  }
  if (const char* problem = KindProblem(st.st_mode)) {
    probe.state = Probe::State::Failed;
    probe.reason = problem;
    return probe;
  }
  probe.state = Probe::State::Regular;
  probe.identity = IdentityOf(st);
  return probe;
}

// The whole file as it is now. Opened without blocking and checked on the descriptor, so
// that a FIFO or a device put there since the probe is still refused.
struct Load {
  Probe::State state = Probe::State::Missing;
  FileIdentity identity;
  std::string data;
  std::string reason;
};

Load LoadFile(const fs::path& path) {
  Load load;
  const int fd = ::open(path.c_str(), O_RDONLY | O_NONBLOCK | O_CLOEXEC | O_NOCTTY);
  if (fd < 0) {
    if (errno == ENOENT) return load;
    load.state = Probe::State::Failed;
    load.reason = ErrnoText(errno);
    return load;
  }
  load.state = Probe::State::Failed;
  struct stat st {};
  if (::fstat(fd, &st) != 0) {
    load.reason = ErrnoText(errno);
  } else if (const char* problem = KindProblem(st.st_mode)) {
    load.reason = problem;
  } else {
    load.identity = IdentityOf(st);
    // The size is only a first guess: the file is read until its end, however long.
    std::size_t filled = 0;
    load.data.resize(static_cast<std::size_t>(st.st_size) + 1);
    for (;;) {
      if (filled == load.data.size()) load.data.resize(load.data.size() * 2);
      const ssize_t got = ::read(fd, load.data.data() + filled, load.data.size() - filled);
      if (got < 0 && errno == EINTR) continue;
      if (got < 0) {
        load.reason = ErrnoText(errno);
        break;
      }
      if (got == 0) {
        load.data.resize(filled);
        load.state = Probe::State::Regular;
        break;
      }
      filled += static_cast<std::size_t>(got);
    }
  }
  ::close(fd);
  if (load.state != Probe::State::Regular) load.data.clear();
  return load;
}

// The file a write must replace: a symbolic link is followed to the file it names, so that
// the link stays a link and its target gets the new contents.
fs::path WriteTargetOf(fs::path path) {
  for (int hops = 0; hops < 40; ++hops) {
    std::error_code error;
    if (!fs::is_symlink(path, error)) break;
    const fs::path next = fs::read_symlink(path, error);
    if (error) break;
    path = next.is_absolute() ? next : path.parent_path() / next;
  }
  return path;
}

// Holds an exclusive lock on the directory of a settings file for one read-modify-write,
// so that two running programs never write from the same old contents and lose one
// change. Locking the directory, not the file, holds across the rename that replaces the
// file. Where the directory cannot be opened or has no locks the write goes ahead
// unlocked, and fails on its own if the directory cannot take the file.
class DirectoryLock {
 public:
  explicit DirectoryLock(const fs::path& file) {
    fs::path dir = file.parent_path();
    if (dir.empty()) dir = ".";
    fd_ = ::open(dir.c_str(), O_RDONLY | O_DIRECTORY | O_CLOEXEC);
    if (fd_ < 0) return;
    while (::flock(fd_, LOCK_EX) != 0 && errno == EINTR) {
    }
  }
  ~DirectoryLock() {
    if (fd_ >= 0) ::close(fd_);  // closing releases the lock
  }
  DirectoryLock(const DirectoryLock&) = delete;
  DirectoryLock& operator=(const DirectoryLock&) = delete;

 private:
  int fd_ = -1;
};

}  // namespace

ProfileStore::ProfileStore() : empty_(std::make_shared<const ParsedProfile>(std::string())) {}

std::uint64_t ProfileStore::DiskReads() const {
  std::lock_guard lock(mutex_);
  return diskReads_;
}

std::shared_ptr<const ParsedProfile> ProfileStore::Kept(const fs::path& path,
                                                        const FileIdentity& identity) const {
  std::lock_guard lock(mutex_);
  const auto found = kept_.find(path.string());
  if (found == kept_.end() || !(found->second.identity == identity)) return nullptr;
  return found->second.parsed;
}

void ProfileStore::Keep(const fs::path& path, const FileIdentity& identity,
                        std::shared_ptr<const ParsedProfile> parsed) {
  std::lock_guard lock(mutex_);
  kept_[path.string()] = {identity, std::move(parsed)};
}

void ProfileStore::Forget(const fs::path& path) {
  std::lock_guard lock(mutex_);
  kept_.erase(path.string());
}

void ProfileStore::Report(Direction direction, const fs::path& path, const std::string& reason) {
  {
    std::lock_guard lock(mutex_);
    if (!reported_.emplace(direction, path.string()).second) return;
  }
  // Said outside the lock: the box may run events that read settings again.
  ErrorBox((direction == Direction::Read ? "Can not read settings from " : "Can not save settings to ") +
           path.string() + ": " + reason);
}

std::shared_ptr<const ParsedProfile> ProfileStore::Read(const fs::path& path) {
  const Probe probe = ProbeFile(path);
  if (probe.state == Probe::State::Missing) {
    Forget(path);
    return empty_;
  }
  if (probe.state == Probe::State::Failed) {
    Forget(path);
    Report(Direction::Read, path, probe.reason);
    return empty_;
  }
  if (auto kept = Kept(path, probe.identity)) return kept;

  Load load = LoadFile(path);
  if (load.state == Probe::State::Missing) return empty_;
  if (load.state == Probe::State::Failed) {
    Report(Direction::Read, path, load.reason);
    return empty_;
  }
  auto parsed = std::make_shared<const ParsedProfile>(std::move(load.data));
  {
    std::lock_guard lock(mutex_);
    ++diskReads_;
    kept_[path.string()] = {load.identity, parsed};
  }
  return parsed;
}

bool ProfileStore::Write(const fs::path& path, std::string_view section, std::string_view key,
                         std::string_view value) {
  const fs::path target = WriteTargetOf(path);
  DirectoryLock lock(target);
  // Under the lock the file is what the last writer left: the kept copy serves when it is
  // that version, so a write costs no read of its own.
  std::shared_ptr<const ParsedProfile> current = empty_;
  const Probe probe = ProbeFile(target);
  if (probe.state == Probe::State::Failed) {
    Report(Direction::Save, path, probe.reason);
    return false;
  }
  if (probe.state == Probe::State::Regular) {
    current = Kept(path, probe.identity);
    if (!current) {
      Load load = LoadFile(target);
      if (load.state == Probe::State::Failed) {
        Report(Direction::Save, path, load.reason);
        return false;
      }
      {
        std::lock_guard counting(mutex_);
        ++diskReads_;
      }
      current = std::make_shared<const ParsedProfile>(std::move(load.data));
    }
  }

  std::string contents = WithValue(current->Data(), section, key, value);
  FileIdentity written;
  std::error_code error;
  if (!ReplaceAtomically(target.string(), contents, &written, error)) {
    Report(Direction::Save, path, error.message());
    return false;
  }
  Keep(path, written, std::make_shared<const ParsedProfile>(std::move(contents)));
  return true;
}

bool ReplaceAtomically(const std::string& target, std::string_view contents,
                       FileIdentity* written, std::error_code& error) {
  auto fail = [&error](int code) {
    if (!error) error = std::error_code(code, std::generic_category());
  };
  std::string temp = target + ".XXXXXX";
  const int fd = ::mkstemp(temp.data());
  if (fd < 0) {
    fail(errno);
    return false;
  }
  std::size_t done = 0;
  while (!error && done < contents.size()) {
    const ssize_t n = ::write(fd, contents.data() + done, contents.size() - done);
    if (n < 0 && errno == EINTR) continue;
    if (n < 0) fail(errno);
    else if (n == 0) fail(EIO);
    else done += static_cast<std::size_t>(n);
  }
  struct stat st {};
  mode_t mode = 0644;
  if (::stat(target.c_str(), &st) == 0) {
    mode = st.st_mode & 07777;
  } else {
    const mode_t mask = ::umask(0);
    ::umask(mask);
    mode = 0666 & ~mask;
  }
  if (!error && ::fchmod(fd, mode) != 0) fail(errno);
  if (!error && ::fsync(fd) != 0) fail(errno);
  // The identity is taken from the finished file: the rename keeps it.
  if (!error && written != nullptr) {
    struct stat finished {};
    if (::fstat(fd, &finished) == 0) *written = IdentityOf(finished);
    else fail(errno);
  }
  if (::close(fd) != 0) fail(errno);
  if (!error && std::rename(temp.c_str(), target.c_str()) != 0) fail(errno);
  if (error) ::unlink(temp.c_str());
  return !error;
}

}  // namespace platform::profile
