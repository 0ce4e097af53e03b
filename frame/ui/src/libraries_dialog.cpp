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
  ui_->bmpPcxCheck->setChecked(switches.viewBmpPcx);
  ui_->gifCheck->setChecked(switches.viewGif);
  ui_->zipCheck->setChecked(switches.viewZip);
  ui_->unzipPathEdit->setText(QString::fromStdString(store_.Text("ZipProgram", "")));
  ui_->unlzhPathEdit->setText(QString::fromStdString(store_.Text("LzhProgram", "")));
  connect(ui_->unzipBrowseButton, &QPushButton::clicked, this,
          [this] { Browse(*ui_->unzipPathEdit); });
  connect(ui_->unlzhBrowseButton, &QPushButton::clicked, this,
          [this] { Browse(*ui_->unlzhPathEdit); });
  connect(ui_->okButton, &QPushButton::clicked, this, &LibrariesDialog::Ok);
}

LibrariesDialog::~LibrariesDialog() { delete ui_; }

void LibrariesDialog::Browse(QLineEdit& field) {
  // The chosen name replaces the field, also when the user cancelled and it is empty.
  const std::string chosen = ChooseFile(FileDialogKind::BrowseFile, std::string(), store_, this);
  field.setText(QString::fromStdString(chosen));
}

void LibrariesDialog::Ok() {
  store_.WriteSwitch("ViewBmpPcx", ui_->bmpPcxCheck->isChecked());
  store_.WriteSwitch("ViewGif", ui_->gifCheck->isChecked());
  store_.WriteSwitch("ViewZip", ui_->zipCheck->isChecked());
  // An empty path is not written: the stored one stays.
  const std::string zip = ui_->unzipPathEdit->text().left(255).toStdString();
  const std::string lzh = ui_->unlzhPathEdit->text().left(255).toStdString();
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
