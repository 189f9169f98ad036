// The factory: each dialog name gives a dialog of its own class that reports that name; the pick
// dialog's main layout is its real top layout.
#include <gtest/gtest.h>

#include <QLabel>
#include <QLayout>

#include <iterator>
#include <memory>

#include "vyx/dialogs/vyxDialogFactory.hpp"
#include "vyx/dialogs/vyxDialogIds.hpp"
#include "vyx/dialogs/vyxPickObjectDialog.hpp"

namespace {

// One row of the table: the dialog's name, held by pointer to the library's constant, and the
// class expected for it.
struct FactoryCase {
  const QString* name;
  const char* class_name;
};

TEST(DialogFactory, EachNameGivesItsOwnDialogClass) {
  const FactoryCase cases[] = {
      {&VYX_DIALOG_COLOURMAP, "VyxColourmapDialog"},
      {&VYX_DIALOG_PICKOBJECT, "VyxPickObjectDialog"},
      {&VYX_DIALOG_MAGNIFICATION, "VyxMagnificationDialog"},
      {&VYX_DIALOG_BIAS, "VyxBiasDialog"},
      {&VYX_DIALOG_TABULARREGION, "VyxTabularRegionDialog"},
      {&VYX_DIALOG_STATISTIC, "VyxStatisticDialog"},
      {&VYX_DIALOG_HDU, "VyxHDUDialog"},
      {&VYX_DIALOG_FITSHEADER, "VyxFITSHeaderDialog"},
      {&VYX_DIALOG_FITSTABLE, "VyxFITSTableDialog"},
      {&VYX_DIALOG_REFERENCELINE, "VyxReferenceLineDialog"},
      {&VYX_DIALOG_DISTANCE, "VyxDistanceDialog"},
      {&VYX_DIALOG_PVCM, "VyxPVCMDialog"},
      {&VYX_DIALOG_GRAPHICALELEMENTS, "VyxGraphicalElementsDialog"},
      {&VYX_DIALOG_GRAPHICSCONTROL, "VyxGraphicsControlDialog"},
      {&VYX_DIALOG_SLIT, "VyxSlitDialog"},
      {&VYX_DIALOG_CUTVALUES, "VyxCutValuesDialog"},
      {&VYX_DIALOG_SCALEROTATECUT, "VyxScaleRotateCutDialog"},
      {&VYX_DIALOG_DATASTREAM, "VyxDataStreamDialog"},
  };
  for (const FactoryCase& c : cases) {
    // The factory returns a raw pointer and the dialog has no parent, as checked below, so the
    // unique_ptr is its one owner and deletes it at the end of the pass.
    std::unique_ptr<VyxDialog> dialog(VyxDialogFactory::createDialog(*c.name));
    ASSERT_NE(dialog, nullptr) << c.name->toStdString();
    EXPECT_EQ(dialog->GetDialogName(), *c.name);
    EXPECT_STREQ(dialog->metaObject()->className(), c.class_name);
    EXPECT_EQ(dialog->parent(), nullptr);
    ASSERT_NE(dialog->GetMainLayout(), nullptr);
    // If the main layout were a nested one, widgets added through it would not land in the
    // dialog's top layout.
    EXPECT_EQ(dialog->GetMainLayout(), dialog->layout()) << c.class_name;
    EXPECT_FALSE(dialog->windowTitle().isEmpty()) << c.class_name;
  }
  // Holds the table at 18 rows, so a row dropped by accident doesn't go unnoticed.
  EXPECT_EQ(std::size(cases), 18u);
}

// A subclass extends the pick dialog through its main layout, as the test viewer does.
class ExtendedPickDialog : public VyxPickObjectDialog {
 public:
  // The layout is installed on the dialog, so addWidget makes the dialog the label's parent and
  // owner. No delete is needed.
  void ExtendDialog() {
    setWindowTitle("My Pick Object Dialog");
    GetMainLayout()->addWidget(new QLabel("Label to demonstrate extension of dialog!"));
  }
};

TEST(DialogFactory, PickDialogExtendsThroughItsMainLayout) {
  ExtendedPickDialog dialog;
  // The count before the call is also the index of the item appended by it: with n items at first,
  // the new one is at itemAt(n).
  const int before = dialog.GetMainLayout()->count();
  dialog.ExtendDialog();
  ASSERT_EQ(dialog.GetMainLayout()->count(), before + 1);
  QLayoutItem* last = dialog.GetMainLayout()->itemAt(before);
  auto* label = qobject_cast<QLabel*>(last->widget());
  ASSERT_NE(label, nullptr);
  EXPECT_EQ(label->parent(), &dialog);
  EXPECT_EQ(label->text(), "Label to demonstrate extension of dialog!");
  // The subclass has no Q_OBJECT, so it reports the meta object of its base and keeps that class
  // name. Code that looks dialogs up by class name still finds the extended one.
  EXPECT_STREQ(dialog.metaObject()->className(), "VyxPickObjectDialog");
  EXPECT_EQ(dialog.GetDialogName(), VYX_DIALOG_PICKOBJECT);
}

}  // namespace
