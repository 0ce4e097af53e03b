#pragma once

#include "frame/preferences.h"

#include <QDialog>

namespace Ui {
class PreferencesDialog;
}

namespace lorvane {

class FrameWindow;

// The dialog "PREFERENCES" (command 135): display, window and printing preferences. OK
// takes the fields in order, writing each as it goes; an invalid field is reported and
// the dialog stays open.
class PreferencesDialog : public QDialog {
  Q_OBJECT

 public:
  PreferencesDialog(Settings& settings, const SettingsStore& store, QWidget* parent = nullptr);
  ~PreferencesDialog() override;

  // What the viewers need after the dialog, from every OK pressed while it was open
  // (fields taken before an invalid one count, even when the dialog is then cancelled).
  [[nodiscard]] ViewerRefresh Refresh() const { return refresh_; }

 private:
  void Ok();
  [[nodiscard]] PreferencesFields Fields() const;
  void Show(const PreferencesFields& fields);

  Ui::PreferencesDialog* ui_;
  Settings& settings_;
  const SettingsStore& store_;
  ViewerRefresh refresh_ = ViewerRefresh::None;
};

// Command 135: runs the dialog over the frame's settings, then repaints or rebuilds the
// viewers as the fields taken ask.
void RunPreferencesCommand(FrameWindow& frame);

}  // namespace lorvane
