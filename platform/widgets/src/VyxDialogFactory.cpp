/*
 * Creates dialogs by identifier through a table that maps each identifier to a maker function. An
 * identifier that is not in the table gives a null pointer, so a caller has to check the result.
 */
#include "vyx/dialogs/vyxDialogFactory.hpp"

#include <functional>
#include <map>

#include "vyx/dialogs/vyxColourmapDialog.hpp"
#include "vyx/dialogs/vyxCutValuesDialog.hpp"
#include "vyx/dialogs/vyxDataStreamDialog.hpp"
#include "vyx/dialogs/vyxDialogIds.hpp"
#include "vyx/dialogs/vyxFITSHeaderDialog.hpp"
#include "vyx/dialogs/vyxPVCMDialog.hpp"
#include "vyx/dialogs/vyxScaleRotateCutDialog.hpp"
#include "vyx/dialogs/vyxStatisticDialog.hpp"

namespace {

template <typename Dialog>
VyxDialog* Make() {
  // A new dialog per call; the factory keeps no pointer to it, so its lifetime is the caller's
  // concern.
  return new Dialog;
}

}  // namespace

VyxDialog* VyxDialogFactory::createDialog(QString name) {
  // Built once, on the first call.
  static const std::map<QString, std::function<VyxDialog*()>> makers = {
      {VYX_DIALOG_COLOURMAP, Make<VyxColourmapDialog>},           {VYX_DIALOG_STATISTIC, Make<VyxStatisticDialog>},
      {VYX_DIALOG_FITSHEADER, Make<VyxFITSHeaderDialog>},         {VYX_DIALOG_PVCM, Make<VyxPVCMDialog>},
      {VYX_DIALOG_CUTVALUES, Make<VyxCutValuesDialog>},           {VYX_DIALOG_DATASTREAM, Make<VyxDataStreamDialog>},
      {VYX_DIALOG_SCALEROTATECUT, Make<VyxScaleRotateCutDialog>},
  };
  const auto maker = makers.find(name);
  return maker != makers.end() ? maker->second() : nullptr;
}
