// The image widget's dialogs: adoption, showing with the current state, the parameter protocol and
// closing.
//
// Payloads the widget reads (R) from ParameterChanged and sends (S) with SetChangedDialogParameter;
// "list" is a QVariantList of doubles unless noted:
//   COLOURMAP_NAME (R/S QString), SCALING_FUNCTION (R/S QString "LINEAR", "LOGARITHMIC",
//     "SQUARE ROOT"), COLOURMAP_LIST (S QStringList)
//   CURRENT_CUT_VALUES (R/S list low, high), CURRENT_CUT_TYPE (R/S QString "AUTO", "MINMAX",
//     "USERDEFINED")
//   ROTATE_BY_ANGLE (R int ±90 / S int 0..270), FLIP_HORIZONTAL, FLIP_VERTICAL (R/S bool),
//   FLIP_STATES_VERT_HORZ (S list vertical, horizontal), INCREMENT_SCALE, DECREMENT_SCALE,
//   DEFAULT_SCALE (R any), NEW_SCALE (R/S QString), AUTO_SCALE (R/S bool), SCALE_LIST (R QString /
//   S QStringList)
//   ATTACH_DATA_STREAM, DETACH_DATA_STREAM (R QString), NAME_DATA_STREAM (S QString),
//     STATUS_DATA_STREAM (S int ConnectionStatus)
//   LINE_THICKNESS (R/S int), LINE_COLOR, FILL_COLOR (R/S QColor), FILL_ENABLED (R/S bool),
//   FONT (R/S QFont), TAG (R/S QString), LINE_STYLE (R/S int Qt::PenStyle), ROTATION_ANGLE,
//   SCALE_THRESHOLD (R/S double), DRAW_MODE (R/S QString view draw mode; R also QVariantMap {mode,
//   text}: the text of the texts drawn next), DELETE_ELEMENT (R any)
//   ENABLE_ALL_ELEMENTS, SHOW_LINES, SHOW_RECTANGLES, SHOW_CROSSES, SHOW_TEXT, SHOW_ELLIPSES
//     (R/S bool: shown, S while no element of the kind is hidden), SHOW_TAG (R QString),
//     GRAPHICSCONTROL_IDLIST (R QString comma-separated ids to show, none: hide all / S
//     QVariantMap {ids, shown}: QStringLists of every id and of those shown)
//   BIAS_STORE_CURRENT_IMAGE (R QString slot name), BIAS_LOAD_FROM_DISC (R QString file),
//   BIAS_APPLY_BIAS, BIAS_CLEAR_SELECTED, BIAS_DISPLAY_SELECTED (R int slot), BIAS_ENABLE_BIAS
//   (R/S bool), BIAS_CLEAR_ALL (R any), BIAS_STORE_RETURN_VALUES (S int slot, -1 on failure),
//   BIAS_CURRENT_SLOT_NAMES (S QStringList), BIAS_CURRENT_SELECTED_SLOT (S int: the slot subtracted
//   from the image shown, -1 none), BIAS_APPLY_BIAS (S QString: why the slot asked for was refused
//   or is not subtracted, empty when none is)
//   HDU_FILE (R/S QString), HDU_SINGLE_IMAGE (R int HDU), HDU_ALL_AS_ONE (R any),
//     HDU_TABLE_SIZE (S int), HDU_TABLE_DATA (S QStringList, one text per HDU)
//   FITS_HEADER_FILE (S QString), FITS_HEADER_DATA (S QStringList)
//   DLG_MAGNIFY_FACTOR (R/S int 2, 4, 8), DLG_MAGNIFIED_IMAGE (S QImage filling the large
//     magnifier's frame)
//   PVCM_CUT_VALUES (R list low, high / S the cuts a percentage gave: applied, or refused when they
//     span no range), PVCM_AUTO_SET (R double
//     percentage), PVCM_HISTOGRAM_VALUES (R list low, high: the histogram's own range / S
//     HistogramPayload map over it), PVCM_RESET (R any: the histogram over the whole range again;
//     the cut levels stay)
//   FITS_TABLE_DATA (S TablePayload map of the loaded table HDU), FITS_TABLE_CLEAR (S without one)
//   STATISTIC_DRAW_MODE, SLIT_DRAW_MODE, DISTANCE_DRAW_MODE, REF_LINE_DRAW_MODE (R bool) start or
//     end the drawing mode; PICK_MODE (R int PickMode); PICK_ACTIVATED (R/S bool pick mode on);
//     PICK_RECTANGLESIZE (R/S int); PICK_MAGNIFY_FACTOR (R int 2, 4, 8); PICK_NUMBER_SAMPLES (R
//     int picks averaged); TABULAR_REGION_RESIZE (R/S int n)
//   STATISTIC_DEFAULT_RECT (R list llx lly urx ury typed in), STATISTIC_VALUES and
//     STATISTIC_INITIAL_VALUES (S StatisticsPayload map of the raw pixel values), SLIT_VALUES (R
//     typed / S placed map x y width height angle, image coordinates), SLIT_INITIAL_VALUES (S),
//     DISTANCE_VALUES and DISTANCE_INITIAL_VALUES (S DistancePayload map), REFLINE_RANGE_VALUES (S
//     list x1 y1 x2 y2), REFLINE_SPECTRUM_VALUES (S ProfilePayload list), PICK_RETURN_VALUES (S
//     PickPayload map averaged over the last picks, or CursorPickPayload map), PICK_MAGNIFIED_IMAGE
//     (S QImage), TABULAR_REGION_DATA (S TabularPayload map: n x n values top row first, NaN off
//     the image, statistics of the cells on it), TABULAR_REGION_ROWCOLDATA (S list x y n)
//   A dialog's Confirm (its return key, or the dialog accepted) completes a pending interactive
//   remote command that the dialog showed; its Cancel, Esc, Quit or closed key (or the dialog
//   rejected) cancels it. Another dialog neither answers the command nor changes its mode.
#include <QColor>
#include <QFont>
#include <QGraphicsScene>

#include <algorithm>
#include <cmath>
#include <vector>

#include "ElementAngles.h"
#include "ImageWidgetState.h"
#include "InteractionMode.h"
#include "Orientation.h"
#include "ScaleFactors.h"
#include "dialogs/DialogParts.h"
#include "dialogs/DialogPayloads.h"
#include "vyx/ImageHandling.h"
#include "vyx/VyxLogger.h"
#include "vyx/dialogs/vyxDialog.hpp"
#include "vyx/dialogs/vyxDialogIds.hpp"
#include "vyx/imageIO.h"
#include "vyx/vyxGraphicalElement.hpp"
#include "vyx/vyxOverlayRendering.hpp"
#include "vyx/widgets/vyxGraphicsView.hpp"
#include "vyx/widgets/vyxImageWidget.hpp"

using vyx_widgets::InteractionMode;

namespace {

QVariantList doubles(std::initializer_list<double> values) {
  QVariantList list;
  for (double value : values) list.append(value);
  return list;
}

// Rows of a binary table sent to the table dialog at most.
const int TABLE_ROWS = 100000;

// The dialog result a dialog's key stands for (its Confirm's result key, its Cancel's or closed
// key); -1 for any other key.
int answerOfKey(const QString& key) {
  static const std::pair<const QString*, int> answers[] = {
      {&VYX_DIALOG_PARAM_PICK_RETURN_VALUES, QDialog::Accepted},
      {&VYX_DIALOG_PARAM_STATISTIC_RETURN_VALUES, QDialog::Accepted},
      {&VYX_DIALOG_PARAM_SLIT_RETURN_VALUES, QDialog::Accepted},
      {&VYX_DIALOG_PARAM_DISTANCE_RETURN_VALUES, QDialog::Accepted},
      {&VYX_DIALOG_PARAM_PICK_CANCELLED, QDialog::Rejected},
      {&VYX_DIALOG_PARAM_PICK_CLOSED, QDialog::Rejected},
      {&VYX_DIALOG_PARAM_STATISTIC_CLOSED, QDialog::Rejected},
      {&VYX_DIALOG_PARAM_SLIT_CLOSED, QDialog::Rejected},
      {&VYX_DIALOG_PARAM_DISTANCE_CLOSED, QDialog::Rejected},
  };
  for (const auto& [answer_key, result] : answers) {
    if (*answer_key == key) return result;
  }
  return -1;
}

bool twoDoubles(const QVariant& value, double* first, double* second) {
  const QVariantList list = value.toList();
  if (list.size() != 2) return false;
  bool first_ok = false;
  bool second_ok = false;
  *first = list.at(0).toDouble(&first_ok);
  *second = list.at(1).toDouble(&second_ok);
  return first_ok && second_ok;
}

}  // namespace

void VyxImageWidget::InitializeDialogMap(const QMap<QString, VyxDialog*> in_dialogs) {
  for (auto entry = in_dialogs.cbegin(); entry != in_dialogs.cend(); ++entry) {
    VyxDialog* dialog = entry.value();
    if (dialog == nullptr || d->dialogs.value(entry.key()) == dialog) continue;
    dialog->setParent(this, Qt::Dialog);
    connect(dialog, &VyxDialog::ParameterChanged, this, &VyxImageWidget::DialogParameterChanged);
    connect(this, &VyxImageWidget::SetChangedDialogParameter, dialog, &VyxDialog::SetChangedParameter);
    const QString name = entry.key();
    connect(dialog, &QDialog::finished, this, [this, name](int result) { dialogEnded(name, result); });
    d->dialogs.insert(name, dialog);
  }
}

void VyxImageWidget::CloseAllDialogs() {
  // The pending command's dialog ends as its Cancel ends it; the others keep what was done in them.
  // Hidden, no dialog reports its end: none is left to go back to what it was shown with.
  if (d->pending_generation != 0) {
    const Private::Undo undo = d->cancel_undo.take(d->pending_dialog);
    if (undo) undo();
  }
  d->cancel_undo.clear();
  cancelPendingCommand("ERROR: cancelled");
  for (VyxDialog* dialog : d->dialogs) {
    if (dialog != nullptr) dialog->hide();
  }
}

void VyxImageWidget::showDialog(const QString& name) {
  VyxDialog* dialog = d->dialogs.value(name);
  if (dialog == nullptr) {
    logText(vyx::VyxLogger::VYX_WARN, "VyxImageWidget: No dialog " + name);
    return;
  }
  const Private::DialogEntry* entry = Private::DialogEntryOf(name);
  if (entry != nullptr && entry->undo != nullptr) d->cancel_undo.insert(name, entry->undo(*this));
  for (const auto& parameter : dialogState(name)) dialog->SetInitialParameter(parameter.first, parameter.second);
  dialog->show();
  dialog->raise();
}

QList<QPair<QString, QVariant>> VyxImageWidget::dialogState(const QString& name) const {
  Private::DialogState state;
  const Private::DialogEntry* entry = Private::DialogEntryOf(name);
  if (entry != nullptr && entry->state != nullptr) entry->state(*this, state);
  return state;
}

void VyxImageWidget::DialogParameterChanged(QString dialog_name, QString key, QVariant value) {
  logText(vyx::VyxLogger::VYX_DEBUG, "VyxImageWidget: Dialog " + dialog_name + " sent " + key);
  const int answer = answerOfKey(key);
  if (answer >= 0) {
    dialogEnded(dialog_name, answer);
    return;
  }
  if (handleDisplayParameter(key, value) || handleOverlayParameter(dialog_name, key, value) ||
      handleBiasParameter(key, value) || handleAnalysisParameter(dialog_name, key, value)) {
    return;
  }
  logText(vyx::VyxLogger::VYX_DEBUG, "VyxImageWidget: Parameter " + key + " not acted on");
}

bool VyxImageWidget::handleDisplayParameter(const QString& key, const QVariant& value) {
  double low = 0.0;
  double high = 0.0;
  if (key == VYX_DIALOG_PARAM_COLOURMAP_NAME) {
    set_DefaultColourmap(value.toString());
    emit SetChangedDialogParameter(key, QString::fromStdString(d->image_handling->get_ActualColorMapName()));
  } else if (key == VYX_DIALOG_PARAM_SCALING_FUNCTION) {
    const QString scaling = value.toString().toUpper();
    if (scaling.startsWith("LOG")) {
      d->image_handling->set_ColorScalingTypeLogarithmic();
    } else if (scaling.startsWith("SQ")) {
      d->image_handling->set_ColorScalingTypeSquareRoot();
    } else {
      d->image_handling->set_ColorScalingTypeLinear();
    }
    RenderNow();
    emit SetChangedDialogParameter(key, QString::fromStdString(d->image_handling->get_ColorScalingTypeStr()));
  } else if (key == VYX_DIALOG_PARAM_CURRENT_CUT_VALUES || key == VYX_DIALOG_PARAM_PVCM_CUT_VALUES) {
    if (!twoDoubles(value, &low, &high) || !(low < high)) {
      logText(vyx::VyxLogger::VYX_WARN, "VyxImageWidget: Cut levels are two numbers, the low one below the high one");
      return true;
    }
    SetCutValues(low, high);
  } else if (key == VYX_DIALOG_PARAM_CURRENT_CUT_TYPE) {
    const QString type = value.toString().toUpper();
    if (type == "AUTO") SetAutoCuts();
    if (type == "MINMAX") SetMinMaxCuts();
  } else if (key == VYX_DIALOG_PARAM_PVCM_HISTOGRAM_VALUES || key == VYX_DIALOG_PARAM_PVCM_RESET) {
    if (key == VYX_DIALOG_PARAM_PVCM_RESET) {
      d->histogram_range.reset();
    } else if (twoDoubles(value, &low, &high) && low <= high) {
      d->histogram_range = std::make_pair(low, high);
    } else {
      logText(vyx::VyxLogger::VYX_WARN, "VyxImageWidget: A histogram range is two numbers, the lower first");
    }
    emit SetChangedDialogParameter(VYX_DIALOG_PARAM_PVCM_HISTOGRAM_VALUES, histogramValues());
  } else if (key == VYX_DIALOG_PARAM_PVCM_AUTO_SET) {
    const QVariantList cuts = vyx_dialogs::PercentageCutsPayload(*d->image_handling, value.toDouble());
    if (twoDoubles(cuts, &low, &high) && !(low < high)) {
      // No range (a flat image): the cut levels stay, and the dialog is shown the pair it refuses.
      logText(vyx::VyxLogger::VYX_WARN, "VyxImageWidget: The pixels within the cuts span no range; cut levels kept");
      emit SetChangedDialogParameter(VYX_DIALOG_PARAM_PVCM_CUT_VALUES, cuts);
      return true;
    }
    if (twoDoubles(cuts, &low, &high)) SetCutValues(low, high);
    emit SetChangedDialogParameter(VYX_DIALOG_PARAM_PVCM_CUT_VALUES, doubles({d->image_handling->get_CutLevelMin(),
                                                                              d->image_handling->get_CutLevelMax()}));
    emit SetChangedDialogParameter(VYX_DIALOG_PARAM_PVCM_HISTOGRAM_VALUES, histogramValues());
  } else if (key == VYX_DIALOG_PARAM_ROTATE_BY_ANGLE) {
    RotateImage(value.toInt());
  } else if (key == VYX_DIALOG_PARAM_FLIP_HORIZONTAL) {
    FlipImage(value.toBool(), d->orientation->Vertical());
  } else if (key == VYX_DIALOG_PARAM_FLIP_VERTICAL) {
    FlipImage(d->orientation->Horizontal(), value.toBool());
  } else if (key == VYX_DIALOG_PARAM_INCREMENT_SCALE) {
    IncrementScale();
  } else if (key == VYX_DIALOG_PARAM_DECREMENT_SCALE) {
    DecrementScale();
  } else if (key == VYX_DIALOG_PARAM_DEFAULT_SCALE) {
    SetToDefaultScale();
  } else if (key == VYX_DIALOG_PARAM_NEW_SCALE) {
    SelectNewScale(value.toString());
  } else if (key == VYX_DIALOG_PARAM_AUTO_SCALE) {
    SetAutoScaleState(value.toBool());
  } else if (key == VYX_DIALOG_PARAM_SCALE_LIST) {
    set_ScaleFactorList(value.toString());
  } else if (key == VYX_DIALOG_PARAM_ATTACH_DATA_STREAM) {
    AttachDataStream(value.toString());
  } else if (key == VYX_DIALOG_PARAM_DETACH_DATA_STREAM) {
    DetachDataStream(value.toString().isEmpty() ? d->current_stream : value.toString());
  } else if (key == VYX_DIALOG_PARAM_DLG_MAGNIFY_FACTOR) {
    SetMagnificationFactor(value.toString());
    if (!d->last_cursor.isNull()) {
      emit SetChangedDialogParameter(
          VYX_DIALOG_PARAM_DLG_MAGNIFIED_IMAGE,
          magnifiedAround(d->last_cursor, d->magnification, vyx_dialogs::kLargeMagnifierSide));
    }
  } else if (key == VYX_DIALOG_PARAM_HDU_FILE) {
    answerHduList(value.toString());
  } else if (key == VYX_DIALOG_PARAM_HDU_SINGLE_IMAGE) {
    AttachDataFile(QString("%1[%2]").arg(d->hdu_file.isEmpty() ? d->current_file : d->hdu_file).arg(value.toInt()));
  } else if (key == VYX_DIALOG_PARAM_HDU_ALL_AS_ONE) {
    loadAllExtensions(d->hdu_file.isEmpty() ? d->current_file : d->hdu_file);
  } else {
    return false;
  }
  return true;
}

bool VyxImageWidget::handleOverlayParameter(const QString& dialog_name, const QString& key, const QVariant& value) {
  VyxGraphicsViewDraw* draw = d->view->GetDraw();
  VyxGraphicalElementProperties properties = draw->get_Properties();
  if (key == VYX_DIALOG_PARAM_LINE_THICKNESS) {
    properties.line_width_px = value.toInt();
  } else if (key == VYX_DIALOG_PARAM_LINE_COLOR) {
    properties.line_colour = value.value<QColor>();
  } else if (key == VYX_DIALOG_PARAM_LINE_STYLE) {
    properties.line_style = Qt::PenStyle(value.toInt());
  } else if (key == VYX_DIALOG_PARAM_FILL_COLOR) {
    const Qt::BrushStyle style = properties.fill_colour.style();
    properties.fill_colour = QBrush(value.value<QColor>(), style);
  } else if (key == VYX_DIALOG_PARAM_FILL_ENABLED) {
    properties.fill_colour.setStyle(value.toBool() ? Qt::SolidPattern : Qt::NoBrush);
  } else if (key == VYX_DIALOG_PARAM_FONT) {
    properties.text_font = value.value<QFont>();
  } else if (key == VYX_DIALOG_PARAM_TAG) {
    properties.tag = value.toString();
  } else if (key == VYX_DIALOG_PARAM_ROTATION_ANGLE) {
    properties.rotation_deg = vyx_widgets::ElementRotation(value.toDouble());
  } else if (key == VYX_DIALOG_PARAM_SCALE_THRESHOLD) {
    properties.scale_threshold = float(value.toDouble());
  } else if (key == VYX_DIALOG_PARAM_DRAW_MODE) {
    // A mode name, or {mode, text} for texts.
    const QVariantMap with_text = value.toMap();
    const QString name = with_text.isEmpty() ? value.toString() : with_text.value("mode").toString();
    const std::optional<InteractionMode> mode = vyx_widgets::ModeOfName(name);
    if (!mode) {
      logText(vyx::VyxLogger::VYX_ERROR, "VyxImageWidget: Unknown draw mode '" + name + "'");
      return true;
    }
    if (with_text.contains("text")) draw->set_Text(with_text.value("text").toString());
    requestDrawMode(dialog_name, *mode);
    return true;
  } else if (key == VYX_DIALOG_PARAM_DELETE_ELEMENT) {
    deleteSelectedElements();
    return true;
  } else if (key == VYX_DIALOG_PARAM_STATISTIC_DRAW_MODE || key == VYX_DIALOG_PARAM_SLIT_DRAW_MODE ||
             key == VYX_DIALOG_PARAM_DISTANCE_DRAW_MODE || key == VYX_DIALOG_PARAM_REF_LINE_DRAW_MODE) {
    const InteractionMode mode = key == VYX_DIALOG_PARAM_STATISTIC_DRAW_MODE  ? InteractionMode::Statistic
                                 : key == VYX_DIALOG_PARAM_SLIT_DRAW_MODE     ? InteractionMode::Slit
                                 : key == VYX_DIALOG_PARAM_DISTANCE_DRAW_MODE ? InteractionMode::Distance
                                                                              : InteractionMode::RefLine;
    requestDrawMode(dialog_name, value.toBool() ? mode : InteractionMode::None);
    return true;
  } else if (handleVisibilityParameter(key, value)) {
    return true;
  } else {
    return false;
  }
  draw->set_Properties(properties);
  return true;
}

namespace {

// The elements' kinds by the graphics control's keys.
struct KindKey {
  const QString& key;
  VyxOverlayType type;
};
const KindKey kKindKeys[] = {{VYX_DIALOG_PARAM_ENABLE_ALL_ELEMENTS, VYX_OVERLAY_ALL},
                             {VYX_DIALOG_PARAM_SHOW_LINES, VYX_OVERLAY_LINE},
                             {VYX_DIALOG_PARAM_SHOW_RECTANGLES, VYX_OVERLAY_RECTANGLE},
                             {VYX_DIALOG_PARAM_SHOW_CROSSES, VYX_OVERLAY_CROSS},
                             {VYX_DIALOG_PARAM_SHOW_TEXT, VYX_OVERLAY_TEXT},
                             {VYX_DIALOG_PARAM_SHOW_ELLIPSES, VYX_OVERLAY_ELLIPSE}};

// The numbers of element ids ("line: 1,text: 3", or the numbers alone) as the overlay list takes
// them: blank-separated.
QString idNumbers(const QString& ids) {
  QStringList numbers;
  for (const QString& id : ids.split(QLatin1Char(','), Qt::SkipEmptyParts)) {
    const QString number = id.contains(QLatin1Char(':')) ? id.section(QLatin1Char(':'), 1, 1) : id;
    numbers += number.split(QLatin1Char(' '), Qt::SkipEmptyParts);
  }
  return numbers.join(QLatin1Char(' '));
}

}  // namespace

bool VyxImageWidget::handleVisibilityParameter(const QString& key, const QVariant& value) {
  VyxGraphicalOverlay* elements = d->overlay->GetGraphicalOverlay();
  bool handled = false;
  for (const KindKey& kind : kKindKeys) {
    if (key != kind.key) continue;
    if (value.toBool()) {
      elements->ShowElementsOfType(kind.type);
    } else {
      elements->HideElementsOfType(kind.type);
    }
    handled = true;
  }
  if (key == VYX_DIALOG_PARAM_SHOW_TAG) {
    elements->HideAllElements();
    elements->ShowElementsOfTag(value.toString());
    handled = true;
  } else if (key == VYX_DIALOG_PARAM_GRAPHICSCONTROL_IDLIST) {
    const QString numbers = idNumbers(value.toString());
    // None listed: none shown.
    if (numbers.isEmpty()) {
      elements->HideAllElements();
    } else {
      elements->ShowElementsOfType(VYX_OVERLAY_ALL, true, numbers);
    }
    handled = true;
  }
  if (handled) redrawOverlay();
  return handled;
}

void VyxImageWidget::visibilityState(QList<QPair<QString, QVariant>>& state) const {
  QStringList ids;
  QStringList shown;
  // A kind counts as shown while none of its elements is hidden.
  QMap<int, bool> kinds_shown;
  for (VyxGraphicalElement* element : *d->overlay->GetGraphicalOverlay()->GetListOfGraphicalElements()) {
    ids.append(element->toolTip());
    if (!element->IsHidden()) shown.append(element->toolTip());
    for (const KindKey& kind : kKindKeys) {
      if (kind.type != VYX_OVERLAY_ALL && kind.type != element->GetType()) continue;
      kinds_shown[kind.type] = kinds_shown.value(kind.type, true) && !element->IsHidden();
    }
  }
  state.append(
      qMakePair(VYX_DIALOG_PARAM_GRAPHICSCONTROL_IDLIST, QVariant(QVariantMap{{"ids", ids}, {"shown", shown}})));
  for (const KindKey& kind : kKindKeys) state.append(qMakePair(kind.key, QVariant(kinds_shown.value(kind.type, true))));
}

bool VyxImageWidget::handleBiasParameter(const QString& key, const QVariant& value) {
  if (key == VYX_DIALOG_PARAM_BIAS_STORE_CURRENT_IMAGE) {
    const int slot = d->image_handling->StoreActualImageAsBias(value.toString().toStdString());
    emit SetChangedDialogParameter(VYX_DIALOG_PARAM_BIAS_STORE_RETURN_VALUES, slot);
  } else if (key == VYX_DIALOG_PARAM_BIAS_LOAD_FROM_DISC) {
    const int slot = d->image_handling->LoadFileAsBias(value.toString().toStdString());
    if (slot < 0) logText(vyx::VyxLogger::VYX_ERROR, "VyxImageWidget: Bias file '" + value.toString() + "' not loaded");
    emit SetChangedDialogParameter(VYX_DIALOG_PARAM_BIAS_STORE_RETURN_VALUES, slot);
  } else if (key == VYX_DIALOG_PARAM_BIAS_APPLY_BIAS) {
    d->image_handling->ApplyBias(value.toInt());
  } else if (key == VYX_DIALOG_PARAM_BIAS_ENABLE_BIAS) {
    d->image_handling->EnableBias(value.toBool());
  } else if (key == VYX_DIALOG_PARAM_BIAS_CLEAR_ALL) {
    d->image_handling->ClearAllBiasImages();
  } else if (key == VYX_DIALOG_PARAM_BIAS_CLEAR_SELECTED) {
    d->image_handling->ClearSelectedBiasImage(value.toInt());
  } else if (key == VYX_DIALOG_PARAM_BIAS_DISPLAY_SELECTED) {
    d->image_handling->DisplaySelectedBiasImage(value.toInt());
  } else {
    return false;
  }
  RenderNow();
  for (const auto& parameter : dialogState(VYX_DIALOG_BIAS)) {
    emit SetChangedDialogParameter(parameter.first, parameter.second);
  }
  return true;
}

bool VyxImageWidget::handleAnalysisParameter(const QString& dialog_name, const QString& key, const QVariant& value) {
  if (key == VYX_DIALOG_PARAM_PICK_MODE) {
    const int mode = value.toInt();
    d->pick_cursor = mode == CURSOR_PICK || mode == CURSOR_INACTIVE_PICK;
    requestDrawMode(dialog_name,
                    mode == OBJECT_PICK || mode == CURSOR_PICK ? InteractionMode::Pick : InteractionMode::None);
  } else if (key == VYX_DIALOG_PARAM_PICK_ACTIVATED) {
    if (value.toBool() != (d->interaction_mode == InteractionMode::Pick)) {
      requestDrawMode(dialog_name, value.toBool() ? InteractionMode::Pick : InteractionMode::None);
    }
  } else if (key == VYX_DIALOG_PARAM_PICK_RECTANGLESIZE) {
    if (value.toInt() > 0) d->pick_size = value.toInt();
  } else if (key == VYX_DIALOG_PARAM_PICK_MAGNIFY_FACTOR) {
    const int factor = value.toInt();
    if (factor != 2 && factor != 4 && factor != 8) return true;
    d->pick_magnification = factor;
    if (d->clicked && d->interaction_mode == InteractionMode::Pick) {
      emit SetChangedDialogParameter(VYX_DIALOG_PARAM_PICK_MAGNIFIED_IMAGE,
                                     magnifiedAround(d->clicked_point, factor, vyx_dialogs::kMagnifiedSide));
    }
  } else if (key == VYX_DIALOG_PARAM_PICK_NUMBER_SAMPLES) {
    d->pick_samples = std::max(1, std::min(100, value.toInt()));
    while (d->picks.size() > d->pick_samples) d->picks.removeFirst();
  } else if (key == VYX_DIALOG_PARAM_STATISTIC_DEFAULT_RECT) {
    const std::vector<double> corners = vyx_dialogs::ToDoubles(value);
    if (corners.size() != 4 || d->picture == nullptr) return true;
    const QRect window = QRect(
        QPoint(int(std::floor(std::min(corners[0], corners[2]))), int(std::floor(std::min(corners[1], corners[3])))),
        QPoint(int(std::floor(std::max(corners[0], corners[2]))), int(std::floor(std::max(corners[1], corners[3])))));
    const QRect on_image =
        window.intersected(QRect(1, 1, d->image_handling->get_ImageWidth(), d->image_handling->get_ImageHeight()));
    if (!on_image.isEmpty()) {
      placeStatistic(on_image);
    } else {
      d->statistic_window.reset();
      emit SetChangedDialogParameter(VYX_DIALOG_PARAM_STATISTIC_VALUES, QVariantMap());
    }
  } else if (key == VYX_DIALOG_PARAM_SLIT_VALUES) {
    const QVariantMap slit = vyx_dialogs::NamedValues(value, {"x", "y", "width", "height", "angle"});
    if (d->picture == nullptr || !(slit.value("width").toDouble() > 0.0) || !(slit.value("height").toDouble() > 0.0)) {
      return true;
    }
    placeSlit(slit);
  } else if (key == VYX_DIALOG_PARAM_TABULAR_REGION_RESIZE) {
    if (value.toInt() > 0) d->tabular_size = value.toInt();
  } else {
    return false;
  }
  return true;
}

void VyxImageWidget::dialogEnded(const QString& name, int result) {
  const bool confirmed = result == QDialog::Accepted;
  const bool answers = d->pending_generation != 0 && name == d->pending_dialog;
  // Quit cancels only the command the dialog answers; otherwise it keeps what was done.
  const Private::Undo undo = d->cancel_undo.take(name);
  if (undo && (result == QDialog::Rejected || (answers && result == vyx_dialogs::kQuitResult))) undo();
  if (d->pending_generation != 0) {
    if (name == d->pending_dialog) {
      completePendingCommand(d->pending_generation, confirmed ? interactionResult() : "ERROR: cancelled");
    }
    return;
  }
  if (result != vyx_dialogs::kQuitResult && vyx_widgets::DialogOfMode(d->interaction_mode) == name) {
    setDrawMode(InteractionMode::None);
  }
}

QVariantMap VyxImageWidget::histogramValues() const {
  if (!d->histogram_range) return vyx_dialogs::HistogramPayload(*d->image_handling);
  return vyx_dialogs::HistogramPayload(*d->image_handling, d->histogram_range->first, d->histogram_range->second);
}

QStringList VyxImageWidget::biasSlotNames() const {
  QStringList names;
  for (int slot = 0; slot < 5; ++slot) names.append(QString::fromStdString(d->image_handling->GetBiasSlotName(slot)));
  return names;
}

QPair<QString, QVariant> VyxImageWidget::tableState() const {
  const hux_table* table = d->image_handling->get_BinaryTable();
  if (table == nullptr) return qMakePair(VYX_DIALOG_PARAM_FITS_TABLE_CLEAR, QVariant(true));
  return qMakePair(VYX_DIALOG_PARAM_FITS_TABLE_DATA, QVariant(vyx_dialogs::TablePayload(table, TABLE_ROWS)));
}

void VyxImageWidget::showLoadedTable() {
  VyxDialog* dialog = d->dialogs.value(VYX_DIALOG_FITSTABLE);
  if (dialog == nullptr) return;
  if (d->image_handling->get_BinaryTable() != nullptr) {
    showDialog(VYX_DIALOG_FITSTABLE);
  } else if (dialog->isVisible()) {
    const QPair<QString, QVariant> state = tableState();
    emit SetChangedDialogParameter(state.first, state.second);
  }
}

void VyxImageWidget::answerHduList(const QString& file) {
  d->hdu_file = file;
  const int extensions = GetHuxImageExtensions(file.toLocal8Bit().constData());
  QStringList rows;
  for (int hdu = 0; hdu <= extensions; ++hdu) rows.append(QString("HDU %1").arg(hdu));
  emit SetChangedDialogParameter(VYX_DIALOG_PARAM_HDU_TABLE_SIZE, rows.size());
  emit SetChangedDialogParameter(VYX_DIALOG_PARAM_HDU_TABLE_DATA, rows);
}

void VyxImageWidget::loadAllExtensions(const QString& file) {
  if (attaching()) {
    logText(vyx::VyxLogger::VYX_WARN, "VyxImageWidget: No file is loaded while a data stream is being attached");
    return;
  }
  DetachStream();
  if (!d->image_handling->LoadImageExtensionsAsOne(file.toStdString())) {
    logText(vyx::VyxLogger::VYX_ERROR, "VyxImageWidget: Could not load the extensions of '" + file + "' as one");
    return;
  }
  d->current_file = file;
  d->current_hdu = 0;
  clearMarks();
  RenderNow();
}

QList<QPair<QString, QVariant>> VyxImageWidget::openDialogsValues() const {
  QList<QPair<QString, QVariant>> values;
  auto open = [this](const QString& name) {
    VyxDialog* dialog = d->dialogs.value(name);
    return dialog != nullptr && dialog->isVisible();
  };
  // The values under the placed rectangle or line change with the image.
  if (d->statistic_window && open(VYX_DIALOG_STATISTIC)) {
    values.append(qMakePair(VYX_DIALOG_PARAM_STATISTIC_VALUES, QVariant(statisticValues())));
  }
  if (d->measured_line && d->interaction_mode == InteractionMode::RefLine && open(VYX_DIALOG_REFERENCELINE)) {
    const QLineF line = *d->measured_line;
    values.append(qMakePair(
        VYX_DIALOG_PARAM_REFLINE_SPECTRUM_VALUES,
        QVariant(vyx_dialogs::ProfilePayload(*d->image_handling, line.x1(), line.y1(), line.x2(), line.y2()))));
  }
  for (const QString& name : {VYX_DIALOG_FITSHEADER, VYX_DIALOG_PVCM, VYX_DIALOG_CUTVALUES}) {
    if (open(name)) values.append(dialogState(name));
  }
  // Whether the bias is subtracted depends on the new image too.
  if (open(VYX_DIALOG_BIAS)) {
    values.append(qMakePair(VYX_DIALOG_PARAM_BIAS_CURRENT_SELECTED_SLOT,
                            QVariant(d->image_handling->GetAppliedBiasSlot())));
    values.append(qMakePair(VYX_DIALOG_PARAM_BIAS_APPLY_BIAS,
                            QVariant(QString::fromStdString(d->image_handling->get_BiasFailure()))));
  }
  // Its orientation and scale follow their changes as they come.
  if (open(VYX_DIALOG_SCALEROTATECUT)) {
    values.append(
        qMakePair(VYX_DIALOG_PARAM_CURRENT_CUT_VALUES,
                  QVariant(doubles({d->image_handling->get_CutLevelMin(), d->image_handling->get_CutLevelMax()}))));
  }
  return values;
}
