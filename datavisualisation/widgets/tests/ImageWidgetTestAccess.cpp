#include "ImageWidgetFixture.h"
#include "vyx/ImageHandling.h"

vyx::ImageHandling* ImageWidgetTestAccess::Facade(VyxImageWidget* widget) { return widget->image_handling.get(); }
