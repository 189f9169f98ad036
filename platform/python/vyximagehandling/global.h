// Headers the generator parses for the image-handling binding.
#include "vyx/ImageHandling.h"
