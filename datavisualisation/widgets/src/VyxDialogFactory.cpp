/*
 * Creates dialogs by name: a table maps each identifier to a function that builds the matching
 * class, and createDialog looks the name up and calls that function. Each successful call yields a
 * new dialog without a parent, so the caller has to take care of its lifetime. A further dialog
 * needs its header included and a row in the table.
 */
#include "vyx/dialogs/vyxDialogFactory.hpp"

#include <functional>
#include <map>

#include "vyx/dialogs/vyxBiasDialog.hpp"
#include "vyx/dialogs/vyxColourmapDialog.hpp"
#include "vyx/dialogs/vyxCutValuesDialog.hpp"
#include "vyx/dialogs/vyxDataStreamDialog.hpp"
#include "vyx/dialogs/vyxDialogIds.hpp"
#include "vyx/dialogs/vyxDistanceDialog.hpp"
#include "vyx/dialogs/vyxFITSHeaderDialog.hpp"
#include "vyx/dialogs/vyxFITSTableDialog.hpp"
#include "vyx/dialogs/vyxGraphicalElementsDialog.hpp"
#include "vyx/dialogs/vyxGraphicsControlDialog.hpp"
#include "vyx/dialogs/vyxHDUDialog.hpp"
#include "vyx/dialogs/vyxMagnificationDialog.hpp"
#include "vyx/dialogs/vyxPickObjectDialog.hpp"
#include "vyx/dialogs/vyxPVCMDialog.hpp"
#include "vyx/dialogs/vyxReferenceLineDialog.hpp"
#include "vyx/dialogs/vyxScaleRotateCutDialog.hpp"
#include "vyx/dialogs/vyxSlitDialog.hpp"
#include "vyx/dialogs/vyxStatisticDialog.hpp"
#include "vyx/dialogs/vyxTabularRegionDialog.hpp"

namespace {

// Gives the different constructors one signature so that they fit into one table. Dialog must
// convert to VyxDialog and be constructible without arguments.
template <typename Dialog>
VyxDialog* Make() {
  return new Dialog;
}

}  // namespace

VyxDialog* VyxDialogFactory::createDialog(QString name) {
  // Built on the first call and kept. The rows hold functions, so no dialog exists until its own
  // is called.
  static const std::map<QString, std::function<VyxDialog*()>> makers = {
      {VYX_DIALOG_COLOURMAP, Make<VyxColourmapDialog>},
      {VYX_DIALOG_PICKOBJECT, Make<VyxPickObjectDialog>},
      {VYX_DIALOG_MAGNIFICATION, Make<VyxMagnificationDialog>},
      {VYX_DIALOG_BIAS, Make<VyxBiasDialog>},
      {VYX_DIALOG_TABULARREGION, Make<VyxTabularRegionDialog>},
      {VYX_DIALOG_STATISTIC, Make<VyxStatisticDialog>},
      {VYX_DIALOG_HDU, Make<VyxHDUDialog>},
      {VYX_DIALOG_FITSHEADER, Make<VyxFITSHeaderDialog>},
      {VYX_DIALOG_FITSTABLE, Make<VyxFITSTableDialog>},
      {VYX_DIALOG_REFERENCELINE, Make<VyxReferenceLineDialog>},
      {VYX_DIALOG_DISTANCE, Make<VyxDistanceDialog>},
      {VYX_DIALOG_PVCM, Make<VyxPVCMDialog>},
      {VYX_DIALOG_GRAPHICALELEMENTS, Make<VyxGraphicalElementsDialog>},
      {VYX_DIALOG_GRAPHICSCONTROL, Make<VyxGraphicsControlDialog>},
      {VYX_DIALOG_SLIT, Make<VyxSlitDialog>},
      {VYX_DIALOG_CUTVALUES, Make<VyxCutValuesDialog>},
      {VYX_DIALOG_SCALEROTATECUT, Make<VyxScaleRotateCutDialog>},
      {VYX_DIALOG_DATASTREAM, Make<VyxDataStreamDialog>},
  };
  // The match is exact, upper and lower case included; an unknown name gives null, which the
  // caller has to check for.
  const auto maker = makers.find(name);
  return maker != makers.end() ? maker->second() : nullptr;
}
