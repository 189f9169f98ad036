// FITS headers as property lists.
#include "hux_header_io.hpp"

#include "hux_fitsfile.hpp"
#include "hux_hdu_scan.hpp"
#include "hux_property_impl.hpp"

#include <cerrno>
#include <cmath>
#include <climits>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <regex>
#include <algorithm>
#include <functional>
#include <new>
#include <vector>

#include <hux/hux_fits.h>

namespace hux::core {

namespace {

// Turns 80-byte FITS cards into typed properties and writes properties back as cards or through
// cfitsio. On reading, forEachHeader drives an HduScanner and hands each header to a visitor;
// parseHeaderCards then cuts it into cards, joins continued strings to the property before them
// and lets parseCard and typedProperty build the rest. On writing, writeHeader leaves out the
// layout keywords and sends the others to writeProperty. The C functions at the end are built on
// forEachHeader and differ in how far they walk and what they keep. Card order matters, since a
// continuation is joined to the last property in the list.
std::string trimRight(const std::string& text) {
  const size_t end = text.find_last_not_of(' ');
  return end == std::string::npos ? std::string() : text.substr(0, end + 1);
}

// Text of a quoted FITS string value: quotes removed, doubled quotes undone, trailing blanks dropped.
std::string unquote(const std::string& value) {
  if (value.size() < 2 || value.front() != '\'') {
    return trimRight(value);
  }
  std::string text;
  // The bounds leave out both outer quotes. In 'it''s  ' the doubled quote is copied once and its
  // twin skipped, and the trailing blanks go at the end, giving it's.
  for (size_t i = 1; i + 1 < value.size(); ++i) {
    text += value[i];
    if (value[i] == '\'' && value[i + 1] == '\'') {
      ++i;
    }
  }
  return trimRight(text);
}

// Typed property of a value text as cfitsio classified it.
hux_property* typedProperty(const char* name, const std::string& value, char kind) {
  switch (kind) {
    case 'L': {
      hux_property* property = hux_property_new(name, HUX_TYPE_BOOL);
      hux_property_set_bool(property, value == "T" ? 1 : 0);
      return property;
    }
    case 'I': {
      // strtoll reports a value out of range through errno, which it does not clear on success.
      errno = 0;
      const long long integer = std::strtoll(value.c_str(), nullptr, 10);
      if (errno == 0) {
        // The narrowest fitting type is chosen: 42 becomes an int, 3000000000 a long long.
        const bool small = integer >= INT_MIN && integer <= INT_MAX;
        hux_property* property = hux_property_new(name, small ? HUX_TYPE_INT : HUX_TYPE_LONG_LONG);
        property->integer = integer;
        return property;
      }
      [[fallthrough]];  // beyond 64 bits: keep it as a real
    }
    case 'F': {
      std::string number = value;
      // FITS allows a D exponent, which strtod does not read as one: 1.5D3 becomes 1.5E3.
      for (char& c : number) {
        if (c == 'D' || c == 'd') {
          c = 'E';
        }
      }
      hux_property* property = hux_property_new(name, HUX_TYPE_DOUBLE);
      hux_property_set_double(property, std::strtod(number.c_str(), nullptr));
      return property;
    }
    case 'C': {
      hux_property* property = hux_property_new(name, HUX_TYPE_STRING);
      hux_property_set_string(property, unquote(value).c_str());
      return property;
    }
    default: {  // complex and anything else: the value text as it stands
      hux_property* property = hux_property_new(name, HUX_TYPE_STRING);
      hux_property_set_string(property, value.c_str());
      return property;
    }
  }
}

// Property of one card, or null for a card that carries nothing (blank, END).
hux_property* parseCard(char* card, const char* where) {
  char name[FLEN_KEYWORD] = {0};
  int length = 0;
  int status = 0;
  fits_get_keyname(card, name, &length, &status);
  // cfitsio keeps failure texts on a stack of its own; clearing it here keeps a skipped card from
  // leaving its text for a later, unrelated error report.
  if (status != 0 || name[0] == '\0' || std::strcmp(name, "END") == 0) {
    fits_clear_errmsg();
    return nullptr;
  }
  char value[FLEN_VALUE] = {0};
  char comment[FLEN_COMMENT] = {0};
  fits_parse_value(card, value, comment, &status);
  // A value that cannot be parsed does not lose the card: with value emptied it goes on as a
  // keyword without a value.
  if (status != 0) {
    fits_clear_errmsg();
    value[0] = '\0';
    status = 0;
  }
  const bool hierarch = std::strncmp(card, "HIERARCH ", 9) == 0;
  // A HIERARCH card may have its equals sign anywhere after the long name, while a standard card
  // needs "= " in columns 9 and 10.
  const bool hasValue = hierarch ? std::strchr(card, '=') != nullptr : std::strncmp(card + 8, "= ", 2) == 0;
  const bool commentary = std::strcmp(name, "COMMENT") == 0 || std::strcmp(name, "HISTORY") == 0 ||
                          std::strcmp(name, "CONTINUE") == 0 || !hasValue;
  hux_property* property = nullptr;
  // Text after column 8 is kept as it stands. This also takes in CONTINUE cards that
  // continueString did not join and keywords without a value indicator.
  if (commentary) {
    property = hux_property_new(name, HUX_TYPE_STRING);
    hux_property_set_string(property, trimRight(std::strlen(card) > 8 ? card + 8 : "").c_str());
    return property;
  }
  if (value[0] == '\0') {  // keyword without a value
    property = hux_property_new(name, HUX_TYPE_STRING);
  } else {
    char kind = 'C';
    // When cfitsio cannot classify the value, the kind X leads typedProperty to its default
    // branch, which keeps the raw text.
    fits_get_keytype(value, &kind, &status);
    if (status != 0) {
      fits_clear_errmsg();
      kind = 'X';
    }
    property = typedProperty(name, value, kind);
  }
  if (property != nullptr && comment[0] != '\0') {
    hux_property_set_comment(property, comment);
  }
  if (property == nullptr) {
    hux_error_set_message(where, HUX_ERROR_OUT_OF_MEMORY, nullptr);
  }
  return property;
}

// Joins a long-string continuation card to the string it continues ("&" at its end).
bool continueString(hux_propertylist* list, const char* card) {
  // The card must follow a property already in the list, as there is nothing to extend otherwise.
  if (std::strncmp(card, "CONTINUE", 8) != 0 || list->properties.empty()) {
    return false;
  }
  hux_property* previous = list->properties.back().get();
  // Without the trailing ampersand the card is not a continuation, and returning false lets
  // parseCard keep it as commentary.
  if (previous->type != HUX_TYPE_STRING || previous->text.empty() || previous->text.back() != '&') {
    return false;
  }
  char value[FLEN_VALUE] = {0};
  char comment[FLEN_COMMENT] = {0};
  // cfitsio reads CONTINUE cards as commentary: parse the value under a neutral name.
  std::string shifted = std::string("CONTVAL = ") + (std::strlen(card) > 10 ? card + 10 : "");
  int status = 0;
  fits_parse_value(shifted.data(), value, comment, &status);
  if (status != 0) {
    fits_clear_errmsg();
    return false;
  }
  // The ampersand is removed once the new piece has parsed, so a failed card leaves the previous
  // text unchanged. 'abc&' followed by 'def' becomes abcdef; if the new piece ends in an ampersand
  // too, the next CONTINUE card can be joined in turn.
  previous->text.pop_back();
  previous->text += unquote(value);
  return true;
}

// Inner quotes are doubled and the text is padded to at least eight characters between the quotes,
// so M31 becomes 'M31     '. The limit of 9 in the loop counts the opening quote.
std::string quote(const std::string& text) {
  std::string quoted = "'";
  for (char c : text) {
    quoted += c;
    if (c == '\'') {
      quoted += '\'';
    }
  }
  while (quoted.size() < 9) {
    quoted += ' ';
  }
  return quoted + "'";
}

bool writeProperty(fitsfile* file, const hux_property* p, const char* where) {
  int status = 0;
  const char* name = p->name.c_str();
  // A null comment makes cfitsio leave the comment of an existing keyword as it is, whereas an
  // empty one would replace it.
  const char* comment = p->hasComment ? p->comment.c_str() : nullptr;
  // These keywords may repeat in a header, so they are appended; an update by name would overwrite
  // an earlier line.
  if (p->name == "COMMENT" || p->name == "HISTORY") {
    const std::string text = p->type == HUX_TYPE_STRING ? p->text : std::string();
    if (p->name == "COMMENT") {
      fits_write_comment(file, text.c_str(), &status);
    } else {
      fits_write_history(file, text.c_str(), &status);
    }
    return fitsOk(status, HUX_ERROR_FILE_IO, where, name);
  }
  switch (p->type) {
    case HUX_TYPE_BOOL: {
      // cfitsio reads a TLOGICAL value through an int pointer, so the flag goes into an int of its
      // own.
      int value = p->integer != 0;
      fits_update_key(file, TLOGICAL, name, &value, comment, &status);
      break;
    }
    case HUX_TYPE_CHAR: {
      char value[2] = {static_cast<char>(p->integer), '\0'};
      fits_update_key(file, TSTRING, name, value, comment, &status);
      break;
    }
    case HUX_TYPE_INT:
    case HUX_TYPE_LONG:
    case HUX_TYPE_LONG_LONG: {
      LONGLONG value = p->integer;
      fits_update_key(file, TLONGLONG, name, &value, comment, &status);
      break;
    }
    case HUX_TYPE_FLOAT:
    case HUX_TYPE_DOUBLE: {
      double value = p->real;
      if (!std::isfinite(value)) {  // FITS has no text for NaN or infinity: leave the value undefined
        fits_update_key_null(file, name, comment, &status);
      } else if (p->type == HUX_TYPE_FLOAT) {
        // Written as a float, the card gets the digits a float can hold and not the longer text of
        // its double form.
        float single = static_cast<float>(value);
        fits_update_key(file, TFLOAT, name, &single, comment, &status);
      } else {
        fits_update_key(file, TDOUBLE, name, &value, comment, &status);
      }
      break;
    }
    default: {
      // A card has 80 columns, of which 10 go to the keyword and "= " and 2 to the quotes, leaving
      // 68. Longer text is spread by cfitsio over CONTINUE cards.
      if (p->text.size() > 68) {
        fits_update_key_longstr(file, name, p->text.c_str(), comment, &status);
      } else {
        fits_update_key(file, TSTRING, name, const_cast<char*>(p->text.c_str()), comment, &status);
      }
      break;
    }
  }
  return fitsOk(status, HUX_ERROR_FILE_IO, where, name);
}

}  // namespace

// The whole name must match: NAXIS and NAXIS2 are structural, and so is TFORM12, but TFORM without
// a number is not. The expression is static because building a regex for each keyword of a header
// would be costly.
bool isStructuralKeyword(const std::string& name) {
  static const std::regex structural(
      "SIMPLE|XTENSION|BITPIX|NAXIS[0-9]*|EXTEND|PCOUNT|GCOUNT|GROUPS|BZERO|BSCALE|BLANK|END|"
      "CHECKSUM|DATASUM|TFIELDS|THEAP|T(TYPE|FORM|UNIT|DIM|SCAL|ZERO|NULL|DISP)[0-9]+|"
      "ZIMAGE|ZSIMPLE|ZTENSION|ZEXTEND|ZBLOCKED|ZPCOUNT|ZGCOUNT|ZHECKSUM|ZDATASUM|ZBITPIX|ZNAXIS[0-9]*|"
      "ZTILE[0-9]+|ZCMPTYPE|ZNAME[0-9]+|ZVAL[0-9]+|ZMASKCMP|ZQUANTIZ|ZDITHER0|ZBLANK|ZSCALE|ZZERO|LONGSTRN");
  return std::regex_match(name, structural);
}

// An empty result means the property needs another way of writing: a missing or long name,
// commentary, a non-finite number, text over 68 characters or a type not listed in the switch. The
// property's comment is not part of the card.
std::string formatCard(const hux_property* p) {
  if (p->name.empty() || p->name.size() > 8 || p->name == "COMMENT" || p->name == "HISTORY") {
    return std::string();
  }
  std::string value;
  char number[64];
  switch (p->type) {
    case HUX_TYPE_BOOL:
      value = p->integer != 0 ? "T" : "F";
      break;
    case HUX_TYPE_INT:
    case HUX_TYPE_LONG:
    case HUX_TYPE_LONG_LONG:
      std::snprintf(number, sizeof number, "%lld", static_cast<long long>(p->integer));
      value = number;
      break;
    case HUX_TYPE_FLOAT:
    case HUX_TYPE_DOUBLE:
      if (!std::isfinite(p->real)) {
        return std::string();
      }
      // 17 digits after the point make 18 significant ones, enough to read the same double back.
      std::snprintf(number, sizeof number, "%.17E", p->real);
      value = number;
      break;
    case HUX_TYPE_STRING:
      if (p->text.size() > 68) {
        return std::string();
      }
      value = quote(p->text);
      break;
    default:
      return std::string();
  }
  char card[96];
  // The value is right-aligned in 20 columns after the 10 of name and "= ", so the integer 42 ends
  // in column 30. The resize below then fills the card with blanks up to 80.
  std::snprintf(card, sizeof card, "%-8s= %20s", p->name.c_str(), value.c_str());
  std::string text(card);
  text.resize(80, ' ');
  return text;
}

// A null list counts as nothing to write and succeeds. The first failing property ends the loop,
// and those before it have already been written to the HDU.
bool writeHeader(fitsfile* file, const hux_propertylist* list, const char* where) {
  if (list == nullptr) {
    return true;
  }
  for (const auto& property : list->properties) {
    // Copying a layout keyword from another file's header could contradict the HDU the library has
    // set up, so these are passed over without an error.
    if (!isStructuralKeyword(property->name) && !writeProperty(file, property.get(), where)) {
      return false;
    }
  }
  return true;
}

// The caller owns the returned list. Bytes after the last whole card are ignored.
hux_propertylist* parseHeaderCards(const std::string& cards, const char* where) {
  hux_propertylist* list = hux_propertylist_new();
  if (list == nullptr) {
    return nullptr;
  }
  for (size_t at = 0; at + 80 <= cards.size(); at += 80) {
    char card[FLEN_CARD] = {0};
    cards.copy(card, 80, at);
    for (int end = 79; end >= 0 && card[end] == ' '; --end) {  // as cfitsio hands out a card
      card[end] = '\0';
    }
    // Continuations must be tried first, since parseCard would store the same card as a separate
    // commentary property.
    if (continueString(list, card)) {
      continue;
    }
    hux_property* property = parseCard(card, where);
    if (property != nullptr) {
      list->properties.emplace_back(property);
    }
  }
  return list;
}

// False means the file could not be opened or does not begin with a FITS header. A visitor that
// stops early and a file that ends before last both give true, so callers must note for themselves
// whether their HDU was reached.
bool forEachHeader(const char* filename, hux_size last, const std::function<bool(hux_size, const HduHeader&)>& visit,
                   const char* where) {
  auto scanner = HduScanner::open(filename, where);
  if (!scanner) {
    return false;
  }
  HduHeader header;
  for (hux_size index = 0; index <= last; ++index) {
    switch (scanner->next(header)) {
      case HduScanner::Step::Error:
        return false;
      case HduScanner::Step::End:
        return true;
      case HduScanner::Step::Header:
        if (!visit(index, header)) {
          return true;
        }
        break;
    }
  }
  return true;
}

}  // namespace hux::core

extern "C" {

// The caller owns the list. Position 0 is the primary HDU.
hux_propertylist* hux_propertylist_load(const char* filename, hux_size position) {
  using namespace hux::core;
  if (position < 0) {
    hux_error_set_message(__func__, HUX_ERROR_ACCESS_OUT_OF_RANGE, "HDU %lld", position);
    return nullptr;
  }
  hux_propertylist* list = nullptr;
  // Tells an HDU that was never reached from one that was reached but failed, so the more exact
  // error recorded in the visitor is not replaced below.
  bool found = false;
  const bool read = forEachHeader(
      filename, position,
      [&](hux_size index, const HduHeader& header) {
        // Earlier HDUs still have to be walked, because the start of one follows from the headers
        // before it.
        if (index < position) {
          return true;
        }
        found = true;
        if (header.damaged) {
          hux_error_set_message(__func__, HUX_ERROR_BAD_FILE_FORMAT, "HDU %lld has a damaged header", position);
        } else {
          list = parseHeaderCards(header.cards, __func__);
        }
        return false;
      },
      __func__);
  if (read && !found) {
    hux_error_set_message(__func__, HUX_ERROR_DATA_NOT_FOUND, "the file has no HDU %lld", position);
  }
  return list;
}

hux_size hux_fits_count_extensions(const char* filename) {
  using namespace hux::core;
  hux_size count = 0;
  const bool read = forEachHeader(
      filename, kMaxHdus - 1,
      [&count](hux_size, const HduHeader&) {
        ++count;
        return true;
      },
      __func__);
  // The primary HDU is not an extension: a file with 3 HDUs gives 2, one with just a primary gives
  // 0. Damaged HDUs are counted too.
  return read && count > 0 ? count - 1 : -1;
}

// The array has one entry per HDU visited and belongs to the caller, who releases it with
// hux_fits_headers_delete and the same count. On failure count stays 0.
hux_propertylist** hux_fits_load_headers(const char* filename, hux_size* count) {
  using namespace hux::core;
  if (count == nullptr) {
    hux_error_set_message(__func__, HUX_ERROR_NULL_INPUT, "count is null");
    return nullptr;
  }
  *count = 0;
  std::vector<hux_propertylist*> lists;
  bool complete = true;
  const bool read = forEachHeader(
      filename, kMaxHdus - 1,
      [&](hux_size index, const HduHeader& header) {
        hux_propertylist* list = nullptr;
        // A damaged HDU keeps its place as a null entry, so indexes still match HDU numbers. The
        // walk goes on, which means an error can be recorded although an array is returned.
        if (header.damaged) {
          hux_error_set_message(__func__, HUX_ERROR_BAD_FILE_FORMAT, "HDU %lld has a damaged header", index);
        } else {
          list = parseHeaderCards(header.cards, __func__);
          complete = list != nullptr;
        }
        try {
          // An exception must not escape through the C interface. The list is not yet in the
          // vector here, so the final cleanup would miss it.
          lists.push_back(list);
        } catch (const std::bad_alloc&) {
          hux_propertylist_delete(list);
          complete = false;
        }
        return complete;
      },
      __func__);
  if (!read || !complete || lists.empty()) {
    std::for_each(lists.begin(), lists.end(), hux_propertylist_delete);
    // In the other cases an error has its own cause, and reporting an empty file would hide it.
    if (read && complete) {
      hux_error_set_message(__func__, HUX_ERROR_BAD_FILE_FORMAT, "the file has no HDU");
    }
    return nullptr;
  }
  // Allocated with calloc because the matching delete function releases the array with free. The
  // copy below moves ownership of the lists to it.
  auto** headers = static_cast<hux_propertylist**>(std::calloc(lists.size(), sizeof(hux_propertylist*)));
  if (headers == nullptr) {
    std::for_each(lists.begin(), lists.end(), hux_propertylist_delete);
    hux_error_set_message(__func__, HUX_ERROR_OUT_OF_MEMORY, nullptr);
    return nullptr;
  }
  std::copy(lists.begin(), lists.end(), headers);
  *count = static_cast<hux_size>(lists.size());
  return headers;
}

void hux_fits_headers_delete(hux_propertylist** headers, hux_size count) {
  if (headers == nullptr) {
    return;
  }
  for (hux_size i = 0; i < count; ++i) {
    hux_propertylist_delete(headers[i]);
  }
  std::free(headers);
}

}  // extern "C"
