// The image widget's dialogs and menu entries in one table: the entry's menu text, how it opens
// and the state a dialog is shown with.
#include <QDir>
#include <QFileDialog>
#include <QFileInfo>

#include <mutex>

#include "ElementAngles.h"
#include "ImageWidgetState.h"
#include "InteractionMode.h"
#include "ReaderBridge.h"
#include "Orientation.h"
#include "ScaleFactors.h"
#include "dialogs/DialogParts.h"
#include "vyx/ImageHandling.h"
#include "vyx/VyxLogger.h"
#include "vyx/dialogs/vyxDialogIds.hpp"
#include "vyx/imageIO.h"
#include "vyx/vyxOverlayRendering.hpp"
#include "vyx/widgets/vyxGraphicsView.hpp"
#include "vyx/widgets/vyxImageWidget.hpp"

namespace {

using State = QList<QPair<QString, QVariant>>;
using vyx_widgets::InteractionMode;

// The order of the calls is the order of the state list.
void add(State& state, const QString& key, const QVariant& value) { state.append(qMakePair(key, value)); }

QVariantList cutLevels(vyx::ImageHandling& image) {
  return QVariantList{image.get_CutLevelMin(), image.get_CutLevelMax()};
}

}  // namespace

// Finds the entry for a dialog or menu name, or returns null for an unknown one. The table is
// static, so the returned pointer stays valid and callers do not own it. An entry holds the name,
// the menu text, a function to run instead of showing a dialog, one that fills the dialog's state
// and, for some, one that makes an undo.
const VyxImageWidget::Private::DialogEntry* VyxImageWidget::Private::DialogEntryOf(const QString& name) {
  using Widget = VyxImageWidget;
  // Static, so that the table's lambdas can use it without capturing it.
  static const auto openFile = [](Widget& w, bool with_hdus) {
    // Starts in the folder of the last opened file, or in the home folder when there is none yet.
    const QString file = QFileDialog::getOpenFileName(&w, Widget::tr("Open FITS file"),
                                                      w.d->last_folder.isEmpty() ? QDir::homePath() : w.d->last_folder,
                                                      Widget::tr("FITS (*.fits *.fit *.fts);;All files (*)"));
    // An empty name means that the user cancelled; the remembered folder then stays.
    if (file.isEmpty()) return;
    w.d->last_folder = QFileInfo(file).absolutePath();
    // With an HDU dialog at hand the file is not loaded here: its HDUs are listed and the dialog
    // is shown. Without that dialog the file is loaded directly.
    if (with_hdus && w.d->dialogs.contains(VYX_DIALOG_HDU)) {
      w.answerHduList(file);
      w.showDialog(VYX_DIALOG_HDU);
      // Sent after showDialog because the dialog's entry in this table fills in current_file,
      // which is still the file shown before and not the one just chosen.
      emit w.SetChangedDialogParameter(VYX_DIALOG_PARAM_HDU_FILE, file);
      return;
    }
    w.AttachDataFile(file);
  };
  static const DialogEntry table[] = {
      {&VYX_DIALOG_FILEOPEN, "Open FITS file...", [](Widget& w) { openFile(w, false); }, nullptr},
      {&VYX_DIALOG_FILEOPENEXT, "Open FITS file with HDUs...", [](Widget& w) { openFile(w, true); }, nullptr},
      {&VYX_DIALOG_FILESAVE, "Save image as FITS...",
       [](Widget& w) {
         const QString file = QFileDialog::getSaveFileName(
             &w, Widget::tr("Save image as FITS"), w.d->last_folder.isEmpty() ? QDir::homePath() : w.d->last_folder,
             Widget::tr("FITS (*.fits)"));
         // Cancelling gives an empty name, and nothing is saved.
         if (!file.isEmpty()) w.saveImage(file);
       },
       nullptr},
      {&VYX_DIALOG_MARK_POSITIONS, "Mark positions",
       [](Widget& w) { w.requestDrawMode(VYX_DIALOG_MARK_POSITIONS, InteractionMode::Mark); }, nullptr},
      {&VYX_DIALOG_END_MARK_POSITIONS, "End marking positions",
       [](Widget& w) {
         // Confirms only in mark mode, so this entry cannot end a pick or another interaction that
         // happens to be active.
         if (w.d->interaction_mode == InteractionMode::Mark) w.confirmInteraction();
       },
       nullptr},
      {&VYX_DIALOG_COLOURMAP, "Colour map", nullptr,
       [](const Widget& w, State& state) {
         // The dialog takes Qt strings, so the std::string names are converted one by one.
         QStringList maps;
         for (const std::string& map : w.d->image_handling->get_ColorMaps()) maps.append(QString::fromStdString(map));
         add(state, VYX_DIALOG_PARAM_COLOURMAP_LIST, maps);
         add(state, VYX_DIALOG_PARAM_COLOURMAP_NAME,
             QString::fromStdString(w.d->image_handling->get_ActualColorMapName()));
         add(state, VYX_DIALOG_PARAM_SCALING_FUNCTION,
             QString::fromStdString(w.d->image_handling->get_ColorScalingTypeStr()));
       }},
      {&VYX_DIALOG_CUTVALUES, "Cut values", nullptr,
       [](const Widget& w, State& state) {
         // The levels travel as one list, low first and then high.
         add(state, VYX_DIALOG_PARAM_CURRENT_CUT_VALUES, cutLevels(*w.d->image_handling));
         add(state, VYX_DIALOG_PARAM_CURRENT_CUT_TYPE,
             QString::fromStdString(w.d->image_handling->get_CutLevelTypeStr()));
       }},
      {&VYX_DIALOG_PVCM, "Histogram and cuts", nullptr,
       [](const Widget& w, State& state) {
         add(state, VYX_DIALOG_PARAM_CURRENT_CUT_VALUES, cutLevels(*w.d->image_handling));
         add(state, VYX_DIALOG_PARAM_CURRENT_CUT_TYPE,
             QString::fromStdString(w.d->image_handling->get_CutLevelTypeStr()));
         add(state, VYX_DIALOG_PARAM_PVCM_HISTOGRAM_VALUES, w.histogramValues());
       }},
      {&VYX_DIALOG_SCALEROTATECUT, "Scale, rotate and cut", nullptr,
       [](const Widget& w, State& state) {
         // The list holds the labels to choose from; the current label is sent on its own because
         // a fitted scale need not be among them.
         add(state, VYX_DIALOG_PARAM_SCALE_LIST, QStringList(w.d->scale_factors->Labels()));
         add(state, VYX_DIALOG_PARAM_NEW_SCALE, w.d->current_scale_label);
         add(state, VYX_DIALOG_PARAM_AUTO_SCALE, w.d->auto_scale);
         add(state, VYX_DIALOG_PARAM_ROTATE_BY_ANGLE, 90 * w.d->orientation->Quarters());
         add(state, VYX_DIALOG_PARAM_FLIP_STATES_VERT_HORZ,
             QVariantList{w.d->orientation->Vertical(), w.d->orientation->Horizontal()});
         add(state, VYX_DIALOG_PARAM_CURRENT_CUT_VALUES, cutLevels(*w.d->image_handling));
       },
       [](Widget& w) -> Private::Undo {
         // The state is copied now, before the dialog can change anything, and the returned
         // function puts it back. It holds the widget by reference, so it must not be called after
         // the widget is gone.
         const vyx_widgets::DisplayState shown = w.displayState();
         return [&w, shown] { w.restoreDisplay(shown); };
       }},
      {&VYX_DIALOG_DATASTREAM, "Data stream", nullptr,
       [](const Widget& w, State& state) {
         add(state, VYX_DIALOG_PARAM_NAME_DATA_STREAM, w.d->current_stream);
         add(state, VYX_DIALOG_PARAM_STATUS_DATA_STREAM, int(w.d->connection_status));
       }},
      {&VYX_DIALOG_FITSHEADER, "FITS header", nullptr,
       [](const Widget& w, State& state) {
         // The file name is empty while a stream is attached, as attachEnded clears it; the header
         // lines come from the image handling in either case.
         add(state, VYX_DIALOG_PARAM_FITS_HEADER_FILE, w.d->current_file);
         QStringList lines;
         for (const std::string& line : w.d->image_handling->GetFITSHeader())
           lines.append(QString::fromStdString(line));
         add(state, VYX_DIALOG_PARAM_FITS_HEADER_DATA, lines);
       }},
      {&VYX_DIALOG_HDU, "HDUs", nullptr,
       [](const Widget& w, State& state) { add(state, VYX_DIALOG_PARAM_HDU_FILE, w.d->current_file); }},
      {&VYX_DIALOG_BIAS, "Bias", nullptr,
       [](const Widget& w, State& state) {
         add(state, VYX_DIALOG_PARAM_BIAS_CURRENT_SLOT_NAMES, w.biasSlotNames());
         add(state, VYX_DIALOG_PARAM_BIAS_CURRENT_SELECTED_SLOT, w.d->image_handling->GetAppliedBiasSlot());
         add(state, VYX_DIALOG_PARAM_BIAS_ENABLE_BIAS, w.d->image_handling->GetBiasEnabled());
         // This key carries the text of the last bias failure rather than a flag.
         add(state, VYX_DIALOG_PARAM_BIAS_APPLY_BIAS, QString::fromStdString(w.d->image_handling->get_BiasFailure()));
       }},
      {&VYX_DIALOG_GRAPHICALELEMENTS, "Graphical elements", nullptr,
       [](const Widget& w, State& state) {
         const VyxGraphicalElementProperties properties = w.get_overlay_properties();
         add(state, VYX_DIALOG_PARAM_LINE_THICKNESS, properties.line_width_px);
         add(state, VYX_DIALOG_PARAM_LINE_COLOR, properties.line_colour);
         add(state, VYX_DIALOG_PARAM_LINE_STYLE, int(properties.line_style));
         add(state, VYX_DIALOG_PARAM_FILL_COLOR, properties.fill_colour.color());
         // Whether shapes are filled follows from the brush style: NoBrush means no fill, though
         // the colour is sent all the same.
         add(state, VYX_DIALOG_PARAM_FILL_ENABLED, properties.fill_colour.style() != Qt::NoBrush);
         add(state, VYX_DIALOG_PARAM_FONT, properties.text_font);
         add(state, VYX_DIALOG_PARAM_TAG, properties.tag);
         // Elements store a clockwise rotation in [0, 360), while the dialog shows a
         // counterclockwise angle: a stored 270 appears as 90, and a stored 90 as -90.
         add(state, VYX_DIALOG_PARAM_ROTATION_ANGLE, vyx_widgets::ShownAngle(properties.rotation_deg));
         add(state, VYX_DIALOG_PARAM_SCALE_THRESHOLD, double(properties.scale_threshold));
         add(state, VYX_DIALOG_PARAM_DRAW_MODE, w.d->view->GetDraw()->get_DrawMode());
       }},
      {&VYX_DIALOG_GRAPHICSCONTROL, "Graphics control", nullptr,
       [](const Widget& w, State& state) { w.visibilityState(state); }},
      {&VYX_DIALOG_MAGNIFICATION, "Magnification", nullptr,
       [](const Widget& w, State& state) {
         add(state, VYX_DIALOG_PARAM_DLG_MAGNIFY_FACTOR, w.d->magnification);
         // Before the cursor has been over a picture there is no place to magnify, so the image is
         // left out of the state.
         if (!w.d->last_cursor.isNull()) {
           add(state, VYX_DIALOG_PARAM_DLG_MAGNIFIED_IMAGE,
               w.magnifiedAround(w.d->last_cursor, w.d->magnification, vyx_dialogs::kLargeMagnifierSide));
         }
       }},
      {&VYX_DIALOG_PICKOBJECT, "Pick object", nullptr,
       [](const Widget& w, State& state) {
         add(state, VYX_DIALOG_PARAM_PICK_RECTANGLESIZE, w.d->pick_size);
         // Whether picking is active is read from the interaction mode, so the dialog opens with
         // its switch matching the widget.
         add(state, VYX_DIALOG_PARAM_PICK_ACTIVATED, w.d->interaction_mode == InteractionMode::Pick);
         // No value while nothing was picked in the current pick mode.
         add(state, VYX_DIALOG_PARAM_PICK_RETURN_VALUES,
             w.d->pick_result.isEmpty() ? QVariant() : QVariant(w.d->pick_result));
       }},
      {&VYX_DIALOG_STATISTIC, "Statistics", nullptr,
       [](const Widget& w, State& state) {
         add(state, VYX_DIALOG_PARAM_STATISTIC_INITIAL_VALUES, w.statisticValues());
       }},
      {&VYX_DIALOG_DISTANCE, "Distance", nullptr,
       [](const Widget& w, State& state) { add(state, VYX_DIALOG_PARAM_DISTANCE_INITIAL_VALUES, w.distanceValues()); }},
      {&VYX_DIALOG_SLIT, "Slit", nullptr,
       [](const Widget& w, State& state) { add(state, VYX_DIALOG_PARAM_SLIT_INITIAL_VALUES, w.d->placed_slit); },
       [](Widget& w) -> Private::Undo {
         // Copies the slit as it was when the undo was made, since placed_slit may have changed by
         // the time the undo runs.
         const QVariantMap shown = w.d->placed_slit;
         return [&w, shown] {
           // An empty map means that there was no slit, so undoing takes the new one away instead
           // of placing an empty one.
           if (shown.isEmpty()) {
             w.removeSlit();
           } else {
             w.placeSlit(shown);
           }
         };
       }},
      {&VYX_DIALOG_FITSTABLE, "FITS table", nullptr,
       [](const Widget& w, State& state) { state.append(w.tableState()); }},
      {&VYX_DIALOG_TABULARREGION, "Tabular region", nullptr,
       [](const Widget& w, State& state) { add(state, VYX_DIALOG_PARAM_TABULAR_REGION_RESIZE, w.d->tabular_size); }},
      {&VYX_DIALOG_REFERENCELINE, "Reference line", nullptr, nullptr},
  };
  for (const DialogEntry& entry : table) {
    // Names are compared exactly, case included; the menu trims its entries before it asks.
    if (*entry.name == name) return &entry;
  }
  return nullptr;
}

// Returns whether the file was written. Both results are logged, the failure as an error.
bool VyxImageWidget::saveImage(const QString& file) {
  bool saved = false;
  {
    // The lock is held from fetching the image pointer until the file is written, so that code
    // taking the same gate cannot change the image in between. It is released before logging.
    std::lock_guard<std::mutex> lock(d->bridge->gate);
    // Without an image the save function is not called, and the result is "not saved".
    hux_image* image = d->image_handling->get_Image();
    saved =
        image != nullptr && SaveHuxImage(image, file.toLocal8Bit().constData(), d->image_handling->GetPropertyList());
  }
  // The file name is filled in last, so a "%1" within it is not taken for a placeholder.
  logText(saved ? vyx::VyxLogger::VYX_INFO : vyx::VyxLogger::VYX_ERROR,
          QString("VyxImageWidget: Image %1saved as '%2'").arg(saved ? "" : "not ").arg(file));
  return saved;
}
