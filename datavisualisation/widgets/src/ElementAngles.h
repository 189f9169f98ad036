#ifndef VYX_WIDGETS_ELEMENT_ANGLES_H
#define VYX_WIDGETS_ELEMENT_ANGLES_H

// Angles a person types or reads (the graphical elements' rotation, the slit's angle, the pick's
// major axis) turn from +x towards +y of the image's axes as displayed: counterclockwise on the
// screen, where the image's y axis points up. An overlay element's rotation turns the other way
// (the scene's y axis points down), and turns a cross, an ellipse or a rectangle only when positive.

namespace vyx_widgets {

// The element rotation, in [0, 360), that shows an element turned counterclockwise by degrees.
float ElementRotation(double degrees);

// The counterclockwise angle, in (-180, 180], of an element rotation.
double ShownAngle(float rotation_deg);

}  // namespace vyx_widgets

#endif
