#pragma once

#include "viewer/types.h"

#include <QDialog>

#include <memory>
#include <string>

namespace Ui {
class HEXEDIT;
}  // namespace Ui

namespace lorvane {

// Dialog "HEXEDIT": edits the 16 bytes of one hex line, as pairs or as characters, each
// edit following the other as the user types.
class HexEditDialog : public QDialog {
  Q_OBJECT

 public:
  HexEditDialog(QWidget* parent, const std::string& line);
  ~HexEditDialog() override;

  // OK was pressed and the texts were valid.
  [[nodiscard]] bool Accepted() const { return accepted_; }
  // The line with the edited fields, when OK changed it.
  [[nodiscard]] bool Changed() const { return !editedLine_.empty(); }
  [[nodiscard]] const std::string& EditedLine() const { return editedLine_; }

 private:
  void HexTyped();
  void CharsTyped();
  void Restore();
  void Ok();

  std::unique_ptr<Ui::HEXEDIT> ui_;
  std::string line_;
  std::string startHex_;
  std::string startChars_;
  std::string editedLine_;
  bool accepted_ = false;
};

class ViewWindow;

// The double-click action on a hex line: edits line `line` of the viewer; an edit that
// changed the line goes into the viewer's line overlay and marks the viewer modified.
// Returns true when the line changed.
bool EditHexLine(ViewWindow& viewer, LineNumber line);

}  // namespace lorvane
