/*
 * Translates mouse, wheel and key input on a graphics view into signals with scene coordinates. A
 * left press settles whether the drag belongs to an element's handle, to a draw gesture with a
 * rubber band or to the base view; the moves and the release follow that choice. The middle button
 * pans through the scroll bars instead. Resizing and scrolling both emit ViewChanged.
 */
#include <QCursor>
#include <QKeyEvent>
#include <QMouseEvent>
#include <QRubberBand>
#include <QScrollBar>
#include <QWheelEvent>

#include "InteractionMode.h"
#include "vyx/cornerGrabber.hpp"
#include "vyx/vyxOverlayType.hpp"
#include "vyx/widgets/vyxGraphicsView.hpp"

namespace {
// angleDelta counts eighths of a degree, and a usual wheel notch is 15 degrees: 15 * 8 = 120.
const int WHEEL_STEP = 120;
}

VyxGraphicsView::VyxGraphicsView(QWidget* parent)
    : QGraphicsView(parent),
      rubber_band(nullptr),
      dragging(false),
      handle_drag(false),
      panning(false),
      wheel_remainder(0) {
  setObjectName("vyxGraphicsView");
  // Without tracking, move events come only while a button is held.
  setMouseTracking(true);
  setFocusPolicy(Qt::StrongFocus);
  setTransformationAnchor(QGraphicsView::AnchorUnderMouse);
}

VyxGraphicsView::~VyxGraphicsView() = default;

VyxGraphicsViewDraw* VyxGraphicsView::GetDraw() { return &draw; }

// At a scale of 4 without an offset, viewport pixel 8 gives 8.5 / 4 = 2.125, inside scene pixel 2.
QPointF VyxGraphicsView::sceneAt(const QPoint& position) const {
  // The centre of the viewport pixel: its corner lies on the border of the scene pixels it shows.
  return viewportTransform().inverted().map(QPointF(position) + QPointF(0.5, 0.5));
}

// Reports the position without a mouse event, for when the view has changed under a resting
// pointer.
void VyxGraphicsView::ReportPointerPosition() {
  if (!viewport()->underMouse()) return;
  const QPoint position = viewport()->mapFromGlobal(QCursor::pos());
  if (viewport()->rect().contains(position)) emit SceneMouseMoved(sceneAt(position));
}

bool VyxGraphicsView::drawing() const { return !draw.get_DrawMode().isEmpty(); }

bool VyxGraphicsView::onHandle(const QPoint& position) const {
  // itemAt gives the topmost item, so a handle covered by something else does not count.
  const auto* handle = dynamic_cast<CornerGrabber*>(itemAt(position));
  if (handle == nullptr || handle->parentItem() == nullptr) return false;
  // Any element's handle without a draw mode; in a mode that places an element, the handles of its
  // kind of element. The other modes take every press for themselves.
  const int kind = handle->parentItem()->type() - QGraphicsItem::UserType;
  const std::optional<vyx_widgets::InteractionMode> mode = vyx_widgets::ModeOfName(draw.get_DrawMode());
  return mode && vyx_widgets::DragsHandle(*mode, kind);
}

void VyxGraphicsView::mousePressEvent(QMouseEvent* event) {
  if (event->button() == Qt::MiddleButton) {
    panning = true;
    pan_position = event->pos();
    event->accept();
    return;
  }
  if (event->button() == Qt::LeftButton) {
    // Kept in viewport pixels for the rubber band and the click threshold; the gesture itself uses
    // the scene points in draw.
    press_position = event->pos();
    draw.set_StartPoint(sceneAt(event->pos()));
    draw.set_EndPoint(draw.get_StartPoint());
    dragging = true;
    // Decided once at the press, so a drag keeps its nature when the pointer leaves the handle.
    handle_drag = onHandle(event->pos());
    if (drawing() && !handle_drag) {
      if (rubber_band == nullptr) rubber_band = new QRubberBand(QRubberBand::Rectangle, viewport());
      rubber_band->setGeometry(QRect(press_position, QSize()));
      rubber_band->show();
      event->accept();
      return;
    }
  }
  // The base view passes the press on to the items, which a handle needs for its drag.
  QGraphicsView::mousePressEvent(event);
}

void VyxGraphicsView::mouseMoveEvent(QMouseEvent* event) {
  if (panning) {
    const QPoint delta = event->pos() - pan_position;
    pan_position = event->pos();
    // The content follows the pointer: a move of 10 to the right lowers the scroll value by 10.
    horizontalScrollBar()->setValue(horizontalScrollBar()->value() - delta.x());
    verticalScrollBar()->setValue(verticalScrollBar()->value() - delta.y());
    event->accept();
    return;
  }
  emit SceneMouseMoved(sceneAt(event->pos()));
  if (dragging && drawing() && !handle_drag) {
    draw.set_EndPoint(sceneAt(event->pos()));
    if (rubber_band != nullptr) rubber_band->setGeometry(QRect(press_position, event->pos()).normalized());
    event->accept();
    return;
  }
  QGraphicsView::mouseMoveEvent(event);
  // The element of a dragged handle may have a rectangle of negative height or width, for which
  // the scene schedules no repaint.
  if (handle_drag) viewport()->update();
}

void VyxGraphicsView::mouseReleaseEvent(QMouseEvent* event) {
  if (event->button() == Qt::MiddleButton && panning) {
    panning = false;
    event->accept();
    return;
  }
  if (event->button() == Qt::LeftButton && dragging) {
    dragging = false;
    const QPointF end = sceneAt(event->pos());
    draw.set_EndPoint(end);
    if (rubber_band != nullptr) rubber_band->hide();
    if (handle_drag) {
      handle_drag = false;
      QGraphicsView::mouseReleaseEvent(event);
      // Comes after the base view has handled the release, so listeners find the drag completed.
      emit HandleDragFinished();
      return;
    }
    // Measured in viewport pixels: 2 across and 1 down make 3 and count as a drag. Less is a
    // click, so a slight shake does not finish a gesture.
    const bool moved = (event->pos() - press_position).manhattanLength() >= 3;
    if (drawing() && moved) {
      emit GestureFinished(draw.get_DrawMode(), draw.get_StartPoint(), end);
      event->accept();
      return;
    }
    emit SceneClicked(end);
  }
  QGraphicsView::mouseReleaseEvent(event);
}

void VyxGraphicsView::wheelEvent(QWheelEvent* event) {
  wheel_remainder += event->angleDelta().y();
  // Fine devices send small deltas: 50, 50, 50 gives 0, 0 and then 1 step, with 30 carried over.
  // The division truncates towards zero, so turning back works alike.
  const int steps = wheel_remainder / WHEEL_STEP;
  wheel_remainder -= steps * WHEEL_STEP;
  if (steps != 0) emit WheelSteps(steps, sceneAt(event->position().toPoint()));
  // Not passed to the base view, which would scroll as well.
  event->accept();
}

void VyxGraphicsView::keyPressEvent(QKeyEvent* event) {
  // The keys named here stop at the view and do not reach the scene's items.
  switch (event->key()) {
    case Qt::Key_Delete:
      emit DeleteRequested();
      return;
    case Qt::Key_Return:
    case Qt::Key_Enter:
      emit FinishRequested();
      return;
    case Qt::Key_Escape:
      emit CancelRequested();
      return;
    default:
      QGraphicsView::keyPressEvent(event);
  }
}

void VyxGraphicsView::resizeEvent(QResizeEvent* event) {
  QGraphicsView::resizeEvent(event);
  emit ViewChanged();
}

void VyxGraphicsView::scrollContentsBy(int dx, int dy) {
  // The base view moves the content first, so that listeners see the new position.
  QGraphicsView::scrollContentsBy(dx, dy);
  emit ViewChanged();
}
