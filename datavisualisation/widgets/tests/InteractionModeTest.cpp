// The interactive modes' table: names, element drawing, dialogs and the handles each mode drags.
#include <gtest/gtest.h>

#include "InteractionMode.h"
#include "vyx/dialogs/vyxDialogIds.hpp"
#include "vyx/vyxOverlayType.hpp"

namespace {

using vyx_widgets::InteractionMode;

// The dialog is held by address, null for none, so building the table does not depend on the
// QString id having been constructed first.
struct ModeCase {
  InteractionMode mode;
  const char* name;
  bool draws_element;
  const QString* dialog;
};

// Names must be distinct, since each is also looked up to find its mode again. None has the empty
// name, and Mark has neither an element nor a dialog.
const ModeCase kCases[] = {
    {InteractionMode::None, "", false, nullptr},
    {InteractionMode::Line, "line", true, nullptr},
    {InteractionMode::Ellipse, "ellipse", true, nullptr},
    {InteractionMode::Rectangle, "rectangle", true, nullptr},
    {InteractionMode::Cross, "cross", true, nullptr},
    {InteractionMode::Text, "text", true, nullptr},
    {InteractionMode::Statistic, "statistic", false, &VYX_DIALOG_STATISTIC},
    {InteractionMode::Slit, "slit", false, &VYX_DIALOG_SLIT},
    {InteractionMode::Distance, "distance", false, &VYX_DIALOG_DISTANCE},
    {InteractionMode::RefLine, "refline", false, &VYX_DIALOG_REFERENCELINE},
    {InteractionMode::Pick, "pick", false, &VYX_DIALOG_PICKOBJECT},
    {InteractionMode::Tabular, "tabular", false, &VYX_DIALOG_TABULARREGION},
    {InteractionMode::Mark, "mark", false, nullptr},
};

TEST(InteractionModes, NamesRoundTripAndEachModeHasItsElementAndDialog) {
  for (const ModeCase& c : kCases) {
    SCOPED_TRACE(c.name);
    EXPECT_EQ(vyx_widgets::ModeName(c.mode), c.name);
    EXPECT_EQ(vyx_widgets::ModeOfName(c.name), c.mode);
    EXPECT_EQ(vyx_widgets::DrawsElement(c.mode), c.draws_element);
    // A mode without a dialog gives an empty id.
    EXPECT_EQ(vyx_widgets::DialogOfMode(c.mode), c.dialog != nullptr ? *c.dialog : QString());
  }
}

TEST(InteractionModes, UnknownNamesHaveNoMode) {
  // Lookup is exact: case and surrounding blanks count. "none" is refused too, because the name of
  // None is the empty string.
  for (const char* name : {"hexagon", "Pick", " pick", "pick ", "none"}) {
    EXPECT_EQ(vyx_widgets::ModeOfName(name), std::nullopt) << name;
  }
}

// Without a mode, both kinds tried can be dragged. In a mode the kind has to match: Statistic
// takes the statistics rectangle but not the reference line, while Distance and RefLine both take
// the reference line. Rectangle, Pick and Slit refuse the kinds listed here, even the slit in Slit
// mode.
TEST(InteractionModes, HandlesDragWithoutAModeOrForTheElementTheModePlaces) {
  const struct {
    InteractionMode mode;
    int kind;
    bool drags;
  } cases[] = {
      {InteractionMode::None, VYX_OVERLAY_RECTANGLE, true},
      {InteractionMode::None, VYX_OVERLAY_REF_LINE, true},
      {InteractionMode::Statistic, VYX_OVERLAY_STAT_RECTANGLE, true},
      {InteractionMode::Statistic, VYX_OVERLAY_REF_LINE, false},
      {InteractionMode::Distance, VYX_OVERLAY_REF_LINE, true},
      {InteractionMode::RefLine, VYX_OVERLAY_REF_LINE, true},
      {InteractionMode::RefLine, VYX_OVERLAY_STAT_RECTANGLE, false},
      {InteractionMode::Rectangle, VYX_OVERLAY_RECTANGLE, false},
      {InteractionMode::Pick, VYX_OVERLAY_STAT_RECTANGLE, false},
      {InteractionMode::Slit, VYX_OVERLAY_SLIT, false},
  };
  // The failure text names mode and kind, as the rows carry no label of their own.
  for (const auto& c : cases) {
    EXPECT_EQ(vyx_widgets::DragsHandle(c.mode, c.kind), c.drags)
        << vyx_widgets::ModeName(c.mode).toStdString() << " kind " << c.kind;
  }
}

}  // namespace
