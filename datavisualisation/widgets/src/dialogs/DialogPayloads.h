#ifndef VYX_WIDGETS_DIALOGS_DIALOG_PAYLOADS_H
#define VYX_WIDGETS_DIALOGS_DIALOG_PAYLOADS_H

// The results the analysis dialogs show, computed from an image handling (the image the widget
// shows) in the payload forms the dialog headers list. Positions are image pixels: 1-based, row 1
// at the bottom, in the orientation of the loaded image (flips and turns do not change them).

#include <QString>
#include <QStringList>
#include <QVariant>

#include <hux/hux_types.h>

namespace vyx {
class ImageHandling;
}

namespace vyx_dialogs {

// {llx, lly, urx, ury, min, max, mean, rms, npix, left_out} of the rectangle with the given corners
// (in any order), clipped to the image; empty without an image or when nothing of it lies on the
// image. Pixels without a finite value (NaN, infinite, undefined) are left out of the statistics
// and counted in left_out.
QVariantMap StatisticsPayload(vyx::ImageHandling& facade, double x1, double y1, double x2, double y2);

// The size x size pixels around (x, y) (size odd, 1..25): {x, y, n, values (top row first, NaN off
// the image and for an undefined pixel), rows (QVariantList per row, top first), columns (x
// numbers), row_numbers (y numbers, top first), width, height (of the image), min, max, mean, rms,
// npix, left_out (of the pixels on the image, as in StatisticsPayload)}; empty without an image.
QVariantMap TabularPayload(vyx::ImageHandling& facade, int x, int y, int size);

// Object information of the star nearest (x, y) within a box: {x, y (centre), fwhm_x, fwhm_y,
// background, peak, angle, gauss_x, gauss_y, sigma_x, sigma_y, volume, correlation}; empty when no
// object is found.
QVariantMap PickPayload(vyx::ImageHandling& facade, double x, double y, int box);
// The cursor pick: {x, y, value}.
QVariantMap CursorPickPayload(vyx::ImageHandling& facade, double x, double y);

// {x1, y1, x2, y2, dx, dy, pixels, dx_deg, dy_deg, degrees}: offsets end - start. The degrees come
// from the world coordinates of both ends (great-circle distance; dx_deg along right ascension
// times cos(declination)), else from the plate scale; they are missing without either.
QVariantMap DistancePayload(vyx::ImageHandling& facade, double x1, double y1, double x2, double y2);

// Values along the line at unit steps from start to end (both included).
QVariantList ProfilePayload(vyx::ImageHandling& facade, double x1, double y1, double x2, double y2);

// {min, max, counts, median}: counts of the pixel values from min to max, over the whole range of
// the values or from low to high: of an int image one bin per whole value (at most 10000, ends
// rounded), of a real one equal bins over the range itself. The median is that of the whole image.
// Pixels without a finite value are not counted. Empty without an image or for a range that is not
// one.
QVariantMap HistogramPayload(vyx::ImageHandling& facade);
QVariantMap HistogramPayload(vyx::ImageHandling& facade, double low, double high);
// {low, high} enclosing percentage per cent of the pixels that hold a value; empty without an image.
// The two are equal when the values span no range (a flat image).
QVariantList PercentageCutsPayload(vyx::ImageHandling& facade, double percentage);

// The header lines of the shown image.
QStringList HeaderPayload(vyx::ImageHandling& facade);

// One QVariantMap per HDU of a FITS file: {hdu, type ("IMAGE", "BINTABLE"...), name, naxis, width,
// height}; empty when the file cannot be read.
QVariantList HduListPayload(const QString& file);

// A binary table: {rows, columns, names (QStringList), data (QVariantList of QStringList rows, at
// most max_rows)}; empty for a null table.
QVariantMap TablePayload(const hux_table* table, int max_rows);

}  // namespace vyx_dialogs

#endif
