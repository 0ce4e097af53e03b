/*
 * Looks up a dialog's child controls by object name for tests, failing the test and stopping the
 * run when one is missing, and gathers the texts of the recorded message boxes in the order they
 * were shown.
 */
#include "dialogs_fixture.h"

#include <QAbstractButton>
#include <QComboBox>
#include <QLineEdit>

namespace lorvane::testing {
namespace {

template <typename W>
W& Control(QWidget& dialog, const char* name) {
  auto* control = dialog.findChild<W*>(QLatin1String(name));
  // A reference cannot be null, so a missing control records the failure and aborts instead of
  // returning.
  if (control == nullptr) {
    ADD_FAILURE() << "no control " << name << " in " << dialog.objectName().toStdString();
    std::abort();
  }
  return *control;
}

}  // namespace

QLineEdit& DialogTest::Edit(QWidget& dialog, const char* name) {
  return Control<QLineEdit>(dialog, name);
}
QComboBox& DialogTest::Combo(QWidget& dialog, const char* name) {
  return Control<QComboBox>(dialog, name);
}
QAbstractButton& DialogTest::Button(QWidget& dialog, const char* name) {
  return Control<QAbstractButton>(dialog, name);
}

std::vector<std::string> DialogTest::BoxTexts() const {
  std::vector<std::string> texts;
  for (const auto& box : boxes_) texts.push_back(box.text);
  return texts;
}

}  // namespace lorvane::testing
