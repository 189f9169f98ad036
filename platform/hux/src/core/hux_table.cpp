// Tables loaded from FITS binary and ASCII table HDUs.
#include "hux_object_util.hpp"
#include "hux_array_impl.hpp"
#include "hux_fitsfile.hpp"
#include "hux_image_impl.hpp"

#include <hux/hux_table.h>

#include <algorithm>
#include <cmath>
#include <cstring>
#include <memory>
#include <new>

using namespace hux::core;

namespace {

// Loads FITS tables column by column into memory and gives access to cells by column name and row,
// with rows counted from 0. Loading finds each column's type, reads its values through cfitsio and
// marks nulls when asked; bit and complex columns are left out. A column keeps either one array
// with an element per row or a separate array for each row. Getters and setters locate the cell
// through cellArray and leave conversion and validity to the hux_array functions. Tables can also
// be started empty and filled with scalar columns.
struct ArrayDeleter {
  void operator()(hux_array* array) const { hux_array_delete(array); }
};
using ArrayPtr = std::unique_ptr<hux_array, ArrayDeleter>;

// Uses either scalars or cells, and a non-null scalars pointer is what decides. Depth alone does
// not: a variable-length column whose longest cell has one element has depth 1 and still uses
// cells.
struct Column {
  std::string name;
  std::string unit;
  bool hasUnit = false;
  hux_type type = HUX_TYPE_DOUBLE;
  hux_size depth = 1;
  ArrayPtr scalars;             // depth 1: one element per row
  std::vector<ArrayPtr> cells;  // depth > 1: one array per row
};

}  // namespace

// Owns its columns, which hold data for exactly rows rows; cellArray checks against rows and then
// indexes the arrays without a further test.
struct hux_table {
  hux_size rows = 0;
  std::vector<Column> columns;
};

namespace {

bool checkTable(const hux_table* table, const char* where) { return checkInput(table, "table", where); }

// Names are compared exactly, and the first match wins if a file repeats a name. The pointer leads
// into the columns vector, so adding a column can make it invalid.
const Column* findColumn(const hux_table* table, const char* name, const char* where) {
  if (!checkTable(table, where)) {
    return nullptr;
  }
  if (name == nullptr) {
    hux_error_set_message(where, HUX_ERROR_NULL_INPUT, "column name is null");
    return nullptr;
  }
  for (const Column& column : table->columns) {
    if (column.name == name) {
      return &column;
    }
  }
  hux_error_set_message(where, HUX_ERROR_DATA_NOT_FOUND, "no column %s", name);
  return nullptr;
}

// The array holding cell (name, row) and the index of its first element there.
const hux_array* cellArray(const hux_table* table, const char* name, hux_size row, hux_size* index, const char* where) {
  const Column* column = findColumn(table, name, where);
  if (column == nullptr) {
    return nullptr;
  }
  // Needed before cells is indexed below, since the vector does no check of its own.
  if (row < 0 || row >= table->rows) {
    hux_error_set_message(where, HUX_ERROR_ACCESS_OUT_OF_RANGE, "row %lld of %lld", row, table->rows);
    return nullptr;
  }
  // Scalars share one array, so the row is the index; otherwise each row has its own array and the
  // cell starts at index 0. Single-value access to an array column therefore reaches its first
  // element.
  if (column->scalars) {
    *index = row;
    return column->scalars.get();
  }
  *index = 0;
  return column->cells[static_cast<size_t>(row)].get();
}

// Numeric cell (name, row) read by get from its array; 0 and *is_null -1 when there is none.
template <typename Result>
Result numericCell(const hux_table* table, const char* name, hux_size row, int* is_null,
                   Result (*get)(const hux_array*, hux_size, int*), const char* where) {
  hux_size index = 0;
  const hux_array* array = cellArray(table, name, row, &index, where);
  // The lookup has already recorded the error. Setting -1 keeps this case apart from a cell that
  // was found, for which get fills is_null.
  if (array == nullptr) {
    if (is_null != nullptr) {
      *is_null = -1;
    }
    return 0;
  }
  return get(array, index, is_null);
}

// Element type of a FITS column type code; HUX_TYPE_INVALID for columns that are not loaded.
hux_type elementType(int typecode) {
  // cfitsio gives variable-length columns the negative of their type code, so the sign is dropped
  // here and handled in loadColumn.
  switch (std::abs(typecode)) {
    case TSTRING:
      return HUX_TYPE_STRING;
    case TFLOAT:
      return HUX_TYPE_FLOAT;
    case TDOUBLE:
      return HUX_TYPE_DOUBLE;
    case TLONGLONG:
    case TULONG:
    case TUINT:
      // Unsigned 32-bit values can exceed an int: 3000000000 fits only the wider type.
      return HUX_TYPE_LONG_LONG;
    case TULONGLONG:
      // Unsigned 64-bit values can exceed long long, so they become doubles, exact only up to
      // 2^53.
      return HUX_TYPE_DOUBLE;
    case TLOGICAL:
    case TBYTE:
    case TSBYTE:
    case TSHORT:
    case TUSHORT:
    case TINT:
    case TLONG:
      // cfitsio uses TLONG for 32-bit integer columns whatever the size of a C long, so an int is
      // wide enough.
      return HUX_TYPE_INT;
    default:
      return HUX_TYPE_INVALID;  // bits and complex numbers
  }
}

// Names the memory type that cfitsio must write. It has to agree with the element type of the
// array, because arrayData hands over an untyped pointer. Strings do not come here; they are read
// by readStrings.
int readDatatype(hux_type type) {
  switch (type) {
    case HUX_TYPE_INT:
      return TINT;
    case HUX_TYPE_LONG_LONG:
      return TLONGLONG;
    case HUX_TYPE_FLOAT:
      return TFLOAT;
    default:
      return TDOUBLE;
  }
}

// Scales an element offset to bytes, for numeric arrays only: offset 3 is 12 bytes in an INT array
// and 24 in a DOUBLE one.
size_t pixelBytesOfArray(const hux_array* array) {
  return array->type == HUX_TYPE_INT || array->type == HUX_TYPE_FLOAT ? 4 : 8;
}

void* arrayData(hux_array* array) {
  return std::visit([](auto& values) -> void* { return static_cast<void*>(values.data()); }, array->values);
}

// Reads count numeric elements of column number from firstRow/firstElement into array (from element
// offset). Logical columns are read as logical and turned into 0/1.
bool readNumbers(fitsfile* file, int number, bool logical, long long firstRow, long long firstElement, long long count,
                 hux_array* array, size_t offset, bool checkNulls, const char* where) {
  int status = 0;
  int anyNull = 0;
  std::vector<char> nulls(static_cast<size_t>(count), 0);
  if (logical) {
    // cfitsio delivers logical values as one char each, while the array holds ints, so they go
    // through a buffer. Null flags are fetched here in any case, but used only when checkNulls is
    // set.
    std::vector<char> flags(static_cast<size_t>(count), 0);
    fits_read_colnull(file, TLOGICAL, number, firstRow, firstElement, count, flags.data(), nulls.data(), &anyNull,
                      &status);
    int* target = std::get<std::vector<int>>(array->values).data() + offset;
    for (long long i = 0; i < count; ++i) {
      target[i] = flags[static_cast<size_t>(i)] != 0 ? 1 : 0;
    }
  } else if (checkNulls) {
    fits_read_colnull(file, readDatatype(array->type), number, firstRow, firstElement, count,
                      static_cast<char*>(arrayData(array)) + offset * pixelBytesOfArray(array), nulls.data(), &anyNull,
                      &status);
  } else {
    // The null pointer in place of a null value tells cfitsio not to check for undefined elements.
    fits_read_col(file, readDatatype(array->type), number, firstRow, firstElement, count, nullptr,
                  static_cast<char*>(arrayData(array)) + offset * pixelBytesOfArray(array), &anyNull, &status);
  }
  // One check serves the three ways of reading above.
  if (!fitsOk(status, HUX_ERROR_BAD_FILE_FORMAT, where)) {
    return false;
  }
  if (checkNulls) {
    for (long long i = 0; i < count; ++i) {
      if (nulls[static_cast<size_t>(i)] != 0) {
        // Only clears marks; elements that are not null keep the mark they had when the array came
        // in.
        array->valid[offset + static_cast<size_t>(i)] = 0;
      }
    }
  }
  return true;
}

}  // namespace

namespace {

bool readStrings(fitsfile* file, int number, long long rows, long long width, hux_array* array, bool checkNulls,
                 const char* where) {
  // One extra char for the terminating zero; the buffer is reused for each row.
  std::vector<char> text(static_cast<size_t>(width + 1));
  for (long long row = 0; row < rows; ++row) {
    char* cell = text.data();
    int anyNull = 0;
    int status = 0;
    // FITS counts rows from 1, hence row + 1. One string is read per row, so a cell that packs
    // several gives its first.
    fits_read_col_str(file, number, row + 1, 1, 1, const_cast<char*>(""), &cell, &anyNull, &status);
    if (!fitsOk(status, HUX_ERROR_BAD_FILE_FORMAT, where)) {
      return false;
    }
    if (checkNulls && anyNull != 0) {
      continue;  // stays invalid
    }
    hux_array_set_string(array, row, cell);
  }
  return true;
}

// Loads column number into column; false with the error recorded.
bool loadColumn(fitsfile* file, int number, hux_size rows, bool checkNulls, Column& column, const char* where) {
  int status = 0;
  int typecode = 0;
  long long repeat = 0;
  long long width = 0;
  // The equivalent type takes TSCALn and TZEROn into account, so the column gets a type that can
  // hold the scaled values and not just the stored ones.
  fits_get_eqcoltypell(file, number, &typecode, &repeat, &width, &status);
  if (!fitsOk(status, HUX_ERROR_BAD_FILE_FORMAT, where)) {
    return false;
  }
  column.type = elementType(typecode);
  const bool logical = std::abs(typecode) == TLOGICAL;
  if (column.type == HUX_TYPE_STRING) {
    column.depth = 1;
    column.scalars.reset(newArray(rows, HUX_TYPE_STRING, where));
    // For strings in binary tables repeat counts characters, while in ASCII tables it is 1 and
    // width has the length. The larger fits both: A20 in an ASCII table gives max(20, 1) = 20.
    return column.scalars &&
           readStrings(file, number, rows, std::max(width, repeat), column.scalars.get(), checkNulls, where);
  }
  if (typecode < 0) {  // variable-length cells: depth is the longest cell, shorter cells end invalid
    // The lengths are collected in a first pass because the depth, and so the size of each array,
    // depends on the longest cell.
    std::vector<long long> lengths(static_cast<size_t>(rows), 0);
    for (hux_size row = 0; row < rows; ++row) {
      long long offset = 0;
      fits_read_descriptll(file, number, row + 1, &lengths[static_cast<size_t>(row)], &offset, &status);
    }
    // cfitsio calls do nothing once status holds an error, so one check after the loop is enough.
    if (!fitsOk(status, HUX_ERROR_BAD_FILE_FORMAT, where)) {
      return false;
    }
    // Lengths 2, 0 and 3 give depth 3. The minimum of 1 covers a column with only empty cells, and
    // the test on rows avoids reading the maximum of an empty range.
    column.depth = rows > 0 ? std::max<long long>(1, *std::max_element(lengths.begin(), lengths.end())) : 1;
    for (hux_size row = 0; row < rows; ++row) {
      ArrayPtr cell(newArray(column.depth, column.type, where));
      const long long length = lengths[static_cast<size_t>(row)];
      // An empty cell is not read at all; its elements are then marked invalid below.
      if (!cell ||
          (length > 0 && !readNumbers(file, number, logical, row + 1, 1, length, cell.get(), 0, checkNulls, where))) {
        return false;
      }
      // Marks the unused tail whether or not nulls are checked: at depth 3, a cell of length 2 has
      // its last element invalid.
      std::fill(cell->valid.begin() + length, cell->valid.end(), 0);
      column.cells.push_back(std::move(cell));
    }
    return true;
  }
  column.depth = std::max<long long>(1, repeat);
  if (column.depth == 1) {
    column.scalars.reset(newArray(rows, column.type, where));
    // With one element per row, a single read covers the whole column, running on from row to row.
    // A table without rows has no first row to read, so the empty array is kept.
    return column.scalars &&
           (rows == 0 || readNumbers(file, number, logical, 1, 1, rows, column.scalars.get(), 0, checkNulls, where));
  }
  // Fixed-length cells have the same depth in each row, so each array is filled completely by its
  // own read.
  for (hux_size row = 0; row < rows; ++row) {
    ArrayPtr cell(newArray(column.depth, column.type, where));
    if (!cell || !readNumbers(file, number, logical, row + 1, 1, column.depth, cell.get(), 0, checkNulls, where)) {
      return false;
    }
    column.cells.push_back(std::move(cell));
  }
  return true;
}

// Value of a header keyword as text, or "" when missing.
std::string keywordText(fitsfile* file, const std::string& name, bool* found) {
  char value[FLEN_VALUE] = {0};
  int status = 0;
  fits_read_key(file, TSTRING, name.c_str(), value, nullptr, &status);
  // A missing keyword is normal here, so its message is removed from cfitsio's error stack instead
  // of turning up with a later error.
  fits_clear_errmsg();
  *found = status == 0;
  return status == 0 ? value : "";
}

}  // namespace

extern "C" {

hux_table* hux_table_load(const char* filename, hux_size xtnum, int check_nulls) {
  if (xtnum < 1) {
    hux_error_set_message(__func__, HUX_ERROR_ILLEGAL_INPUT, "extension %lld (tables are extensions)", xtnum);
    return nullptr;
  }
  auto file = FitsFile::open(filename, FitsFile::Mode::ReadOnly, __func__);
  // The order matters: the file must be open before moving to the extension, and the data check
  // applies to the HDU moved to.
  if (!file || !file->moveTo(xtnum, __func__) || !file->checkDataInFile(__func__)) {
    return nullptr;
  }
  int status = 0;
  int hduType = 0;
  long long rows = 0;
  int columns = 0;
  fits_get_hdu_type(file->get(), &hduType, &status);
  if (!fitsOk(status, HUX_ERROR_BAD_FILE_FORMAT, __func__)) {
    return nullptr;
  }
  // An extension may also be an image, for which the column calls below make no sense.
  if (hduType != BINARY_TBL && hduType != ASCII_TBL) {
    hux_error_set_message(__func__, HUX_ERROR_BAD_FILE_FORMAT, "HDU %lld holds no table", xtnum);
    return nullptr;
  }
  fits_get_num_rowsll(file->get(), &rows, &status);
  fits_get_num_cols(file->get(), &columns, &status);
  if (!fitsOk(status, HUX_ERROR_BAD_FILE_FORMAT, __func__)) {
    return nullptr;
  }
  try {
    // The table stays in a unique_ptr until the end, so the early returns in the loop free what
    // has been loaded so far.
    auto table = std::make_unique<hux_table>();
    table->rows = rows;
    for (int number = 1; number <= columns; ++number) {
      Column column;
      bool found = false;
      column.name = keywordText(file->get(), "TTYPE" + std::to_string(number), &found);
      if (!found) {
        // Uses the FITS column number, counted from 1, so a third column without TTYPE3 is called
        // COL3 even if an earlier column was skipped.
        column.name = "COL" + std::to_string(number);
      }
      column.unit = keywordText(file->get(), "TUNIT" + std::to_string(number), &column.hasUnit);
      int typecode = 0;
      long long repeat = 0;
      long long width = 0;
      // The type is looked up before loadColumn, so a column that cannot be held is skipped
      // instead of making the whole load fail. Positions then shift: if column 2 is complex, FITS
      // column 3 gets index 1 in the table.
      fits_get_eqcoltypell(file->get(), number, &typecode, &repeat, &width, &status);
      if (!fitsOk(status, HUX_ERROR_BAD_FILE_FORMAT, __func__)) {
        return nullptr;
      }
      if (elementType(typecode) == HUX_TYPE_INVALID) {
        continue;  // bit and complex columns are not loaded
      }
      if (!loadColumn(file->get(), number, rows, check_nulls != 0, column, __func__)) {
        return nullptr;
      }
      table->columns.push_back(std::move(column));
    }
    // Hands the finished table to the caller, who frees it with hux_table_delete.
    return table.release();
  } catch (const std::bad_alloc&) {
    hux_error_set_message(__func__, HUX_ERROR_OUT_OF_MEMORY, nullptr);
    return nullptr;
  }
}

// Starts without columns; the row count is fixed here and gives the length of each column added
// later. Zero rows are allowed.
hux_table* hux_table_new(hux_size nrow) {
  if (nrow < 0) {
    hux_error_set_message(__func__, HUX_ERROR_ILLEGAL_INPUT, "%lld rows", nrow);
    return nullptr;
  }
  hux_table* table = new (std::nothrow) hux_table;
  if (table == nullptr) {
    hux_error_set_message(__func__, HUX_ERROR_OUT_OF_MEMORY, nullptr);
    return nullptr;
  }
  table->rows = nrow;
  return table;
}

void hux_table_delete(hux_table* table) { delete table; }

hux_size hux_table_get_nrow(const hux_table* table) { return checkTable(table, __func__) ? table->rows : -1; }

hux_size hux_table_get_ncol(const hux_table* table) {
  return checkTable(table, __func__) ? static_cast<hux_size>(table->columns.size()) : -1;
}

const char* hux_table_get_column_name(const hux_table* table, hux_size index) {
  if (!checkTable(table, __func__)) {
    return nullptr;
  }
  if (index < 0 || index >= static_cast<hux_size>(table->columns.size())) {
    hux_error_set_message(__func__, HUX_ERROR_ACCESS_OUT_OF_RANGE, "column %lld of %zu", index, table->columns.size());
    return nullptr;
  }
  // The name belongs to the table, and adding a column can move it, so it should not be kept
  // across hux_table_new_column.
  return table->columns[static_cast<size_t>(index)].name.c_str();
}

// Answers 0 for null arguments without recording an error, unlike the lookups through findColumn.
int hux_table_has_column(const hux_table* table, const char* name) {
  if (table == nullptr || name == nullptr) {
    return 0;
  }
  return std::any_of(table->columns.begin(), table->columns.end(), [name](const Column& c) { return c.name == name; })
             ? 1
             : 0;
}

hux_type hux_table_get_column_type(const hux_table* table, const char* name) {
  const Column* column = findColumn(table, name, __func__);
  return column != nullptr ? column->type : HUX_TYPE_INVALID;
}

hux_size hux_table_get_column_depth(const hux_table* table, const char* name) {
  const Column* column = findColumn(table, name, __func__);
  // For variable-length columns this is the longest cell, so single rows may hold fewer valid
  // elements.
  return column != nullptr ? column->depth : -1;
}

const char* hux_table_get_column_unit(const hux_table* table, const char* name) {
  const Column* column = findColumn(table, name, __func__);
  // Null means either no such column, with an error recorded, or a column without a unit, with
  // none.
  return column != nullptr && column->hasUnit ? column->unit.c_str() : nullptr;
}

hux_error_code hux_table_new_column(hux_table* table, const char* name, hux_type type) {
  if (!checkTable(table, __func__)) {
    return hux_error_get_code();
  }
  if (name == nullptr) {
    return hux_error_set_message(__func__, HUX_ERROR_NULL_INPUT, "column name is null");
  }
  // Lookups stop at the first match, so a second column of the same name could never be reached by
  // name.
  if (hux_table_has_column(table, name)) {
    return hux_error_set_message(__func__, HUX_ERROR_ILLEGAL_INPUT, "column %s exists", name);
  }
  ArrayPtr values(newArray(table->rows, type, __func__));
  if (!values) {
    return hux_error_get_code();
  }
  // No row has a value yet, so each one starts as invalid.
  std::fill(values->valid.begin(), values->valid.end(), 0);
  try {
    Column column;
    column.name = name;
    column.type = type;
    column.scalars = std::move(values);
    // Added only when complete. If memory runs out here, the local column frees its array and the
    // table keeps its old columns.
    table->columns.push_back(std::move(column));
  } catch (const std::bad_alloc&) {
    return hux_error_set_message(__func__, HUX_ERROR_OUT_OF_MEMORY, nullptr);
  }
  return HUX_ERROR_NONE;
}

double hux_table_get(const hux_table* table, const char* name, hux_size row, int* is_null) {
  return numericCell(table, name, row, is_null, hux_array_get, __func__);
}

double hux_table_get_double(const hux_table* table, const char* name, hux_size row, int* is_null) {
  return hux_table_get(table, name, row, is_null);
}

long long hux_table_get_long_long(const hux_table* table, const char* name, hux_size row, int* is_null) {
  // Does not pass through double, which could not hold 64-bit integers above 2^53 exactly.
  return numericCell(table, name, row, is_null, hux_array_get_long_long, __func__);
}

int hux_table_get_int(const hux_table* table, const char* name, hux_size row, int* is_null) {
  // Going through double loses nothing for an INT column, since a double holds 32-bit integers
  // exactly. toPixelTruncated then makes the int, also from real columns.
  return toPixelTruncated<int>(hux_table_get(table, name, row, is_null));
}

const char* hux_table_get_string(const hux_table* table, const char* name, hux_size row) {
  hux_size index = 0;
  const hux_array* array = cellArray(table, name, row, &index, __func__);
  return array != nullptr ? hux_array_get_string(array, index) : nullptr;
}

const hux_array* hux_table_get_array(const hux_table* table, const char* name, hux_size row) {
  const Column* column = findColumn(table, name, __func__);
  if (column == nullptr) {
    return nullptr;
  }
  // Decided by how the column is stored, so a variable-length column of depth 1 is accepted. The
  // array returned still belongs to the table.
  if (column->scalars) {
    hux_error_set_message(__func__, HUX_ERROR_TYPE_MISMATCH, "column %s holds scalars", name);
    return nullptr;
  }
  hux_size index = 0;
  return cellArray(table, name, row, &index, __func__);
}

hux_error_code hux_table_set(hux_table* table, const char* name, hux_size row, double value) {
  hux_size index = 0;
  const hux_array* array = cellArray(table, name, row, &index, __func__);
  // cellArray serves readers too and so returns a const array; the cast is sound because the table
  // passed here is not const. In an array column only the first element of the cell is set.
  return array != nullptr ? hux_array_set(const_cast<hux_array*>(array), index, value) : hux_error_get_code();
}

hux_error_code hux_table_set_string(hux_table* table, const char* name, hux_size row, const char* value) {
  hux_size index = 0;
  const hux_array* array = cellArray(table, name, row, &index, __func__);
  return array != nullptr ? hux_array_set_string(const_cast<hux_array*>(array), index, value) : hux_error_get_code();
}

int hux_table_is_valid(const hux_table* table, const char* name, hux_size row) {
  hux_size index = 0;
  const hux_array* array = cellArray(table, name, row, &index, __func__);
  // Reports on the first element of an array cell. -1 means the cell was not found, so the result
  // must not be used as a plain true or false.
  return array != nullptr ? hux_array_is_valid(array, index) : -1;
}

}  // extern "C"
