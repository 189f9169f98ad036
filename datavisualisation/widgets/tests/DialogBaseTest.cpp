// The dialog base: main layout, default buttons and how Confirm, Cancel, Esc and Quit end a dialog.
#include <gtest/gtest.h>

#include <QPushButton>
#include <QSignalSpy>
#include <QTest>
#include <QVBoxLayout>

#include "vyx/dialogs/vyxDialog.hpp"
#include "vyx/dialogs/vyxDialogIds.hpp"

namespace {

// A dialog that sends its return key on Confirm and its cancelled key on Cancel.
class ProbeDialog : public VyxDialog {
 public:
  // CreateDialog is virtual, and the base constructor can't reach this class's version of it. The
  // concrete dialog therefore calls it once its own constructor runs.
  ProbeDialog() { CreateDialog(); }
  QString GetDialogName() override { return VYX_DIALOG_STATISTIC; }
  // The base runs first, then the three default buttons go into the main layout. The cast holds
  // only while that layout is a box layout.
  void CreateDialog() override {
    VyxDialog::CreateDialog();
    AddDefaultButtonsToLayout(static_cast<QBoxLayout*>(GetMainLayout()), true, true, true);
  }
  // Sends the value first and leaves the ending of the dialog to the base, so a receiver is told
  // before the dialog hides.
  void ConfirmPressed() override {
    emit ParameterChanged(GetDialogName(), VYX_DIALOG_PARAM_STATISTIC_RETURN_VALUES, 1.0);
    VyxDialog::ConfirmPressed();
  }
  // The Cancel button and the Esc key both end up here, so either one sends the closed key.
  void CancelPressed() override {
    emit ParameterChanged(GetDialogName(), VYX_DIALOG_PARAM_STATISTIC_CLOSED, true);
    VyxDialog::CancelPressed();
  }
  // Finds a button by its exact text and returns null if there is none, which the caller checks
  // before clicking.
  QPushButton* button(const QString& text) {
    for (QPushButton* b : findChildren<QPushButton*>()) {
      if (b->text() == text) return b;
    }
    return nullptr;
  }
};

TEST(DialogBase, InitialParametersArriveAsChangedOnesUnlessTheDialogTakesThemItself) {
  // The base hands an initial parameter on to SetChangedParameter, so a dialog needs only one
  // handler for both. Overriding SetInitialParameter cuts that path, and the second dialog records
  // nothing.
  struct Recording : VyxDialog {
    QStringList changed;
    void SetChangedParameter(QString key, QVariant) override { changed.append(key); }
  };
  Recording dialog;
  dialog.SetInitialParameter(VYX_DIALOG_PARAM_TAG, QString("a"));
  EXPECT_EQ(dialog.changed, QStringList{VYX_DIALOG_PARAM_TAG});

  struct OwnInitial : Recording {
    void SetInitialParameter(QString, QVariant) override {}
  };
  OwnInitial own;
  own.SetInitialParameter(VYX_DIALOG_PARAM_TAG, QString("a"));
  EXPECT_TRUE(own.changed.isEmpty());
}

// A plain dialog already has its main layout, which is what lets a concrete one add its buttons
// from its own constructor.
TEST(DialogBase, MainLayoutExistsBeforeTheConcreteDialogBuilds) {
  VyxDialog plain;
  ASSERT_NE(plain.GetMainLayout(), nullptr);
  EXPECT_EQ(plain.layout(), plain.GetMainLayout());
  ProbeDialog probe;
  EXPECT_EQ(probe.findChildren<QPushButton*>().size(), 3);
}

// One way of ending the dialog and what it should send. The key is null where nothing is sent and
// is then not read.
struct ButtonCase {
  const char* action;  // button text, or "Esc"
  int emissions;
  const QString* key;
};

TEST(DialogBase, EveryButtonHidesAndOnlyConfirmAndCancelSend) {
  const ButtonCase cases[] = {{"Confirm", 1, &VYX_DIALOG_PARAM_STATISTIC_RETURN_VALUES},
                              {"Cancel", 1, &VYX_DIALOG_PARAM_STATISTIC_CLOSED},
                              {"Esc", 1, &VYX_DIALOG_PARAM_STATISTIC_CLOSED},
                              {"Quit", 0, nullptr}};
  for (const ButtonCase& c : cases) {
    // A new dialog for each case, since every action hides the one it was used on.
    ProbeDialog dialog;
    dialog.show();
    ASSERT_TRUE(QTest::qWaitForWindowExposed(&dialog));
    QSignalSpy spy(&dialog, &VyxDialog::ParameterChanged);
    if (QString(c.action) == "Esc") {
      // Esc has no button, so it goes to the dialog as a key press, after the dialog has been
      // exposed.
      QTest::keyClick(&dialog, Qt::Key_Escape);
    } else {
      ASSERT_NE(dialog.button(c.action), nullptr) << c.action;
      dialog.button(c.action)->click();
    }
    EXPECT_FALSE(dialog.isVisible()) << c.action;
    // Fatal, because the lines below read the first emission and need it to exist.
    ASSERT_EQ(spy.count(), c.emissions) << c.action;
    if (c.emissions == 1) {
      EXPECT_EQ(spy.at(0).at(0).toString(), VYX_DIALOG_STATISTIC);
      EXPECT_EQ(spy.at(0).at(1).toString(), *c.key) << c.action;
    }
  }
}

}  // namespace
