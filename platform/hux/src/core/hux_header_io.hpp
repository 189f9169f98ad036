// Reading and writing FITS headers as property lists, card by card.
#ifndef HUX_HEADER_IO_HPP
#define HUX_HEADER_IO_HPP

#include <hux/hux_propertylist.h>

#include <fitsio.h>

#include <string>

namespace hux::core {

// Header of 80-byte cards (as a file holds them) as a new list; null with the error recorded.
hux_propertylist* parseHeaderCards(const std::string& cards, const char* where);
// Writes every non-structural property of list into the current HDU; false with the error recorded.
bool writeHeader(fitsfile* file, const hux_propertylist* list, const char* where);
// True for keywords that describe the data layout and are written by the library itself.
bool isStructuralKeyword(const std::string& name);
// The 80-character card of a property with a value, or "" when it has no standard card form.
std::string formatCard(const hux_property* property);

}  // namespace hux::core

#endif
