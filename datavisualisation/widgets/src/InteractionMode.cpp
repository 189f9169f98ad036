/*
 * Answers the questions about an interactive mode from one constant table. Lookups by mode go
 * through entryOf and lookups by name scan the same rows, so the two directions agree as long as
 * each mode has one row and each name is unique. A new mode needs a row here, or it behaves like
 * no mode.
 */
#include "InteractionMode.h"

#include "vyx/dialogs/vyxDialogIds.hpp"
#include "vyx/vyxOverlayType.hpp"

namespace vyx_widgets {
namespace {

// DragsHandle compares this like a real kind, so no overlay kind may have the value -1, nor may a
// row's kind be -2.
constexpr int kNoKind = -1;
constexpr int kEveryKind = -2;

struct ModeEntry {
  InteractionMode mode;
  const char* name;
  bool draws_element;
  // A pointer, so that building the table does not depend on the QString being constructed
  // already; it is read when DialogOfMode is called.
  const QString* dialog;
  int handle_kind;  // the kind of element whose handles drag in the mode
};

const ModeEntry kModes[] = {
    {InteractionMode::None, "", false, nullptr, kEveryKind},
    {InteractionMode::Line, "line", true, nullptr, kNoKind},
    {InteractionMode::Ellipse, "ellipse", true, nullptr, kNoKind},
    {InteractionMode::Rectangle, "rectangle", true, nullptr, kNoKind},
    {InteractionMode::Cross, "cross", true, nullptr, kNoKind},
    {InteractionMode::Text, "text", true, nullptr, kNoKind},
    {InteractionMode::Statistic, "statistic", false, &VYX_DIALOG_STATISTIC, VYX_OVERLAY_STAT_RECTANGLE},
    {InteractionMode::Slit, "slit", false, &VYX_DIALOG_SLIT, kNoKind},
    {InteractionMode::Distance, "distance", false, &VYX_DIALOG_DISTANCE, VYX_OVERLAY_REF_LINE},
    {InteractionMode::RefLine, "refline", false, &VYX_DIALOG_REFERENCELINE, VYX_OVERLAY_REF_LINE},
    {InteractionMode::Pick, "pick", false, &VYX_DIALOG_PICKOBJECT, kNoKind},
    {InteractionMode::Tabular, "tabular", false, &VYX_DIALOG_TABULARREGION, kNoKind},
    {InteractionMode::Mark, "mark", false, nullptr, kNoKind},
};

const ModeEntry& entryOf(InteractionMode mode) {
  for (const ModeEntry& entry : kModes) {
    if (entry.mode == mode) return entry;
  }
  // A value without a row gets the first one, which therefore must stay the row of None.
  return kModes[0];
}

}  // namespace

QString ModeName(InteractionMode mode) { return QString::fromLatin1(entryOf(mode).name); }

std::optional<InteractionMode> ModeOfName(const QString& name) {
  for (const ModeEntry& entry : kModes) {
    // The match is exact and case-sensitive. The empty name matches the first row and gives None,
    // not nullopt.
    if (name == QLatin1String(entry.name)) return entry.mode;
  }
  return std::nullopt;
}

bool DrawsElement(InteractionMode mode) { return entryOf(mode).draws_element; }

QString DialogOfMode(InteractionMode mode) {
  const QString* dialog = entryOf(mode).dialog;
  return dialog != nullptr ? *dialog : QString();
}

bool DragsHandle(InteractionMode mode, int kind) {
  const int handle_kind = entryOf(mode).handle_kind;
  return handle_kind == kEveryKind || handle_kind == kind;
}

}  // namespace vyx_widgets
