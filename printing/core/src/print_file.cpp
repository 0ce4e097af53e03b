#include "printing/print_file.h"

#include <cerrno>
#include <cstring>
#include <fcntl.h>
#include <filesystem>
#include <sys/stat.h>
#include <unistd.h>

namespace lorvane {
namespace {

std::string Candidate(const std::filesystem::path& original, int n) {
  if (n == 1) return original.string();
  return (original.parent_path() /
          (original.stem().string() + "-" + std::to_string(n) + original.extension().string()))
      .string();
}

}  // namespace

PrintFile::~PrintFile() { Close(); }

bool PrintFile::Create(const std::string& wanted, std::string& problem) {
  Close();
  created_ = false;
  const std::filesystem::path original(wanted);
  // The name is taken in the same step as the file is made: a check before creating
  // would leave a moment in which a link planted at the name would be followed.
  for (int n = 1; n < 100000; ++n) {
    const std::string path = Candidate(original, n);
    const int fd = ::open(path.c_str(), O_WRONLY | O_CREAT | O_EXCL | O_NOFOLLOW | O_NOCTTY | O_CLOEXEC,
                          0644);
    if (fd < 0) {
      if (errno == EEXIST) continue;
      problem = std::strerror(errno);
      return false;
    }
    struct stat st {};
    if (::fstat(fd, &st) == 0) {
      device_ = st.st_dev;
      inode_ = st.st_ino;
    }
    fd_ = fd;
    path_ = path;
    created_ = true;
    return true;
  }
  problem = std::strerror(EEXIST);
  return false;
}

int PrintFile::Release() {
  const int fd = fd_;
  fd_ = -1;
  return fd;
}

bool PrintFile::Close() {
  if (fd_ < 0) return true;
  const bool ok = ::close(fd_) == 0;
  fd_ = -1;
  return ok;
}

void PrintFile::Remove() {
  if (!created_) return;
  created_ = false;
  struct stat st {};
  if (::lstat(path_.c_str(), &st) != 0 || st.st_dev != device_ || st.st_ino != inode_) return;
  ::unlink(path_.c_str());
}

}  // namespace lorvane
