#pragma once

#include "frame_fixture.h"

#include <QApplication>
#include <QPointer>
#include <QTimer>

#include <functional>
#include <memory>
#include <string>

class QAbstractButton;
class QComboBox;
class QLineEdit;

namespace lorvane::testing {

// The frame fixture with a way to drive the modal dialogs a command runs.
class DialogTest : public FrameTest {
 protected:
  // Runs `action` on the next modal widget of type W once it shows (a new one, not the
  // one that was modal when this was called). Returns a flag that tells whether it ran.
  template <typename W>
  std::shared_ptr<bool> WhenModal(std::function<void(W&)> action) {
    return testing_support::WhenModal<W>(std::move(action));
  }

  // Controls of a dialog by their object names.
  static QLineEdit& Edit(QWidget& dialog, const char* name);
  static QComboBox& Combo(QWidget& dialog, const char* name);
  static QAbstractButton& Button(QWidget& dialog, const char* name);

  [[nodiscard]] std::vector<std::string> BoxTexts() const;
};

}  // namespace lorvane::testing
