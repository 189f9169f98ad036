#ifndef VYX_SIMULATOR_DUMP_FILE_H
#define VYX_SIMULATOR_DUMP_FILE_H

#include <cstdint>
#include <string>

// Names of the subscriber simulator's FITS dumps. The name comes from the sample's time text,
// which the publisher supplies: it is reduced to a plain file name that stays in the dump
// folder, and an existing file is never replaced.
namespace vyx {
namespace simulator {

// The time text with every character outside [A-Za-z0-9._:+-] replaced by "_" and leading dots
// removed, at most 200 characters.
std::string DumpFileStem(const std::string& timestamp);

// Creates an empty file "<folder>/<stem>_subscriber_dump.fits" that did not exist before, or,
// when that name is taken, "<stem>_<sample id>_subscriber_dump.fits", then
// "<stem>_<sample id>_<n>_subscriber_dump.fits" (n from 1), and gives its path. The caller writes
// the dump over it. Empty, with errno set, when no file could be created.
std::string ReserveDumpFile(const std::string& folder, const std::string& stem, int32_t sample_id);

}  // namespace simulator
}  // namespace vyx

#endif
