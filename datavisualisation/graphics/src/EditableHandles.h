#ifndef VYX_GRAPHICS_EDITABLE_HANDLES_H
#define VYX_GRAPHICS_EDITABLE_HANDLES_H

// Steps shared by the editable kinds: their drag handles, the handles' scene event filters and
// the drag step computed from a handle's mouse event.

#include <QEvent>
#include <QGraphicsItem>
#include <QPen>
#include <QPoint>

#include "vyx/cornerGrabber.hpp"
#include "vyx/vyxGraphicalElementProperties.hpp"

class QGraphicsScene;

namespace vyx_graphics {

// Removes the owner as filter of each handle, deletes the handle and clears its pointer.
void DeleteHandles(QGraphicsItem* owner, CornerGrabber** handles, int count);

// Adds the handles that are not yet in the scene.
void AddHandlesToScene(CornerGrabber** handles, int count, QGraphicsScene* scene);

// Installs the owner as scene event filter of each handle, in index order.
void InstallHandleFilters(QGraphicsItem* owner, CornerGrabber** handles, int count);

// Distance in item units between a corner and its handle's top-left corner at the view scale.
int HandleOffset(qreal view_scale);

// Pen of the line_width_px screen pixels at the view scale (0 gives a cosmetic one-pixel pen).
QPen ScreenPen(const VyxGraphicalElementProperties& properties, qreal view_scale);

// Sets the handle's mouse state from the event; true for a handle press, move or release.
bool HandleMouseState(CornerGrabber* handle, QEvent* event);

// The filter's step for an event sent to a handle: false when the event is not a handle mouse
// event (it goes on to the handle). Otherwise the event is consumed; *moving tells whether the
// handle is being dragged, *handle and *delta (whole item units) say which and how far.
bool FilterHandleEvent(QGraphicsItem* watched, QEvent* event, CornerGrabber** handle, bool* moving, QPoint* delta);

}  // namespace vyx_graphics

#endif
