/*
 * Computes the results the analysis dialogs show and packs them into QVariant maps and lists. The
 * image functions take pixels, fits and coordinates from the handling and do the clipping, range
 * checks and bin choice here; two others read a FITS file and a table. Nothing is kept between
 * calls, so their order does not matter. A request that cannot be met gives an empty result or
 * lacks some keys, and callers must test for that.
 */
#include "dialogs/DialogPayloads.h"

#include <hux/hux_array.h>
#include <hux/hux_image.h>
#include <hux/hux_table.h>

#include <algorithm>
#include <charconv>
#include <cmath>
#include <cstdint>
#include <limits>
#include <vector>

#include "dialogs/DialogParts.h"
#include "vyx/DataFile.h"
#include "vyx/ImageHandling.h"

namespace vyx_dialogs {

namespace {

constexpr double kPi = 3.14159265358979323846;
constexpr double kDegree = kPi / 180.0;

void Merge(QVariantMap& payload, const QVariantMap& entries) {
  for (auto entry = entries.cbegin(); entry != entries.cend(); ++entry) payload.insert(entry.key(), entry.value());
}

bool HasImage(vyx::ImageHandling& facade) { return facade.get_Image() != nullptr; }

bool OnImage(vyx::ImageHandling& facade, int x, int y) {
  return x >= 1 && y >= 1 && x <= facade.get_ImageWidth() && y <= facade.get_ImageHeight();
}

int ClampTo(double value, int low, int high) {
  if (!(value >= low)) return low;
  if (value > high) return high;
  return static_cast<int>(value);
}

// Great-circle distance of two sky positions in degrees.
double SkyDistance(double alpha1, double delta1, double alpha2, double delta2) {
  // Haversine form, which stays accurate for small separations. It needs no wrap at 360: from
  // alpha 359.9 to 0.1 on the equator the half difference is -179.9 degrees, whose squared sine is
  // that of 0.1 degrees, so the result is 0.2.
  const double a = std::sin((delta2 - delta1) * kDegree / 2.0);
  const double b = std::sin((alpha2 - alpha1) * kDegree / 2.0);
  const double h = a * a + std::cos(delta1 * kDegree) * std::cos(delta2 * kDegree) * b * b;
  // Rounding can lift the root just above 1 for opposite points, where asin would give NaN.
  return 2.0 * std::asin(std::min(1.0, std::sqrt(h))) / kDegree;
}

bool Integral(hux_type type) { return type == HUX_TYPE_INT || type == HUX_TYPE_LONG_LONG; }

// A number as it is stored: integers exactly, real numbers with the fewest digits that read back
// as the same float or double; "null" for an undefined one.
QString StoredNumber(hux_type type, int invalid, long long integer, double real) {
  if (invalid != 0) return QStringLiteral("null");
  if (Integral(type)) return QString::number(integer);
  char text[64];
  // The cast picks the float overload: a stored 0.1f prints as 0.1, while the same value as a
  // double would print as 0.10000000149011612.
  const std::to_chars_result written = type == HUX_TYPE_FLOAT
                                           ? std::to_chars(text, text + sizeof text, static_cast<float>(real))
                                           : std::to_chars(text, text + sizeof text, real);
  // to_chars writes no closing zero, so the length comes from the end pointer.
  return QString::fromLatin1(text, static_cast<int>(written.ptr - text));
}

QString CellText(const hux_table* table, const char* name, hux_size row) {
  const hux_type type = hux_table_get_column_type(table, name);
  if (type == HUX_TYPE_STRING) {
    const char* text = hux_table_get_string(table, name, row);
    return text != nullptr ? QString::fromUtf8(text).trimmed() : QStringLiteral("null");
  }
  // Integers take the long long path because a double holds them exactly only up to 2^53. The
  // value of the path not taken is zero, and StoredNumber does not look at it.
  const bool integral = Integral(type);
  int invalid = 0;
  if (hux_table_get_column_depth(table, name) > 1) {
    const hux_array* array = hux_table_get_array(table, name, row);
    // A missing array leaves the cell blank, unlike a missing text, which shows as null.
    if (array == nullptr) return QString();
    QStringList elements;
    for (hux_size i = 0; i < hux_array_get_size(array); ++i) {
      const long long integer = integral ? hux_array_get_long_long(array, i, &invalid) : 0;
      const double real = integral ? 0.0 : hux_array_get(array, i, &invalid);
      elements.append(StoredNumber(type, invalid, integer, real));
    }
    return elements.join(QStringLiteral(" "));
  }
  const long long integer = integral ? hux_table_get_long_long(table, name, row, &invalid) : 0;
  const double real = integral ? 0.0 : hux_table_get(table, name, row, &invalid);
  return StoredNumber(type, invalid, integer, real);
}

// Whether low..high is a range whose rounded ends and bin count fit 64-bit integers.
bool Countable(double low, double high) {
  // The widest span, -1e15 to 1e15, has 2e15 + 1 whole values, far inside 64 bits. The limit is
  // also below 2^53, so rounded ends turn back into doubles exactly. NaN fails the comparisons.
  const double limit = 1e15;
  return std::abs(low) <= limit && std::abs(high) <= limit && low <= high;
}

// Whether the shown image holds real (floating-point) values.
bool RealValued(vyx::ImageHandling& facade) {
  const hux_image* image = facade.get_Image();
  return image != nullptr && hux_image_get_type(image) != HUX_TYPE_INT;
}

// Bins of a histogram of real values: about the square root of the pixel count, 10 to 1000.
int RealBins(vyx::ImageHandling& facade) {
  // Multiplied as doubles, since the product of two int sizes can overflow. 5 x 5 pixels give 10
  // bins, 300 x 300 give 300 and 2000 x 2000 give 1000.
  const double pixels = static_cast<double>(facade.get_ImageWidth()) * static_cast<double>(facade.get_ImageHeight());
  return static_cast<int>(std::min(1000.0, std::max(10.0, std::round(std::sqrt(pixels)))));
}

}  // namespace

QVariantMap StatisticsPayload(vyx::ImageHandling& facade, double x1, double y1, double x2, double y2) {
  QVariantMap payload;
  if (!HasImage(facade)) return payload;
  const int width = facade.get_ImageWidth();
  const int height = facade.get_ImageHeight();
  const double left = std::min(x1, x2);
  const double right = std::max(x1, x2);
  const double bottom = std::min(y1, y2);
  const double top = std::max(y1, y2);
  // This must come before the clamping, which would pull a rectangle beside the image onto its
  // edge pixels. With a width of 100, left = 100.9 still means column 100, while left = 101 is off
  // the image.
  if (right < 1 || top < 1 || left >= width + 1 || bottom >= height + 1) return payload;
  const int llx = ClampTo(left, 1, width);
  const int lly = ClampTo(bottom, 1, height);
  const int urx = ClampTo(right, 1, width);
  const int ury = ClampTo(top, 1, height);
  ValueSummary summary;
  for (int y = lly; y <= ury; ++y) {
    for (int x = llx; x <= urx; ++x) summary.Add(facade.ImagePixelFromImage(x, y));
  }
  payload = {{"llx", llx}, {"lly", lly}, {"urx", urx}, {"ury", ury}};
  Merge(payload, summary.Payload());
  return payload;
}

QVariantMap TabularPayload(vyx::ImageHandling& facade, int x, int y, int size) {
  QVariantMap payload;
  if (!HasImage(facade)) return payload;
  // Setting the lowest bit makes the size odd, so that (x, y) is the centre cell: 8 becomes 9, 30
  // becomes 31 and is cut to 25, and 0 or less ends as 1.
  const int n = std::max(1, std::min(25, size | 1));
  const int half = n / 2;
  QVariantList values;
  QVariantList rows;
  QVariantList columns;
  QVariantList row_numbers;
  ValueSummary summary;
  for (int column = x - half; column <= x + half; ++column) columns.append(column);
  for (int row = y + half; row >= y - half; --row) {
    row_numbers.append(row);
    QVariantList row_values;
    for (int column = x - half; column <= x + half; ++column) {
      const double value = OnImage(facade, column, row) ? facade.ImagePixelFromImage(column, row)
                                                        : std::numeric_limits<double>::quiet_NaN();
      // The NaN that fills cells off the image must not reach the summary, or it would be counted
      // in left_out.
      if (OnImage(facade, column, row)) summary.Add(value);
      row_values.append(value);
      values.append(value);
    }
    // The QVariant wrapper keeps the row as one element; appending the bare list would add its
    // cells one by one.
    rows.append(QVariant(row_values));
  }
  payload = {{"x", x},
             {"y", y},
             {"n", n},
             {"values", values},
             {"rows", rows},
             {"columns", columns},
             {"row_numbers", row_numbers},
             {"width", facade.get_ImageWidth()},
             {"height", facade.get_ImageHeight()}};
  Merge(payload, summary.Payload());
  return payload;
}

QVariantMap PickPayload(vyx::ImageHandling& facade, double x, double y, int box) {
  QVariantMap payload;
  if (!HasImage(facade)) return payload;
  double angle = 0.0;
  double background = 0.0;
  double peak = 0.0;
  double fwhm_x = -1.0;
  double fwhm_y = -1.0;
  double centre_x = 0.0;
  double centre_y = 0.0;
  if (!facade.GetObjectInformation(x, y, box, &angle, &background, &peak, &fwhm_x, &fwhm_y, &centre_x, &centre_y)) {
    return payload;
  }
  payload = {{"x", centre_x}, {"y", centre_y}, {"fwhm_x", fwhm_x}, {"fwhm_y", fwhm_y}, {"background", background},
             {"peak", peak},  {"angle", angle}};
  double gauss_background = 0.0;
  double volume = 0.0;
  double correlation = 0.0;
  double gauss_x = 0.0;
  double gauss_y = 0.0;
  double sigma_x = 0.0;
  double sigma_y = 0.0;
  // The fit is given the measured centre, not the position asked for. If it fails, the payload
  // keeps the seven entries above and lacks the gauss, sigma, volume and correlation keys.
  if (facade.GetGaussianParameters(centre_x, centre_y, box, &gauss_background, &volume, &correlation, &gauss_x,
                                   &gauss_y, &sigma_x, &sigma_y)) {
    Merge(payload, {{"gauss_x", gauss_x},
                    {"gauss_y", gauss_y},
                    {"sigma_x", sigma_x},
                    {"sigma_y", sigma_y},
                    {"volume", volume},
                    {"correlation", correlation}});
  }
  return payload;
}

QVariantMap CursorPickPayload(vyx::ImageHandling& facade, double x, double y) {
  if (!HasImage(facade)) return {};
  return {{"x", x}, {"y", y}, {"value", facade.ImagePixelFromImage(x, y)}};
}

QVariantMap DistancePayload(vyx::ImageHandling& facade, double x1, double y1, double x2, double y2) {
  double dx = 0.0;
  double dy = 0.0;
  const double pixels = facade.GetImagePixelDistance(x1, y1, x2, y2, &dx, &dy);
  QVariantMap payload{{"x1", x1}, {"y1", y1}, {"x2", x2}, {"y2", y2}, {"dx", dx}, {"dy", dy}, {"pixels", pixels}};
  double alpha1 = 0.0;
  double delta1 = 0.0;
  double alpha2 = 0.0;
  double delta2 = 0.0;
  if (facade.WorldCoordinatesDegreesFromImage(x1, y1, &alpha1, &delta1) &&
      facade.WorldCoordinatesDegreesFromImage(x2, y2, &alpha2, &delta2)) {
    double d_alpha = alpha2 - alpha1;
    // Takes the short way round: from 359.9 to 0.1 the difference is -359.8, which becomes 0.2.
    if (d_alpha > 180.0) d_alpha -= 360.0;
    if (d_alpha < -180.0) d_alpha += 360.0;
    // The cosine of the mean declination shortens the step in right ascension: 0.2 degrees at
    // declination 60 become 0.1. This is a flat approximation, so over long distances dx_deg and
    // dy_deg do not combine exactly to degrees.
    Merge(payload, {{"dx_deg", d_alpha * std::cos((delta1 + delta2) / 2.0 * kDegree)},
                    {"dy_deg", delta2 - delta1},
                    {"degrees", SkyDistance(alpha1, delta1, alpha2, delta2)}});
  } else if (facade.GetPixelToDegreesScalingFactor() > 0.0) {
    double dx_deg = 0.0;
    double dy_deg = 0.0;
    const double degrees = facade.GetImagePixelDistanceDegrees(x1, y1, x2, y2, &dx_deg, &dy_deg);
    Merge(payload, {{"dx_deg", dx_deg}, {"dy_deg", dy_deg}, {"degrees", degrees}});
  }
  return payload;
}

QVariantList ProfilePayload(vyx::ImageHandling& facade, double x1, double y1, double x2, double y2) {
  QVariantList values;
  if (!HasImage(facade)) return values;
  const double length = std::hypot(x2 - x1, y2 - y1);
  // Rounded up so that points lie at most one pixel apart: a length of 2.5 gives 3 steps and 4
  // values. The cap bounds the list at 100001 values, and longer lines are sampled more coarsely.
  const int steps = static_cast<int>(std::min(100000.0, std::ceil(length)));
  for (int i = 0; i <= steps; ++i) {
    // A line of length zero has no steps and gives the one value at its start.
    const double t = steps > 0 ? static_cast<double>(i) / steps : 0.0;
    const double x = x1 + (x2 - x1) * t;
    const double y = y1 + (y2 - y1) * t;
    const bool on_image = OnImage(facade, static_cast<int>(std::floor(x)), static_cast<int>(std::floor(y)));
    // Points off the image stay in the list as NaN, so the index still tells the position along
    // the line.
    values.append(on_image ? facade.ImagePixelFromImage(x, y) : std::numeric_limits<double>::quiet_NaN());
  }
  return values;
}

QVariantMap HistogramPayload(vyx::ImageHandling& facade) {
  if (!HasImage(facade)) return {};
  return HistogramPayload(facade, facade.get_ImagePixelMin(), facade.get_ImagePixelMax());
}

QVariantMap HistogramPayload(vyx::ImageHandling& facade, double low, double high) {
  // The negated comparison refuses NaN as well as a reversed range; low == high is allowed.
  if (!HasImage(facade) || !std::isfinite(facade.get_ImagePixelMin()) || !std::isfinite(facade.get_ImagePixelMax()) ||
      !(low <= high) || !std::isfinite(low) || !std::isfinite(high)) {
    return {};
  }
  std::vector<int> bins;
  double first = low;
  double last = high;
  if (RealValued(facade)) {
    facade.GetHistogramValuesFromImage(low, high, RealBins(facade), bins);
  } else {
    // Whole values: one bin per value (at most 10000 bins), from the rounded ends.
    if (!Countable(low, high)) return {};
    // llround comes after the Countable test because its result is unspecified for values that do
    // not fit. A range of 0.4 to 9.6 is counted from 0 to 10, and these ends are what min and max
    // report.
    const auto rounded_low = static_cast<int64_t>(std::llround(low));
    const auto rounded_high = static_cast<int64_t>(std::llround(high));
    facade.GetHistogramFromImage(rounded_low, rounded_high, bins);
    first = static_cast<double>(rounded_low);
    last = static_cast<double>(rounded_high);
  }
  if (bins.empty()) return {};
  QVariantList counts;
  for (int count : bins) counts.append(count);
  return {{"min", first}, {"max", last}, {"counts", counts}, {"median", facade.GetMedianFromImage()}};
}

QVariantList PercentageCutsPayload(vyx::ImageHandling& facade, double percentage) {
  if (!HasImage(facade) || !(percentage > 0.0) || percentage > 100.0) return {};
  double low = -1.0;
  double high = -1.0;
  facade.GetCutValuesPercentageFromImage(percentage, &low, &high);
  // The pair of -1.0 set above marks that no cuts were found. Both must match, since one cut of
  // -1.0 alone is a valid value.
  if (low == -1.0 && high == -1.0) return {};
  return QVariantList{low, high};
}

QStringList HeaderPayload(vyx::ImageHandling& facade) {
  QStringList lines;
  for (const std::string& line : facade.GetFITSHeader()) lines.append(QString::fromStdString(line));
  return lines;
}

QVariantList HduListPayload(const QString& file) {
  QVariantList hdus;
  vyx::DataFile data_file;
  if (!data_file.OpenFile(file.toStdString(), 0)) return hdus;
  auto entry = [](int hdu, const vyx::FitsExtension& info) {
    return QVariant(QVariantMap{{"hdu", hdu},
                                {"type", QString::fromStdString(info.extension)},
                                {"name", QString::fromStdString(info.extensionName)},
                                {"naxis", info.number_axis},
                                {"width", info.image_width},
                                {"height", info.image_height}});
  };
  hdus.append(entry(0, data_file.get_PrimaryHDUInfo()));
  const int extensions = data_file.get_NumberExtensions();
  for (int i = 1; i <= extensions; ++i) {
    const vyx::FitsExtension* info = data_file.get_FitsExtensionInfo(i);
    // An extension without information is skipped, so the place in the list can differ from hdu.
    if (info != nullptr) hdus.append(entry(i, *info));
  }
  return hdus;
}

QVariantMap TablePayload(const hux_table* table, int max_rows) {
  QVariantMap payload;
  if (table == nullptr) return payload;
  const hux_size rows = hux_table_get_nrow(table);
  const hux_size columns = hux_table_get_ncol(table);
  QStringList names;
  for (hux_size c = 0; c < columns; ++c) {
    const char* name = hux_table_get_column_name(table, c);
    names.append(name != nullptr ? QString::fromUtf8(name) : QString());
  }
  QVariantList data;
  // A negative max_rows is raised to 0 before it becomes a hux_size. For 5000 rows and a max_rows
  // of 200, data holds 200 rows while rows still says 5000.
  const hux_size shown = std::min<hux_size>(rows, std::max(0, max_rows));
  for (hux_size r = 0; r < shown; ++r) {
    QStringList cells;
    // The UTF-8 bytes are a temporary that lives until CellText returns, so the pointer must not
    // be kept.
    for (const QString& name : names) cells.append(CellText(table, name.toUtf8().constData(), r));
    data.append(cells);
  }
  return {{"rows", static_cast<qlonglong>(rows)},
          {"columns", static_cast<qlonglong>(columns)},
          {"names", names},
          {"data", data}};
}

}  // namespace vyx_dialogs
