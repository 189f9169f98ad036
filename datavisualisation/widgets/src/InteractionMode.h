#ifndef VYX_WIDGETS_INTERACTION_MODE_H
#define VYX_WIDGETS_INTERACTION_MODE_H

// The image widget's interactive modes and their names. Views, dialogs, remote commands and Python
// carry a mode as its name; the widget converts it here, once, and works on the enum.
#include <QString>

#include <optional>

namespace vyx_widgets {

enum class InteractionMode : int {
  None,
  // Drawing plain overlay elements.
  Line,
  Ellipse,
  Rectangle,
  Cross,
  Text,
  // Analysis modes, each with its dialog.
  Statistic,
  Slit,
  Distance,
  RefLine,
  Pick,
  Tabular,
  // Marking points for a remote command.
  Mark,
};

// The mode's name ("" for none).
QString ModeName(InteractionMode mode);
// The mode of a name; nothing for an unknown name.
std::optional<InteractionMode> ModeOfName(const QString& name);

// Whether a finished drag in the mode adds a plain overlay element of the mode's name.
bool DrawsElement(InteractionMode mode);
// The dialog (a VYX_DIALOG_* name) that shows the mode's results; "" when there is none.
QString DialogOfMode(InteractionMode mode);
// Whether a press on a handle of an overlay element of kind (VYX_OVERLAY_*) drags the handle in
// the mode: in no mode every handle, in a mode that places an element that element's handles,
// in the other modes none (they take every press for themselves).
bool DragsHandle(InteractionMode mode, int kind);

}  // namespace vyx_widgets

#endif
