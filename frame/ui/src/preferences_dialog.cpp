/*
 * Edits the viewer's preferences in a modal dialog. The constructor fills the form from the
 * current settings and store, and Ok reads the form back into a PreferencesFields record for
 * ApplyPreferences to check and store. A refused record leaves the dialog open, shows the error
 * and puts the focus on the named field. Each Ok attempt's requested refresh is remembered, and
 * RunPreferencesCommand uses it once the dialog closes to repaint or rebuild the open viewers.
 */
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

// The order here is the order of PreferencesFields::colors, which both Show and Fields index by
// position.
std::array<QComboBox*, 4> ColorBoxes(Ui::PreferencesDialog& ui) {
  return {ui.backColorCombo, ui.textColorCombo, ui.highlightBackColorCombo,
          ui.highlightTextColorCombo};
}

// Maps the field a refused apply names to the widget that should take the focus; None, or a value
// outside the listed cases, gives no widget.
QWidget* FieldWidget(Ui::PreferencesDialog& ui, PreferencesField field) {
  switch (field) {
    case PreferencesField::None: return nullptr;
    case PreferencesField::LineLength: return ui.lineLengthEdit;
    case PreferencesField::BackColor: return ui.backColorCombo;
    case PreferencesField::TextColor: return ui.textColorCombo;
    case PreferencesField::HighlightBackColor: return ui.highlightBackColorCombo;
    case PreferencesField::HighlightTextColor: return ui.highlightTextColorCombo;
    case PreferencesField::MaxViews: return ui.maxViewsEdit;
    case PreferencesField::TabLength: return ui.tabLengthEdit;
  }
  return nullptr;
}

// The length is passed explicitly because a string_view need not end in a null byte.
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
    // Every box offers the same list, so an item's index is the colour's index in kColorNames.
    for (std::string_view name : kColorNames) box->addItem(Text(name));
  }
  connect(ui_->okButton, &QPushButton::clicked, this, &PreferencesDialog::Ok);
  connect(ui_->cancelButton, &QPushButton::clicked, this, &QDialog::reject);
  Show(PreferencesFromSettings(settings_, store_));
}

PreferencesDialog::~PreferencesDialog() { delete ui_; }

void PreferencesDialog::Show(const PreferencesFields& f) {
  ui_->lineLengthEdit->setText(QString::fromStdString(f.lineLength));
  const auto boxes = ColorBoxes(*ui_);
  for (std::size_t i = 0; i < boxes.size(); ++i) {
    // A stored name that matches no colour selects nothing and clears the typed text, rather than
    // showing a stale entry.
    const std::optional<int> index = ColorIndexOfName(f.colors[i]);
    boxes[i]->setCurrentIndex(index ? *index : -1);
    if (!index) boxes[i]->setEditText(QString());
  }
  (f.printDirect ? ui_->printDirectRadio : ui_->printManagerRadio)->setChecked(true);
  switch (f.autoTile) {
    case AutoTileChoice::Horizontal: ui_->tileHorizontalRadio->setChecked(true); break;
    case AutoTileChoice::Vertical: ui_->tileVerticalRadio->setChecked(true); break;
    case AutoTileChoice::Off: ui_->tileOffRadio->setChecked(true); break;
    // With None, the radios keep whatever state the form itself gave them.
    case AutoTileChoice::None: break;
  }
  ui_->maxViewsEdit->setText(QString::fromStdString(f.maxViews));
  ui_->recycleOldestCheck->setChecked(f.recycle);
  ui_->drivePromptCheck->setChecked(f.drivePrompt);
  ui_->hexEditCheck->setChecked(f.hexEdit);
  ui_->skipStartupCheck->setChecked(f.skipStartUpScreen);
  ui_->expandTabsCheck->setChecked(f.expandTabs);
  ui_->tabLengthEdit->setText(QString::fromStdString(f.tabLength));
  ui_->temporaryDirEdit->setText(QString::fromStdString(f.temporaryDir));
}

PreferencesFields PreferencesDialog::Fields() const {
  PreferencesFields f;
  f.lineLength = ui_->lineLengthEdit->text().toStdString();
  // Anything other than the print-manager choice counts as direct printing.
  f.printDirect = !ui_->printManagerRadio->isChecked();
  const auto boxes = ColorBoxes(*ui_);
  for (std::size_t i = 0; i < boxes.size(); ++i) f.colors[i] = boxes[i]->currentText().toStdString();
  f.maxViews = ui_->maxViewsEdit->text().toStdString();
  f.recycle = ui_->recycleOldestCheck->isChecked();
  // If several radios were checked, the last test that matches wins; if none is, autoTile keeps
  // the record's default.
  if (ui_->tileHorizontalRadio->isChecked()) f.autoTile = AutoTileChoice::Horizontal;
  if (ui_->tileVerticalRadio->isChecked()) f.autoTile = AutoTileChoice::Vertical;
  if (ui_->tileOffRadio->isChecked()) f.autoTile = AutoTileChoice::Off;
  f.skipStartUpScreen = ui_->skipStartupCheck->isChecked();
  f.drivePrompt = ui_->drivePromptCheck->isChecked();
  f.hexEdit = ui_->hexEditCheck->isChecked();
  f.expandTabs = ui_->expandTabsCheck->isChecked();
  f.tabLength = ui_->tabLengthEdit->text().toStdString();
  f.temporaryDir = ui_->temporaryDirEdit->text().toStdString();
  return f;
}

void PreferencesDialog::Ok() {
  const PreferencesOutcome outcome = ApplyPreferences(Fields(), settings_, store_);
  // The refresh is kept even from a refused attempt. This means that closing with Cancel
  // afterwards still refreshes the viewers.
  refresh_ = std::max(refresh_, outcome.refresh);
  if (!outcome.Accepted()) {
    platform::ErrorBox(outcome.error);
    // The dialog stays open so the user can correct the named field.
    if (QWidget* field = FieldWidget(*ui_, outcome.field)) field->setFocus();
    return;
  }
  accept();
}

void RunPreferencesCommand(FrameWindow& frame) {
  PreferencesDialog dialog(frame.CurrentSettings(), frame.Store(), &frame);
  dialog.exec();
  // This runs however the dialog was closed, because earlier Ok attempts may already have changed
  // the settings.
  switch (dialog.Refresh()) {
    case ViewerRefresh::None: break;
    case ViewerRefresh::Repaint:
      // The colours are read at every paint: drawing again is enough.
      for (QMdiSubWindow* window : frame.OpenWindows()) {
        // Only sub-windows holding a ViewWindow are repainted; other windows are skipped.
        if (auto* viewer = qobject_cast<ViewWindow*>(window->widget())) {
          viewer->List().viewport()->update();
        }
      }
      break;
    case ViewerRefresh::Rebuild: frame.ForEachViewer([](ViewWindow& viewer) { viewer.Rebuild(); }); break;
  }
}

}  // namespace lorvane
