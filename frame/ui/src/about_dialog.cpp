/*
 * Fills the About dialog's two labels: a fixed version text and the memory the system reports as
 * available. The memory is read from the MemAvailable line of /proc/meminfo or, when that line
 * cannot be found, from the available physical pages times the page size.
 */
#include "frame/about_dialog.h"

#include "ui_about.h"

#include <QLabel>

#include <fstream>
#include <sstream>
#include <unistd.h>

namespace lorvane {

std::string MemoryAvailableText(std::uint64_t bytes) {
  return "Contiguous Memory Available : " + std::to_string(bytes) + " bytes";
}

std::uint64_t AvailableMemoryBytes() {
  // MemAvailable is the kernel's estimate of what can be allocated without swapping.
  std::ifstream meminfo("/proc/meminfo");
  std::string line;
  while (std::getline(meminfo, line)) {
    std::istringstream fields(line);
    std::string key;
    std::uint64_t kib = 0;
    // The kernel gives kB, so "MemAvailable: 2048 kB" yields 2048 * 1024 = 2097152 bytes.
    if (fields >> key >> kib && key == "MemAvailable:") return kib * 1024;
  }
  const long pages = sysconf(_SC_AVPHYS_PAGES);
  const long pageSize = sysconf(_SC_PAGESIZE);
  // When sysconf fails, the label shows 0 bytes.
  if (pages <= 0 || pageSize <= 0) return 0;
  return static_cast<std::uint64_t>(pages) * static_cast<std::uint64_t>(pageSize);
}

AboutDialog::AboutDialog(QWidget* parent) : QDialog(parent) {
  Ui::AboutDialog ui;
  ui.setupUi(this);
  ui.versionLabel->setText("Ver 1.47 (04/15/94)\nwith Zentrak (tm)");
  ui.memoryLabel->setText(QString::fromStdString(MemoryAvailableText(AvailableMemoryBytes())));
}

}  // namespace lorvane
