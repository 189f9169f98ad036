// The factory: each dialog name gives a dialog of its own class that reports that name; the pick
// dialog's main layout is its real top layout.
#include <gtest/gtest.h>

#include <QLabel>
#include <QLayout>

#include <memory>

#include "vyx/dialogs/vyxDialogFactory.hpp"
#include "vyx/dialogs/vyxDialogIds.hpp"

namespace {

struct FactoryCase {
  const QString* name;
  const char* class_name;
};

TEST(DialogFactory, EachNameGivesItsOwnDialogClass) {
  const FactoryCase cases[] = {
      {&VYX_DIALOG_COLOURMAP, "VyxColourmapDialog"},
      {&VYX_DIALOG_STATISTIC, "VyxStatisticDialog"},
      {&VYX_DIALOG_FITSHEADER, "VyxFITSHeaderDialog"},
      {&VYX_DIALOG_PVCM, "VyxPVCMDialog"},
      {&VYX_DIALOG_CUTVALUES, "VyxCutValuesDialog"},
      {&VYX_DIALOG_DATASTREAM, "VyxDataStreamDialog"},
      {&VYX_DIALOG_SCALEROTATECUT, "VyxScaleRotateCutDialog"},
  };
  for (const FactoryCase& c : cases) {
    std::unique_ptr<VyxDialog> dialog(VyxDialogFactory::createDialog(*c.name));
    ASSERT_NE(dialog, nullptr) << c.name->toStdString();
    EXPECT_EQ(dialog->GetDialogName(), *c.name);
    EXPECT_STREQ(dialog->metaObject()->className(), c.class_name);
    EXPECT_EQ(dialog->parent(), nullptr);
    ASSERT_NE(dialog->GetMainLayout(), nullptr);
    EXPECT_EQ(dialog->GetMainLayout(), dialog->layout()) << c.class_name;
    EXPECT_FALSE(dialog->windowTitle().isEmpty()) << c.class_name;
  }
}

}  // namespace
