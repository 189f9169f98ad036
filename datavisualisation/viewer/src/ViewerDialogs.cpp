/*
 * Lists the dialogs the viewer offers and creates one of each through the factory, keyed by the
 * same name that the factory was given.
 */
#include "vyx/ViewerDialogs.h"

#include "vyx/dialogs/vyxDialogFactory.hpp"
#include "vyx/dialogs/vyxDialogIds.hpp"

namespace vyx {

QStringList ViewerDialogNames() {
  return {VYX_DIALOG_COLOURMAP,         VYX_DIALOG_PICKOBJECT,      VYX_DIALOG_MAGNIFICATION, VYX_DIALOG_BIAS,
          VYX_DIALOG_TABULARREGION,     VYX_DIALOG_STATISTIC,       VYX_DIALOG_HDU,           VYX_DIALOG_FITSHEADER,
          VYX_DIALOG_FITSTABLE,         VYX_DIALOG_REFERENCELINE,   VYX_DIALOG_DISTANCE,      VYX_DIALOG_PVCM,
          VYX_DIALOG_GRAPHICALELEMENTS, VYX_DIALOG_GRAPHICSCONTROL, VYX_DIALOG_SLIT,          VYX_DIALOG_CUTVALUES,
          VYX_DIALOG_SCALEROTATECUT,    VYX_DIALOG_DATASTREAM};
}

QMap<QString, VyxDialog*> CreateViewerDialogs() {
  QMap<QString, VyxDialog*> dialogs;
  // Names must be unique: a repeated one would replace the earlier dialog's entry and leave that
  // dialog unreachable through the map.
  for (const QString& name : ViewerDialogNames()) dialogs.insert(name, VyxDialogFactory::createDialog(name));
  return dialogs;
}

}  // namespace vyx
