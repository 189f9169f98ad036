// RAII handle of an open FITS file. Paths are taken literally (cfitsio disk-file calls): no
// extended file-name syntax, no URL.
#ifndef HUX_FITSFILE_HPP
#define HUX_FITSFILE_HPP

#include "hux_hdu_scan.hpp"

#include <hux/hux_error.h>

#include <fitsio.h>

#include <memory>
#include <string>

namespace hux::core {

class FitsFile {
 public:
  enum class Mode { ReadOnly, ReadWrite };

  // Opens an existing file at its primary HDU; null with the error recorded under where.
  static std::unique_ptr<FitsFile> open(const char* filename, Mode mode, const char* where);
  // Creates a new, empty file; the path must not exist yet.
  static std::unique_ptr<FitsFile> create(const std::string& filename, const char* where);

  ~FitsFile();
  FitsFile(const FitsFile&) = delete;
  FitsFile& operator=(const FitsFile&) = delete;

  fitsfile* get() const { return file; }

  // Moves to HDU number hdu (0 the primary); false with HUX_ERROR_DATA_NOT_FOUND when absent.
  bool moveTo(long long hdu, const char* where);
  // False with HUX_ERROR_BAD_FILE_FORMAT when the current HDU declares more data than the file holds
  // after its header (checked before anything is allocated for the data).
  bool checkDataInFile(const char* where);
  // Number of HDUs of the file, or -1 with the error recorded.
  int countHdus(const char* where);
  // Closes the file and reports whether everything written reached it.
  bool close(const char* where);
  // True when the file opened is the one identity describes (same file, size and time).
  bool hasIdentity(const FileIdentity& identity) const { return identity == opened; }

 private:
  FitsFile(fitsfile* handle, const FileIdentity& identity) : file(handle), size(identity.size), opened(identity) {}
  fitsfile* file;
  long long size;
  FileIdentity opened;
};

// Records a cfitsio failure (status != 0) as code under where, with cfitsio's text; gives false.
// A zero status gives true and records nothing.
bool fitsOk(int status, hux_error_code code, const char* where, const char* context = nullptr);

}  // namespace hux::core

#endif
