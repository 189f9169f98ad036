/*
 * Lends tests the image handling that the widget's private state owns.
 */
#include "ImageWidgetFixture.h"
#include "ImageWidgetState.h"
#include "vyx/ImageHandling.h"

vyx::ImageHandling* ImageWidgetTestAccess::Facade(VyxImageWidget* widget) { return widget->d->image_handling.get(); }
