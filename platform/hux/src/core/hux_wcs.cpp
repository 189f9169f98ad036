// World coordinates of a header through wcslib.
#include "hux_object_util.hpp"
#include "hux_array_impl.hpp"
#include "hux_header_io.hpp"
#include "hux_matrix_impl.hpp"
#include "hux_property_impl.hpp"

#include <hux/hux_error.h>
#include <hux/hux_vector.h>
#include <hux/hux_wcs.h>

#include <wcslib/wcs.h>
#include <wcslib/wcserr.h>
#include <wcslib/wcsfix.h>
#include <wcslib/wcshdr.h>

#include <cstring>
#include <memory>
#include <mutex>
#include <new>
#include <string>
#include <vector>

using namespace hux::core;

// Builds a wcslib description from a header's world-coordinate keywords and converts matrices of
// positions with it. Creation first looks for a marker keyword, then parseHeader fills prm, and
// describe derives the matrix, vectors and string arrays from it, so that order must hold. The
// getters lend out these derived parts, which live until hux_wcs_delete. Two locks are involved: a
// process-wide one around header parsing and one in each object around its conversions.
struct hux_wcs {
  wcsprm prm{};
  // Set once wcssub has filled prm, so that the destructor calls wcsfree only on a struct that
  // wcslib has initialised.
  bool prmSet = false;
  std::mutex mutex;  // wcslib may use scratch space of prm during a conversion
  hux_matrix cd;
  hux_vector* crval = nullptr;
  hux_vector* crpix = nullptr;
  hux_array* ctype = nullptr;
  hux_array* cunit = nullptr;

  // This also runs when creation stops halfway; parts not yet created are then still null.
  ~hux_wcs() {
    if (prmSet) {
      wcsfree(&prm);
    }
    hux_vector_delete(crval);
    hux_vector_delete(crpix);
    hux_array_delete(ctype);
    hux_array_delete(cunit);
  }
};

namespace {

// wcslib's header parser keeps state of its own between calls.
std::mutex& parserMutex() {
  static std::mutex mutex;
  return mutex;
}

// One marker is enough to let the header through to the parser, which makes the real decision. A
// header whose only such keyword is CTYPE2 is refused here.
bool hasWcsKeyword(const hux_propertylist* header) {
  static const char* const markers[] = {"CTYPE1", "CRVAL1", "CRPIX1", "CD1_1", "PC1_1", "CDELT1"};
  for (const char* marker : markers) {
    if (hux_propertylist_has(header, marker)) {
      return true;
    }
  }
  return false;
}

// Header text of the list's cards without the layout keywords, so that the number of world axes
// follows from the world-coordinate keywords themselves.
std::string headerText(const hux_propertylist* header, int* cards) {
  std::string text;
  *cards = 0;
  for (const auto& property : header->properties) {
    if (isStructuralKeyword(property->name)) {
      continue;
    }
    const std::string card = formatCard(property.get());
    // The count must match the cards actually appended, because wcspih uses it to know how many
    // fixed-length records the unseparated text holds.
    if (!card.empty()) {
      text += card;
      ++*cards;
    }
  }
  return text;
}

// Parses the header into wcs->prm (the primary description); false with the error recorded.
bool parseHeader(const hux_propertylist* header, hux_wcs* wcs, const char* where) {
  int cards = 0;
  std::string text = headerText(header, &cards);
  int rejected = 0;
  int count = 0;
  wcsprm* descriptions = nullptr;
  // Held until the function returns, so freeing the descriptions and setting up the copy also
  // happen under the lock.
  std::lock_guard<std::mutex> lock(parserMutex());
  const int status = wcspih(text.data(), cards, WCSHDR_all, 0, &rejected, &count, &descriptions);
  if (status != 0) {
    hux_error_set_message(where, HUX_ERROR_NO_WCS, "header not parsed (wcslib status %d)", status);
    return false;
  }
  // A blank alt marks the primary description, while alternates carry a letter. If there is none,
  // or count is 0, primary stays -1 and the function fails below with HUX_ERROR_NO_WCS.
  int primary = -1;
  for (int i = 0; i < count && primary < 0; ++i) {
    if (descriptions[i].alt[0] == ' ' || descriptions[i].alt[0] == '\0') {
      primary = i;
    }
  }
  bool copied = false;
  if (primary >= 0) {
    // The flag of -1 tells wcslib that prm holds no memory of its own yet. wcssub with null axis
    // arguments then makes a deep copy of all axes, which is why the parsed descriptions can be
    // freed right after.
    wcs->prm.flag = -1;
    copied = wcssub(1, &descriptions[primary], nullptr, nullptr, &wcs->prm) == 0;
    wcs->prmSet = copied;
  }
  wcsvfree(&count, &descriptions);
  if (!copied) {
    hux_error_set_message(where, HUX_ERROR_NO_WCS, "no primary world-coordinate description");
    return false;
  }
  // A CD matrix given for some axes only (the sky axes of a cube) leaves the others at 0: make
  // their diagonal 1, as FITS readers do, so that the matrix can be inverted.
  cdfix(&wcs->prm);
  // wcsset checks the parameters and computes the values that conversions rely on, so it has to
  // come after cdfix has changed the matrix. The err pointer may be null, hence the fixed fallback
  // text.
  if (wcsset(&wcs->prm) != 0) {
    hux_error_set_message(where, HUX_ERROR_NO_WCS, "%s",
                          wcs->prm.err != nullptr ? wcs->prm.err->msg : "invalid world coordinates");
    return false;
  }
  return true;
}

// Fills the derived parts: CD matrix, CRVAL, CRPIX, CTYPE, CUNIT.
bool describe(hux_wcs* wcs, const char* where) {
  const wcsprm& prm = wcs->prm;
  const int n = prm.naxis;
  try {
    wcs->cd.rows = n;
    wcs->cd.columns = n;
    wcs->cd.values.assign(static_cast<size_t>(n * n), 0.0);
  } catch (const std::bad_alloc&) {
    hux_error_set_message(where, HUX_ERROR_OUT_OF_MEMORY, nullptr);
    return false;
  }
  for (int i = 0; i < n; ++i) {
    for (int j = 0; j < n; ++j) {
      // Bit 2 of altlin says that the header gave a CD matrix. Otherwise the element is CDELT
      // times PC: with cdelt[0] = 0.5 and a first PC row of {1, 0}, the first row becomes {0.5,
      // 0}.
      wcs->cd.at(i, j) = (prm.altlin & 2) ? prm.cd[i * n + j] : prm.cdelt[i] * prm.pc[i * n + j];
    }
  }
  wcs->crval = hux_vector_new(n);
  wcs->crpix = hux_vector_new(n);
  wcs->ctype = hux_array_new(n, HUX_TYPE_STRING);
  wcs->cunit = hux_array_new(n, HUX_TYPE_STRING);
  // Nothing is freed here, because the caller drops the whole object on failure and its destructor
  // releases whichever parts were created.
  if (wcs->crval == nullptr || wcs->crpix == nullptr || wcs->ctype == nullptr || wcs->cunit == nullptr) {
    return false;
  }
  for (int i = 0; i < n; ++i) {
    hux_vector_set(wcs->crval, i, prm.crval[i]);
    hux_vector_set(wcs->crpix, i, prm.crpix[i]);
    hux_array_set_string(wcs->ctype, i, prm.ctype[i]);
    hux_array_set_string(wcs->cunit, i, prm.cunit[i]);
  }
  return true;
}

bool checkWcs(const hux_wcs* wcs, const char* where) { return checkInput(wcs, "world-coordinate object", where); }

}  // namespace

extern "C" {

hux_wcs* hux_wcs_new_from_propertylist(const hux_propertylist* header) {
  if (header == nullptr) {
    hux_error_set_message(__func__, HUX_ERROR_NULL_INPUT, "header is null");
    return nullptr;
  }
  if (!hasWcsKeyword(header)) {
    hux_error_set_message(__func__, HUX_ERROR_NO_WCS, "the header has no world-coordinate keywords");
    return nullptr;
  }
  // The unique_ptr destroys a partly built object on each early return; on success release hands
  // it to the caller, who frees it with hux_wcs_delete.
  std::unique_ptr<hux_wcs> wcs(new (std::nothrow) hux_wcs);
  if (!wcs) {
    hux_error_set_message(__func__, HUX_ERROR_OUT_OF_MEMORY, nullptr);
    return nullptr;
  }
  if (!parseHeader(header, wcs.get(), __func__) || !describe(wcs.get(), __func__)) {
    return nullptr;
  }
  return wcs.release();
}

void hux_wcs_delete(hux_wcs* wcs) { delete wcs; }

hux_error_code hux_wcs_convert(const hux_wcs* wcs, const hux_matrix* from, hux_matrix** to, hux_array** status,
                               hux_wcs_trans_mode mode) {
  // Both outputs are cleared before any check, so an early error return never leaves the caller
  // with a stale pointer.
  if (to != nullptr) {
    *to = nullptr;
  }
  if (status != nullptr) {
    *status = nullptr;
  }
  if (!checkWcs(wcs, __func__)) {
    return hux_error_get_code();
  }
  if (from == nullptr || to == nullptr) {
    return hux_error_set_message(__func__, HUX_ERROR_NULL_INPUT, "matrix is null");
  }
  const int naxis = wcs->prm.naxis;
  if (from->columns != naxis) {
    return hux_error_set_message(__func__, HUX_ERROR_INCOMPATIBLE_INPUT, "%lld columns for %d axes", from->columns,
                                 naxis);
  }
  // This test relies on HUX_WCS_PHYS2WORLD being the lowest mode value and HUX_WCS_PHYS2STD the
  // highest.
  if (mode < HUX_WCS_PHYS2WORLD || mode > HUX_WCS_PHYS2STD) {
    return hux_error_set_message(__func__, HUX_ERROR_UNSUPPORTED_MODE, "mode %d", static_cast<int>(mode));
  }
  const int rows = static_cast<int>(from->rows);
  std::unique_ptr<hux_matrix> result(hux_matrix_new(rows, naxis));
  // Allocated even when the caller passes no status pointer, since wcslib needs somewhere to write
  // one flag per row.
  std::unique_ptr<hux_array> flags(hux_array_new(rows, HUX_TYPE_INT));
  if (!result || !flags) {
    return hux_error_get_code();
  }
  // Either wcslib call fills both buffers: intermediate gets the intermediate world coordinates,
  // and other gets the far end, world or pixel. The native angles phi and theta are required by
  // the calls but not returned.
  std::vector<double> intermediate(static_cast<size_t>(rows * naxis));
  std::vector<double> other(static_cast<size_t>(rows * naxis));
  std::vector<double> phi(static_cast<size_t>(rows));
  std::vector<double> theta(static_cast<size_t>(rows));
  int* rowStatus = hux_array_get_data_int(flags.get());
  const bool fromPixels = mode == HUX_WCS_PHYS2WORLD || mode == HUX_WCS_PHYS2STD;
  // The two STD modes make the same wcslib call as their full counterparts and differ only in
  // which buffer is handed back.
  double* output = (mode == HUX_WCS_PHYS2STD || mode == HUX_WCS_WORLD2STD) ? intermediate.data() : other.data();
  int code = 0;
  {
    // The object is const to callers, but locking the mutex and passing prm to wcslib both need a
    // mutable one. The lock makes simultaneous conversions on one object take turns.
    hux_wcs* shared = const_cast<hux_wcs*>(wcs);
    std::lock_guard<std::mutex> lock(shared->mutex);
    if (fromPixels) {
      code = wcsp2s(&shared->prm, rows, naxis, from->values.data(), intermediate.data(), phi.data(), theta.data(),
                    other.data(), rowStatus);
    } else {
      code = wcss2p(&shared->prm, rows, naxis, from->values.data(), phi.data(), theta.data(), intermediate.data(),
                    other.data(), rowStatus);
    }
  }
  // A bad pixel or world coordinate spoils only its own rows, so these two codes go on to deliver
  // the matrix and the flags before an error is returned. The caller therefore owns *to, and
  // *status if requested, even in that case. Other codes return with both outputs still null.
  if (code != 0 && code != WCSERR_BAD_PIX && code != WCSERR_BAD_WORLD) {
    return hux_error_set_message(__func__, HUX_ERROR_UNSPECIFIED, "wcslib status %d", code);
  }
  std::memcpy(result->values.data(), output, sizeof(double) * static_cast<size_t>(rows * naxis));
  *to = result.release();
  if (status != nullptr) {
    *status = flags.release();
  }
  if (code != 0) {
    return hux_error_set_message(__func__, HUX_ERROR_UNSPECIFIED, "some positions could not be converted");
  }
  return HUX_ERROR_NONE;
}

int hux_wcs_get_image_naxis(const hux_wcs* wcs) { return checkWcs(wcs, __func__) ? wcs->prm.naxis : -1; }

// The matrix is a member of the object, so the caller must neither delete it nor use it after
// hux_wcs_delete.
const hux_matrix* hux_wcs_get_cd(const hux_wcs* wcs) { return checkWcs(wcs, __func__) ? &wcs->cd : nullptr; }

const hux_vector* hux_wcs_get_crval(const hux_wcs* wcs) { return checkWcs(wcs, __func__) ? wcs->crval : nullptr; }

const hux_vector* hux_wcs_get_crpix(const hux_wcs* wcs) { return checkWcs(wcs, __func__) ? wcs->crpix : nullptr; }

const hux_array* hux_wcs_get_ctype(const hux_wcs* wcs) { return checkWcs(wcs, __func__) ? wcs->ctype : nullptr; }

const hux_array* hux_wcs_get_cunit(const hux_wcs* wcs) { return checkWcs(wcs, __func__) ? wcs->cunit : nullptr; }

}  // extern "C"
