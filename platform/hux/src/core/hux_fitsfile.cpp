// RAII handle of an open FITS file.
#include "hux_fitsfile.hpp"

#include "hux_hdu_scan.hpp"

#include <sys/stat.h>

#include <cerrno>
#include <cstring>
#include <new>

namespace hux::core {

// Owns a cfitsio handle and turns cfitsio status values into the library's last error. A file is
// opened or created through a factory that gives null on failure, then positioned with moveTo,
// which counts HDUs from 0. checkDataInFile judges the current HDU, so the move has to come first.
// close reports whether closing worked, while the destructor closes quietly when close was not
// called.
bool fitsOk(int status, hux_error_code code, const char* where, const char* context) {
  if (status == 0) {
    return true;
  }
  char text[FLEN_STATUS] = {0};
  fits_get_errstatus(status, text);
  // cfitsio keeps its own message stack; emptying it stops old messages from turning up beside a
  // later error.
  fits_clear_errmsg();
  hux_error_set_message(where, code, "%s%s%s (cfitsio status %d)", context != nullptr ? context : "",
                        context != nullptr ? ": " : "", text, status);
  return false;
}

std::unique_ptr<FitsFile> FitsFile::open(const char* filename, Mode mode, const char* where) {
  if (filename == nullptr) {
    hux_error_set_message(where, HUX_ERROR_NULL_INPUT, "file name is null");
    return nullptr;
  }
  struct stat info {};
  // Asking the system first gives a missing file its own error code and reason, and lets
  // directories and pipes be refused before cfitsio opens them.
  if (::stat(filename, &info) != 0) {
    hux_error_set_message(where, HUX_ERROR_FILE_NOT_FOUND, "%s: %s", filename, std::strerror(errno));
    return nullptr;
  }
  if (!S_ISREG(info.st_mode)) {
    hux_error_set_message(where, HUX_ERROR_FILE_IO, "%s is not a regular file", filename);
    return nullptr;
  }
  fitsfile* handle = nullptr;
  int status = 0;
  // The diskfile call takes the name literally, so brackets in a file name are not read as
  // cfitsio's extended syntax.
  fits_open_diskfile(&handle, filename, mode == Mode::ReadWrite ? READWRITE : READONLY, &status);
  if (!fitsOk(status, HUX_ERROR_BAD_FILE_FORMAT, where, filename)) {
    // A handle set in spite of the error is closed under a separate status.
    if (handle != nullptr) {
      int ignored = 0;
      fits_close_file(handle, &ignored);
    }
    return nullptr;
  }
  return std::unique_ptr<FitsFile>(new FitsFile(handle, identityFrom(info)));
}

std::unique_ptr<FitsFile> FitsFile::create(const std::string& filename, const char* where) {
  fitsfile* handle = nullptr;
  int status = 0;
  // An existing file is not overwritten: cfitsio reports an error instead.
  fits_create_diskfile(&handle, filename.c_str(), &status);
  if (!fitsOk(status, HUX_ERROR_FILE_NOT_CREATED, where, filename.c_str())) {
    return nullptr;
  }
  return std::unique_ptr<FitsFile>(new FitsFile(handle, FileIdentity()));
}

FitsFile::~FitsFile() {
  // close() leaves null here, so the handle is not closed twice. A failure at this point is
  // dropped, so code that writes should call close() and test its result.
  if (file != nullptr) {
    int status = 0;
    fits_close_file(file, &status);
    fits_clear_errmsg();
  }
}

bool FitsFile::moveTo(long long hdu, const char* where) {
  // The bound also keeps the cast to int and the added 1 within range.
  if (hdu < 0 || hdu > 100000) {
    hux_error_set_message(where, HUX_ERROR_ACCESS_OUT_OF_RANGE, "HDU %lld", hdu);
    return false;
  }
  int status = 0;
  int type = 0;
  // cfitsio counts HDUs from 1, so HDU 0 is asked for as 1.
  fits_movabs_hdu(file, static_cast<int>(hdu) + 1, &type, &status);
  // Both statuses mean the file ends before this HDU, which callers can tell from a damaged file
  // by the error code.
  if (status == END_OF_FILE || status == BAD_HDU_NUM) {
    fits_clear_errmsg();
    hux_error_set_message(where, HUX_ERROR_DATA_NOT_FOUND, "the file has no HDU %lld", hdu);
    return false;
  }
  return fitsOk(status, HUX_ERROR_BAD_FILE_FORMAT, where);
}

bool FitsFile::checkDataInFile(const char* where) {
  const IntegerKey key = [this](const char* name, long long* value) {
    // Fresh for each keyword, because cfitsio calls do nothing when handed a non-zero status. A
    // missing keyword gives false and leaves value untouched.
    int status = 0;
    LONGLONG number = 0;
    fits_read_key_lnglng(file, name, &number, nullptr, &status);
    if (status != 0) {
      fits_clear_errmsg();
      return false;
    }
    *value = number;
    return true;
  };
  const long long declared = declaredDataBytes(key);
  LONGLONG headerStart = 0;
  LONGLONG dataStart = 0;
  LONGLONG dataEnd = 0;
  int status = 0;
  fits_get_hduaddrll(file, &headerStart, &dataStart, &dataEnd, &status);
  if (!fitsOk(status, HUX_ERROR_BAD_FILE_FORMAT, where)) {
    return false;
  }
  if (declared < 0) {
    hux_error_set_message(where, HUX_ERROR_BAD_FILE_FORMAT, "the HDU's layout keywords give no data size");
    return false;
  }
  // With 5760 bytes in the file and data starting at 2880, 2880 are held, so a declared 4000 is
  // refused. A start past the end counts as 0 rather than a negative number.
  const long long held = size > dataStart ? size - dataStart : 0;
  if (declared > held) {
    hux_error_set_message(where, HUX_ERROR_BAD_FILE_FORMAT,
                          "the HDU declares %lld data bytes, the file holds %lld after its header", declared, held);
    return false;
  }
  return true;
}

int FitsFile::countHdus(const char* where) {
  int status = 0;
  int count = 0;
  fits_get_num_hdus(file, &count, &status);
  return fitsOk(status, HUX_ERROR_BAD_FILE_FORMAT, where) ? count : -1;
}

bool FitsFile::close(const char* where) {
  int status = 0;
  fits_close_file(file, &status);
  // Cleared even when closing failed, so the destructor does not close the handle again. The other
  // methods need an open handle and must not be called after this.
  file = nullptr;
  return fitsOk(status, HUX_ERROR_FILE_IO, where);
}

}  // namespace hux::core
