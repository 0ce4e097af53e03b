#pragma once

#include "viewer/types.h"

#include <QDialog>

#include <memory>
#include <optional>
#include <string>

namespace Ui {
class FILESAVE;
class INPUTBOX;
}  // namespace Ui

namespace lorvane {

class SettingsStore;

// What the save dialog hands back.
struct SaveRequest {
  std::string fileName;
  std::string heading;
  LineNumber first;
  LineNumber last;
  bool accepted = false;
};

// Dialog "FILESAVE": the target, an optional heading and the range of lines to save.
// Every check runs when Save is pressed; after an error the dialog stays open.
class FileSaveDialog : public QDialog {
  Q_OBJECT

 public:
  // `lineCount` is how many lines the viewer has: a range that starts past it is refused.
  FileSaveDialog(QWidget* parent, const SettingsStore& store, LineNumber first, LineNumber last,
                 LineCount lineCount);
  ~FileSaveDialog() override;

  [[nodiscard]] const SaveRequest& Request() const { return request_; }

 private:
  void Browse();
  void Save();

  std::unique_ptr<Ui::FILESAVE> ui_;
  const SettingsStore& store_;
  LineCount lineCount_;
  SaveRequest request_;
};

// Dialog "INPUTBOX": a prompt, an answer and a hint.
class InputBoxDialog : public QDialog {
  Q_OBJECT

 public:
  InputBoxDialog(QWidget* parent, const std::string& prompt, const std::string& hint);
  ~InputBoxDialog() override;

  // The answer, empty when the dialog was cancelled.
  [[nodiscard]] std::string Run();

 private:
  std::unique_ptr<Ui::INPUTBOX> ui_;
};

// The line a number typed by the user names: leading blanks, then a whole decimal number
// of at least 1 (the first line's). Nothing for anything else.
[[nodiscard]] std::optional<LineNumber> ParseLineNumber(const std::string& text);

}  // namespace lorvane
