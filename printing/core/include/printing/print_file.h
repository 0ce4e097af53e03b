#pragma once

#include <string>
#include <sys/types.h>

namespace lorvane {

// A print file this program made itself: created with O_CREAT|O_EXCL, so that no file
// or symbolic link already at the name is ever written through, and written only
// through the descriptor it was created with.
class PrintFile {
 public:
  PrintFile() = default;
  ~PrintFile();
  PrintFile(const PrintFile&) = delete;
  PrintFile& operator=(const PrintFile&) = delete;

  // Creates `wanted`, or when a file (or a link) is there, the first of "name-2.ext",
  // "name-3.ext", ... beside it that does not exist at the moment of creation. False
  // (with the system's reason in `problem`) when none can be created.
  [[nodiscard]] bool Create(const std::string& wanted, std::string& problem);

  [[nodiscard]] int Descriptor() const { return fd_; }
  [[nodiscard]] const std::string& Path() const { return path_; }
  // Hands the descriptor over to a writer that will close it.
  [[nodiscard]] int Release();
  // Closes the descriptor when this record still holds it; false when closing failed.
  bool Close();
  // Removes the file, but only while the name still names the file created here: a
  // name that someone replaced since is not ours to remove.
  void Remove();

 private:
  int fd_ = -1;
  std::string path_;
  dev_t device_ = 0;
  ino_t inode_ = 0;
  bool created_ = false;
};

}  // namespace lorvane
