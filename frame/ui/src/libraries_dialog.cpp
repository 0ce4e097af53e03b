#include "frame/libraries_dialog.h"

#include "frame/frame_window.h"
#include "settings/settings.h"
#include "ui_libraries.h"
#include "viewer/file_dialogs.h"

#include <QLineEdit>

namespace lorvane {

LibrariesDialog::LibrariesDialog(const SettingsStore& store, QWidget* parent)
    : QDialog(parent), ui_(new Ui::LibrariesDialog), store_(store) {
  ui_->setupUi(this);
  const LibrarySwitches switches = store_.ReadLibrarySwitches();
  ui_->ctl_201->setChecked(switches.viewBmpPcx);
  ui_->ctl_202->setChecked(switches.viewGif);
  ui_->ctl_203->setChecked(switches.viewZip);
  ui_->ctl_301->setText(QString::fromStdString(store_.Text("ZipProgram", "")));
  ui_->ctl_302->setText(QString::fromStdString(store_.Text("LzhProgram", "")));
  connect(ui_->ctl_401, &QPushButton::clicked, this, [this] { Browse(301); });
  connect(ui_->ctl_402, &QPushButton::clicked, this, [this] { Browse(302); });
  connect(ui_->ctl_101, &QPushButton::clicked, this, &LibrariesDialog::Ok);
}

LibrariesDialog::~LibrariesDialog() { delete ui_; }

void LibrariesDialog::Browse(int field) {
  // The chosen name replaces the field, also when the user cancelled and it is empty.
  const std::string chosen = ChooseFile(FileDialogKind::BrowseFile, std::string(), store_, this);
  (field == 301 ? ui_->ctl_301 : ui_->ctl_302)->setText(QString::fromStdString(chosen));
}

void LibrariesDialog::Ok() {
  store_.WriteSwitch("ViewBmpPcx", ui_->ctl_201->isChecked());
  store_.WriteSwitch("ViewGif", ui_->ctl_202->isChecked());
  store_.WriteSwitch("ViewZip", ui_->ctl_203->isChecked());
  // An empty path is not written: the stored one stays.
  const std::string zip = ui_->ctl_301->text().left(255).toStdString();
  const std::string lzh = ui_->ctl_302->text().left(255).toStdString();
  if (!zip.empty()) store_.Write("ZipProgram", zip);
  if (!lzh.empty()) store_.Write("LzhProgram", lzh);
  accept();
}

void RunLibrariesCommand(FrameWindow& frame) {
  // Nothing is loaded or released now: the switches act at the next start.
  LibrariesDialog dialog(frame.Store(), &frame);
  dialog.exec();
}

}  // namespace lorvane
