// The image widget's context menu: the entries of ListContextMenu, dialogs and file actions.
#include <QContextMenuEvent>
#include <QDir>
#include <QFileDialog>
#include <QFileInfo>
#include <QMenu>

#include "ImageWidgetState.h"
#include "ReaderBridge.h"
#include "vyx/ImageHandling.h"
#include "vyx/VyxLogger.h"
#include "vyx/dialogs/vyxDialog.hpp"
#include "vyx/dialogs/vyxDialogIds.hpp"
#include "vyx/imageIO.h"
#include "vyx/widgets/vyxImageWidget.hpp"

namespace {

QString menuText(const QString& name) {
  static const QMap<QString, QString> texts = {
      {VYX_DIALOG_FILEOPEN, "Open FITS file..."},
      {VYX_DIALOG_FILEOPENEXT, "Open FITS file with HDUs..."},
      {VYX_DIALOG_FILESAVE, "Save image as FITS..."},
      {VYX_DIALOG_COLOURMAP, "Colour map"},
      {VYX_DIALOG_PICKOBJECT, "Pick object"},
      {VYX_DIALOG_BIAS, "Bias"},
      {VYX_DIALOG_TABULARREGION, "Tabular region"},
      {VYX_DIALOG_STATISTIC, "Statistics"},
      {VYX_DIALOG_HDU, "HDUs"},
      {VYX_DIALOG_FITSHEADER, "FITS header"},
      {VYX_DIALOG_FITSTABLE, "FITS table"},
      {VYX_DIALOG_REFERENCELINE, "Reference line"},
      {VYX_DIALOG_DISTANCE, "Distance"},
      {VYX_DIALOG_PVCM, "Histogram and cuts"},
      {VYX_DIALOG_GRAPHICALELEMENTS, "Graphical elements"},
      {VYX_DIALOG_SLIT, "Slit"},
      {VYX_DIALOG_CUTVALUES, "Cut values"},
      {VYX_DIALOG_DATASTREAM, "Data stream"},
      {VYX_DIALOG_SCALEROTATECUT, "Scale, rotate and cut"},
      {VYX_DIALOG_GRAPHICSCONTROL, "Graphics control"},
      {VYX_DIALOG_MAGNIFICATION, "Magnification"},
      {VYX_DIALOG_MARK_POSITIONS, "Mark positions"},
      {VYX_DIALOG_END_MARK_POSITIONS, "End marking positions"},
  };
  return texts.value(name, name);
}

}  // namespace

void VyxImageWidget::contextMenuEvent(QContextMenuEvent* event) { ShowContextMenu(event->pos()); }

void VyxImageWidget::ShowContextMenu(const QPoint& position) {
  QStringList entries;
  for (const QString& entry : d->list_context_menu.split(',', Qt::SkipEmptyParts)) {
    if (!entry.trimmed().isEmpty()) entries.append(entry.trimmed());
  }
  if (entries.isEmpty()) return;
  auto* menu = new QMenu(this);
  menu->setObjectName("vyxContextMenu");
  menu->setAttribute(Qt::WA_DeleteOnClose);
  for (const QString& entry : entries) {
    if (entry == VYX_DIALOG_SEPARATOR) {
      menu->addSeparator();
      continue;
    }
    QAction* action = menu->addAction(menuText(entry));
    action->setData(entry);
    connect(action, &QAction::triggered, this, [this, entry] { runMenuEntry(entry); });
  }
  menu->popup(mapToGlobal(position));
}

void VyxImageWidget::runMenuEntry(const QString& name) {
  if (name == VYX_DIALOG_FILEOPEN || name == VYX_DIALOG_FILEOPENEXT) {
    const QString file = QFileDialog::getOpenFileName(this, tr("Open FITS file"),
                                                      d->last_folder.isEmpty() ? QDir::homePath() : d->last_folder,
                                                      tr("FITS (*.fits *.fit *.fts);;All files (*)"));
    if (file.isEmpty()) return;
    d->last_folder = QFileInfo(file).absolutePath();
    if (name == VYX_DIALOG_FILEOPENEXT && d->dialogs.contains(VYX_DIALOG_HDU)) {
      answerHduList(file);
      showDialog(VYX_DIALOG_HDU);
      emit SetChangedDialogParameter(VYX_DIALOG_PARAM_HDU_FILE, file);
      return;
    }
    AttachDataFile(file);
  } else if (name == VYX_DIALOG_FILESAVE) {
    const QString file =
        QFileDialog::getSaveFileName(this, tr("Save image as FITS"),
                                     d->last_folder.isEmpty() ? QDir::homePath() : d->last_folder, tr("FITS (*.fits)"));
    if (!file.isEmpty()) saveImage(file);
  } else if (name == VYX_DIALOG_MARK_POSITIONS) {
    setDrawMode(vyx_widgets::InteractionMode::Mark);
  } else if (name == VYX_DIALOG_END_MARK_POSITIONS) {
    if (d->interaction_mode == vyx_widgets::InteractionMode::Mark) confirmInteraction();
  } else {
    showDialog(name);
  }
}

bool VyxImageWidget::saveImage(const QString& file) {
  bool saved = false;
  {
    std::lock_guard<std::mutex> lock(d->bridge->gate);
    hux_image* image = d->image_handling->get_Image();
    saved =
        image != nullptr && SaveHuxImage(image, file.toLocal8Bit().constData(), d->image_handling->GetPropertyList());
  }
  logText(saved ? vyx::VyxLogger::VYX_INFO : vyx::VyxLogger::VYX_ERROR,
          QString("VyxImageWidget: Image %1saved as '%2'").arg(saved ? "" : "not ").arg(file));
  return saved;
}
