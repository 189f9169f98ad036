#ifndef VYX_WIDGETS_TESTS_DIALOG_TEST_PARTS_H
#define VYX_WIDGETS_TESTS_DIALOG_TEST_PARTS_H

// Reaching a dialog's controls the way a person does (by their texts and order), recording what
// the dialog sends and reading the numbers of a remote reply.

#include <gtest/gtest.h>

#include <QAbstractButton>
#include <QList>
#include <QSignalSpy>
#include <QString>
#include <QStringList>
#include <QVariant>

#include <memory>
#include <sstream>
#include <string>
#include <utility>
#include <vector>

#include "vyx/dialogs/vyxDialog.hpp"
#include "vyx/dialogs/vyxDialogFactory.hpp"
#include "vyx/dialogs/vyxDialogIds.hpp"

namespace vyx {
namespace test {

// The button with exactly this text, or null.
inline QAbstractButton* ButtonNamed(QWidget* dialog, const QString& text) {
  for (QAbstractButton* button : dialog->findChildren<QAbstractButton*>()) {
    if (button->text() == text) return button;
  }
  return nullptr;
}

// The index-th child of a type, in creation order, or null.
template <typename Child>
Child* NthChild(QWidget* dialog, int index) {
  const QList<Child*> children = dialog->findChildren<Child*>();
  return index < children.size() ? children.at(index) : nullptr;
}

inline void Click(QWidget* dialog, const QString& text) {
  QAbstractButton* button = ButtonNamed(dialog, text);
  ASSERT_NE(button, nullptr) << "no button " << text.toStdString();
  button->click();
}

// The numbers of a reply "OK: a b c ..."; none for another reply.
inline std::vector<double> ReplyNumbers(const std::string& reply) {
  std::vector<double> numbers;
  if (reply.rfind("OK: ", 0) != 0) return numbers;
  std::istringstream words(reply.substr(4));
  double number = 0.0;
  while (words >> number) numbers.push_back(number);
  return numbers;
}

// The names of the eighteen dialogs.
inline QStringList AllDialogNames() {
  return {VYX_DIALOG_COLOURMAP,         VYX_DIALOG_PICKOBJECT,      VYX_DIALOG_MAGNIFICATION, VYX_DIALOG_BIAS,
          VYX_DIALOG_TABULARREGION,     VYX_DIALOG_STATISTIC,       VYX_DIALOG_HDU,           VYX_DIALOG_FITSHEADER,
          VYX_DIALOG_FITSTABLE,         VYX_DIALOG_REFERENCELINE,   VYX_DIALOG_DISTANCE,      VYX_DIALOG_PVCM,
          VYX_DIALOG_GRAPHICALELEMENTS, VYX_DIALOG_GRAPHICSCONTROL, VYX_DIALOG_SLIT,          VYX_DIALOG_CUTVALUES,
          VYX_DIALOG_SCALEROTATECUT,    VYX_DIALOG_DATASTREAM};
}

// A dialog made by the factory with a recorder of what it sends.
struct RecordedDialog {
  explicit RecordedDialog(const QString& name)
      : dialog(VyxDialogFactory::createDialog(name)), sent(dialog.get(), &VyxDialog::ParameterChanged) {}

  // (key, value) of every emission, in order; each names the dialog.
  std::vector<std::pair<QString, QVariant>> Sent() const {
    std::vector<std::pair<QString, QVariant>> result;
    for (const QList<QVariant>& emission : sent) {
      EXPECT_EQ(emission.at(0).toString(), dialog->GetDialogName());
      result.emplace_back(emission.at(1).toString(), emission.at(2).value<QVariant>());
    }
    return result;
  }

  std::unique_ptr<VyxDialog> dialog;
  QSignalSpy sent;
};

}  // namespace test
}  // namespace vyx

#endif
