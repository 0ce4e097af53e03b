/*
 * Builds the startup dialog, where each row pairs a button with a label showing one of the three
 * files kept in the settings. Every exit path stores a path in fileToOpen_ and then calls
 * accept(). The two find buttons pass the path returned by the injected search function through,
 * and are disabled when no function was given. Start empty and close both choose an empty path,
 * and close also sets closeRequested_, which is all that tells the two apart.
 */
#include "frame/startup_dialog.h"

#include "settings/settings.h"
#include "ui_startup.h"

#include <QLabel>
#include <QPushButton>

#include <array>

namespace lorvane {

StartupDialog::StartupDialog(const Settings& settings, StartupDiskSearch search, QWidget* parent)
    : QDialog(parent), ui_(new Ui::StartupDialog), search_(std::move(search)) {
  ui_->setupUi(this);
  const std::array<std::pair<QPushButton*, QLabel*>, 3> rows = {
      {{ui_->loadFile1Button, ui_->file1Label},
       {ui_->loadFile2Button, ui_->file2Label},
       {ui_->loadFile3Button, ui_->file3Label}}};
  const std::array<const std::string*, 3> files = {&settings.file1, &settings.file2,
                                                   &settings.file3};
  for (std::size_t i = 0; i < rows.size(); ++i) {
    // Copied by value so that each click handler keeps its own path after the settings go away; an
    // empty path leaves the button disabled.
    const std::string path = *files[i];
    rows[i].first->setEnabled(!path.empty());
    rows[i].second->setText(QString::fromStdString(path));
    connect(rows[i].first, &QPushButton::clicked, this, [this, path] { Choose(path); });
  }
  const bool canSearch = static_cast<bool>(search_);
  ui_->fileFindButton->setEnabled(canSearch);
  ui_->wordFindButton->setEnabled(canSearch);
  connect(ui_->fileFindButton, &QPushButton::clicked, this,
          [this] { Search(StartupSearch::Files); });
  connect(ui_->wordFindButton, &QPushButton::clicked, this,
          [this] { Search(StartupSearch::Words); });
  connect(ui_->startEmptyButton, &QPushButton::clicked, this, [this] { Choose(std::string()); });
  connect(ui_->closeButton, &QPushButton::clicked, this, [this] {
    closeRequested_ = true;
    Choose(std::string());
  });
}

// ui_ is created in the constructor and owned only by this dialog.
StartupDialog::~StartupDialog() { delete ui_; }

void StartupDialog::Choose(std::string file) {
  fileToOpen_ = std::move(file);
  accept();
}

void StartupDialog::Search(StartupSearch search) {
  // The buttons are already disabled without a search function, so this guard only covers direct
  // calls.
  if (!search_) return;
  Choose(search_(this, search));
}

}  // namespace lorvane
