// Statistics objects: creation, getters and dump.
#include "hux_drs_guard.hpp"
#include "hux_drs_stats.hpp"

#include <cstdio>

using hux::drs::guarded;
using hux::drs::Window;

namespace {

// Member of a statistics object that was made with `option`; failure otherwise.
template <typename Field>
Field statsField(const char* where, const hux_stats* stats, unsigned option, Field hux_stats::*member, Field failure) {
  // Null has to be ruled out first, because the option test below reads stats->what. Both failures
  // return the value the caller passed in, and 0.0 is also a possible minimum or mean, so only the
  // error state tells a failed getter from a computed zero.
  if (stats == nullptr) {
    hux_error_set_message(where, HUX_ERROR_NULL_INPUT, "statistics are null");
    return failure;
  }
  // An option of 0 skips this test. The pixel count uses that, since it is read whatever set of
  // statistics was asked for.
  if (option != 0 && (stats->what & option) == 0) {
    hux_error_set_message(where, HUX_ERROR_ILLEGAL_INPUT, "statistic %u was not computed", option);
    return failure;
  }
  return stats->*member;
}

// Shared by both constructors: a null window stands for the whole image. The null pointer handed
// to guarded has the same type as the lambda's result, which is why both nulls are cast
// explicitly.
hux_stats* newStats(const char* where, const hux_image* image, const Window* window, unsigned what) {
  return guarded(where, static_cast<hux_stats*>(nullptr), [&] {
    // The image is checked before wholeImage and computeStats receive it, so neither has to be
    // called with an image that failed the check.
    if (!hux::drs::checkImage(image, where)) {
      return static_cast<hux_stats*>(nullptr);
    }
    // release() gives up the smart pointer's ownership, so the raw pointer belongs to the C
    // caller, who must hand it to hux_stats_delete.
    return hux::drs::computeStats(image, window != nullptr ? *window : hux::drs::wholeImage(image), what, where)
        .release();
  });
}

}  // namespace

extern "C" {

hux_stats* hux_stats_new_from_image(const hux_image* image, unsigned what) {
  // __func__ is taken here and not in newStats, so that an error names the public function the
  // caller used.
  return newStats(__func__, image, nullptr, what);
}

hux_stats* hux_stats_new_from_image_window(const hux_image* image, unsigned what, hux_size llx, hux_size lly,
                                           hux_size urx, hux_size ury) {
  // The fields are filled by position, lower left corner before upper right. The window lives on
  // this stack frame, and newStats only needs it until it returns.
  const Window window{llx, lly, urx, ury};
  return newStats(__func__, image, &window, what);
}

// Deleting a null pointer does nothing in C++, so null needs no test here.
void hux_stats_delete(hux_stats* stats) { delete stats; }

// Field is deduced from the member and from -1LL together, so this compiles only while npix is a
// long long.
hux_size hux_stats_get_npix(const hux_stats* stats) { return statsField(__func__, stats, 0, &hux_stats::npix, -1LL); }

// The explicit statsField<type> turns off that deduction, so a plain -1 converts to hux_size.
// __func__ expands inside each generated getter and gives the error that getter's name.
#define HUX_DRS_STATS_FIELD(type, name, option, member, failure)                   \
  type hux_stats_get_##name(const hux_stats* stats) {                              \
    return statsField<type>(__func__, stats, option, &hux_stats::member, failure); \
  }

// The x and y getters of a position or centroid test the same bit, so both coordinates become
// available together. Integer positions fail with -1, the floating-point values with 0.0.
HUX_DRS_STATS_FIELD(double, min, HUX_STATS_MIN, min, 0.0)
HUX_DRS_STATS_FIELD(double, max, HUX_STATS_MAX, max, 0.0)
HUX_DRS_STATS_FIELD(double, mean, HUX_STATS_MEAN, mean, 0.0)
HUX_DRS_STATS_FIELD(double, median, HUX_STATS_MEDIAN, median, 0.0)
HUX_DRS_STATS_FIELD(double, stdev, HUX_STATS_STDEV, stdev, 0.0)
HUX_DRS_STATS_FIELD(double, flux, HUX_STATS_FLUX, flux, 0.0)
HUX_DRS_STATS_FIELD(double, absflux, HUX_STATS_ABSFLUX, absflux, 0.0)
HUX_DRS_STATS_FIELD(double, sqflux, HUX_STATS_SQFLUX, sqflux, 0.0)
HUX_DRS_STATS_FIELD(hux_size, min_x, HUX_STATS_MINPOS, minX, -1)
HUX_DRS_STATS_FIELD(hux_size, min_y, HUX_STATS_MINPOS, minY, -1)
HUX_DRS_STATS_FIELD(hux_size, max_x, HUX_STATS_MAXPOS, maxX, -1)
HUX_DRS_STATS_FIELD(hux_size, max_y, HUX_STATS_MAXPOS, maxY, -1)
HUX_DRS_STATS_FIELD(double, centroid_x, HUX_STATS_CENTROID, centroidX, 0.0)
HUX_DRS_STATS_FIELD(double, centroid_y, HUX_STATS_CENTROID, centroidY, 0.0)
HUX_DRS_STATS_FIELD(double, median_dev, HUX_STATS_MEDIAN_DEV, medianDev, 0.0)
HUX_DRS_STATS_FIELD(double, mad, HUX_STATS_MAD, mad, 0.0)

#undef HUX_DRS_STATS_FIELD

hux_error_code hux_stats_dump(const hux_stats* stats, unsigned what, FILE* stream) {
  if (stats == nullptr || stream == nullptr) {
    return hux_error_set_message(__func__, HUX_ERROR_NULL_INPUT, nullptr);
  }
  // This keeps the requested bits that were not computed: a request of binary 101 against computed
  // 001 leaves 100. One such bit refuses the whole dump before anything is written.
  if ((what & ~stats->what) != 0) {
    return hux_error_set_message(__func__, HUX_ERROR_ILLEGAL_INPUT, "statistics %u were not computed",
                                 what & ~stats->what);
  }
  struct Line {
    unsigned option;
    const char* name;
    double value;
  };
  // Every member is copied here, computed or not; the loop below prints only what was requested,
  // and the check above has limited that to computed values. Both centroid rows share one bit and
  // appear together. Pixel positions are pairs of integers and are printed separately.
  const Line lines[] = {{HUX_STATS_MIN, "min", stats->min},
                        {HUX_STATS_MAX, "max", stats->max},
                        {HUX_STATS_MEAN, "mean", stats->mean},
                        {HUX_STATS_MEDIAN, "median", stats->median},
                        {HUX_STATS_STDEV, "stdev", stats->stdev},
                        {HUX_STATS_FLUX, "flux", stats->flux},
                        {HUX_STATS_ABSFLUX, "absflux", stats->absflux},
                        {HUX_STATS_SQFLUX, "sqflux", stats->sqflux},
                        {HUX_STATS_CENTROID, "centroid_x", stats->centroidX},
                        {HUX_STATS_CENTROID, "centroid_y", stats->centroidY},
                        {HUX_STATS_MEDIAN_DEV, "median_dev", stats->medianDev},
                        {HUX_STATS_MAD, "mad", stats->mad}};
  // The pixel count is written even when what is 0.
  bool ok = std::fprintf(stream, "npix: %lld\n", stats->npix) > 0;
  for (const Line& line : lines) {
    if ((what & line.option) != 0) {
      // Once a write has failed, ok short-circuits and nothing more is sent to the stream.
      // Seventeen significant digits are enough to read the same double back.
      ok = ok && std::fprintf(stream, "%s: %.17g\n", line.name, line.value) > 0;
    }
  }
  if ((what & HUX_STATS_MINPOS) != 0) {
    ok = ok && std::fprintf(stream, "min_pos: %lld %lld\n", stats->minX, stats->minY) > 0;
  }
  if ((what & HUX_STATS_MAXPOS) != 0) {
    ok = ok && std::fprintf(stream, "max_pos: %lld %lld\n", stats->maxX, stats->maxY) > 0;
  }
  // The stream is neither flushed nor closed here; both stay with the caller.
  return ok ? HUX_ERROR_NONE : hux_error_set_message(__func__, HUX_ERROR_FILE_IO, "writing the statistics failed");
}

}  // extern "C"
