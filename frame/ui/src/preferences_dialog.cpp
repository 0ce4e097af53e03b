#include "frame/preferences_dialog.h"

#include "frame/frame_window.h"
#include "platform/ui.h"
#include "viewer/lg_list_box.h"
#include "viewer/view_window.h"
#include "ui_preferences.h"

#include <QComboBox>
#include <QLineEdit>
#include <QMdiSubWindow>

namespace lorvane {
namespace {

std::array<QComboBox*, 4> ColorBoxes(Ui::PreferencesDialog& ui) {
  return {ui.ctl_302, ui.ctl_303, ui.ctl_304, ui.ctl_305};
}

QString Text(std::string_view text) {
  return QString::fromUtf8(text.data(), static_cast<qsizetype>(text.size()));
}

}  // namespace

PreferencesDialog::PreferencesDialog(Settings& settings, const SettingsStore& store,
                                     QWidget* parent)
    : QDialog(parent), ui_(new Ui::PreferencesDialog), settings_(settings), store_(store) {
  ui_->setupUi(this);
  for (QComboBox* box : ColorBoxes(*ui_)) {
    // Names compare with regard to case, so nothing may complete or correct what is typed,
    // and a typed name is not added to the list.
    box->setCompleter(nullptr);
    box->setInsertPolicy(QComboBox::NoInsert);
    for (std::string_view name : kColorNames) box->addItem(Text(name));
  }
  connect(ui_->ctl_101, &QPushButton::clicked, this, &PreferencesDialog::Ok);
  connect(ui_->ctl_2, &QPushButton::clicked, this, &QDialog::reject);
  Show(PreferencesFromSettings(settings_, store_));
}

PreferencesDialog::~PreferencesDialog() { delete ui_; }

void PreferencesDialog::Show(const PreferencesFields& f) {
  ui_->ctl_301->setText(QString::fromStdString(f.lineLength));
  const auto boxes = ColorBoxes(*ui_);
  for (std::size_t i = 0; i < boxes.size(); ++i) {
    const std::optional<int> index = ColorIndexOfName(f.colors[i]);
    boxes[i]->setCurrentIndex(index ? *index : -1);
    if (!index) boxes[i]->setEditText(QString());
  }
  (f.printDirect ? ui_->ctl_307 : ui_->ctl_306)->setChecked(true);
  switch (f.autoTile) {
    case AutoTileChoice::Horizontal: ui_->ctl_308->setChecked(true); break;
    case AutoTileChoice::Vertical: ui_->ctl_309->setChecked(true); break;
    case AutoTileChoice::Off: ui_->ctl_310->setChecked(true); break;
    case AutoTileChoice::None: break;
  }
  ui_->ctl_311->setText(QString::fromStdString(f.maxViews));
  ui_->ctl_312->setChecked(f.recycle);
  ui_->ctl_313->setChecked(f.drivePrompt);
  ui_->ctl_318->setChecked(f.hexEdit);
  ui_->ctl_317->setChecked(f.skipStartUpScreen);
  ui_->ctl_314->setChecked(f.expandTabs);
  ui_->ctl_315->setText(QString::fromStdString(f.tabLength));
  ui_->ctl_316->setText(QString::fromStdString(f.temporaryDir));
}

PreferencesFields PreferencesDialog::Fields() const {
  PreferencesFields f;
  f.lineLength = ui_->ctl_301->text().toStdString();
  f.printDirect = !ui_->ctl_306->isChecked();
  const auto boxes = ColorBoxes(*ui_);
  for (std::size_t i = 0; i < boxes.size(); ++i) f.colors[i] = boxes[i]->currentText().toStdString();
  f.maxViews = ui_->ctl_311->text().toStdString();
  f.recycle = ui_->ctl_312->isChecked();
  if (ui_->ctl_308->isChecked()) f.autoTile = AutoTileChoice::Horizontal;
  if (ui_->ctl_309->isChecked()) f.autoTile = AutoTileChoice::Vertical;
  if (ui_->ctl_310->isChecked()) f.autoTile = AutoTileChoice::Off;
  f.skipStartUpScreen = ui_->ctl_317->isChecked();
  f.drivePrompt = ui_->ctl_313->isChecked();
  f.hexEdit = ui_->ctl_318->isChecked();
  f.expandTabs = ui_->ctl_314->isChecked();
  f.tabLength = ui_->ctl_315->text().toStdString();
  f.temporaryDir = ui_->ctl_316->text().toStdString();
  return f;
}

void PreferencesDialog::Ok() {
  const PreferencesOutcome outcome = ApplyPreferences(Fields(), settings_, store_);
  refresh_ = std::max(refresh_, outcome.refresh);
  if (!outcome.Accepted()) {
    platform::ErrorBox(outcome.error);
    if (QWidget* field = findChild<QWidget*>(QString("ctl_%1").arg(outcome.control))) {
      field->setFocus();
    }
    return;
  }
  accept();
}

void RunPreferencesCommand(FrameWindow& frame) {
  PreferencesDialog dialog(frame.CurrentSettings(), frame.Store(), &frame);
  dialog.exec();
  switch (dialog.Refresh()) {
    case ViewerRefresh::None: break;
    case ViewerRefresh::Repaint:
      // The colours are read at every paint: drawing again is enough.
      for (QMdiSubWindow* window : frame.OpenWindows()) {
        if (auto* viewer = qobject_cast<ViewWindow*>(window->widget())) {
          viewer->List().viewport()->update();
        }
      }
      break;
    case ViewerRefresh::Rebuild: frame.ForEachViewer([](ViewWindow& viewer) { viewer.Rebuild(); }); break;
  }
}

}  // namespace lorvane
