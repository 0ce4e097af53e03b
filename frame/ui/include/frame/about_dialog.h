#pragma once

#include <QDialog>

#include <cstdint>
#include <string>

namespace lorvane {

// The memory line of the About box for a number of bytes.
[[nodiscard]] std::string MemoryAvailableText(std::uint64_t bytes);
// The memory the program can still obtain: the system's available memory, which is what
// stands in for the largest free block of the old program heap.
[[nodiscard]] std::uint64_t AvailableMemoryBytes();

// The dialog "ABOUT": version and available memory.
class AboutDialog : public QDialog {
  Q_OBJECT

 public:
  explicit AboutDialog(QWidget* parent = nullptr);
};

}  // namespace lorvane
