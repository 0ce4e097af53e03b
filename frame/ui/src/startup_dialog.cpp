#include "frame/startup_dialog.h"

#include "settings/settings.h"
#include "ui_startup.h"

#include <QLabel>
#include <QPushButton>

#include <array>

namespace lorvane {
namespace {

StartupDiskSearch& InstalledSearch() {
  static StartupDiskSearch search;
  return search;
}

}  // namespace

void SetStartupDiskSearch(StartupDiskSearch search) { InstalledSearch() = std::move(search); }

const StartupDiskSearch& CurrentStartupDiskSearch() { return InstalledSearch(); }

StartupDialog::StartupDialog(const Settings& settings, QWidget* parent)
    : QDialog(parent), ui_(new Ui::StartupDialog) {
  ui_->setupUi(this);
  const std::array<std::pair<QPushButton*, QLabel*>, 3> rows = {
      {{ui_->ctl_200, ui_->ctl_300}, {ui_->ctl_201, ui_->ctl_301}, {ui_->ctl_202, ui_->ctl_302}}};
  const std::array<const std::string*, 3> files = {&settings.file1, &settings.file2,
                                                   &settings.file3};
  for (std::size_t i = 0; i < rows.size(); ++i) {
    const std::string path = *files[i];
    rows[i].first->setEnabled(!path.empty());
    rows[i].second->setText(QString::fromStdString(path));
    connect(rows[i].first, &QPushButton::clicked, this, [this, path] { Choose(path); });
  }
  const bool canSearch = static_cast<bool>(CurrentStartupDiskSearch());
  ui_->ctl_203->setEnabled(canSearch);
  ui_->ctl_204->setEnabled(canSearch);
  connect(ui_->ctl_203, &QPushButton::clicked, this, [this] { Search(StartupSearch::Files); });
  connect(ui_->ctl_204, &QPushButton::clicked, this, [this] { Search(StartupSearch::Words); });
  connect(ui_->ctl_205, &QPushButton::clicked, this, [this] { Choose(std::string()); });
  connect(ui_->ctl_206, &QPushButton::clicked, this, [this] {
    closeRequested_ = true;
    Choose(std::string());
  });
}

StartupDialog::~StartupDialog() { delete ui_; }

void StartupDialog::Choose(std::string file) {
  fileToOpen_ = std::move(file);
  accept();
}

void StartupDialog::Search(StartupSearch search) {
  const StartupDiskSearch& run = CurrentStartupDiskSearch();
  if (!run) return;
  Choose(run(this, search));
}

}  // namespace lorvane
