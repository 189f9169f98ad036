// The image widget's dialogs: adoption, the parameter protocol and closing.
#include <QPointer>

#include "vyx/dialogs/vyxDialog.hpp"
#include "vyx/dialogs/vyxDialogIds.hpp"
#include "vyx/VyxLogger.h"
#include "vyx/widgets/vyxGraphicsView.hpp"
#include "vyx/widgets/vyxImageWidget.hpp"

// May be called again with a map that overlaps the earlier one: null entries are skipped, and so
// is a dialog already stored under its key.
void VyxImageWidget::InitializeDialogMap(const QMap<QString, VyxDialog*> in_dialogs) {
  for (auto entry = in_dialogs.cbegin(); entry != in_dialogs.cend(); ++entry) {
    VyxDialog* dialog = entry.value();
    if (dialog == nullptr) continue;
    // Connecting the same pair twice would deliver each parameter change twice.
    if (dialogs.value(entry.key()) == dialog) continue;
    // The widget becomes the dialog's Qt parent and so deletes it in the end. The Qt::Dialog flag
    // keeps it a window of its own; without it the dialog would be embedded in the widget.
    dialog->setParent(this, Qt::Dialog);
    connect(dialog, SIGNAL(ParameterChanged(QString, QString, QVariant)), this,
            SLOT(DialogParameterChanged(QString, QString, QVariant)));
    connect(this, SIGNAL(SetChangedDialogParameter(QString, QVariant)), dialog,
            SLOT(SetChangedParameter(QString, QVariant)));
    dialogs.insert(entry.key(), dialog);
  }
}

void VyxImageWidget::CloseAllDialogs() {
  // The dialogs are only hidden and stay in the map, so showModeDialog() can bring them back.
  for (VyxDialog* dialog : dialogs) dialog->hide();
}

void VyxImageWidget::DialogParameterChanged(QString dialog_name, QString key, QVariant) {
  logText(vyx::VyxLogger::VYX_DEBUG, "VyxImageWidget: Dialog " + dialog_name + " sent " + key);
}

VyxGraphicalElementProperties VyxImageWidget::get_overlay_properties() const {
  return view->GetDraw()->get_Properties();
}
