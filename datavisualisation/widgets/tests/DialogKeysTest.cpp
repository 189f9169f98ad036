// The dialog names and parameter keys: every constant's exact value, and the factory's answer for
// names that have no dialog.
#include <gtest/gtest.h>

#include <QSet>
#include <QString>

#include <memory>

#include "vyx/dialogs/vyxDialogFactory.hpp"
#include "vyx/dialogs/vyxDialogIds.hpp"

namespace {

// One row of the table that pins each dialog name and parameter key to its text. The first test
// walks the rows, compares every constant with its literal and collects the values to show that no
// two are equal. The second test uses some of the same names to ask the factory for dialogs it
// must not make. A new constant needs a row here and a higher count in that first test, because
// nothing here notices a constant that was left out of the table.
struct Key {
  // The constant's identifier as text, used only in the failure message. The comparison never
  // reads it, so it has to be kept in step with the address beside it by hand.
  const char* name;
  // Only the address is stored. Building the table therefore doesn't read the string, and it
  // doesn't matter whether the constant or the table is initialised first.
  const QString* constant;
  // The expected text, written out and not taken from the constant, so that a changed constant
  // shows up as a difference. It can't be derived from the identifier: VYX_DIALOG_PARAM_PICK_MODE,
  // for one, stands for "vyx_dialog_pickobject_pickmode". Copy the text letter by letter, odd
  // spellings included, since any code or form that writes the text itself matches only the exact
  // string.
  const char* value;
};

// In header order: 24 dialog names, then 103 parameter keys.
const Key KEYS[] = {
    {"VYX_DIALOG_FILEOPEN", &VYX_DIALOG_FILEOPEN, "vyxFileOpen"},
    {"VYX_DIALOG_FILEOPENEXT", &VYX_DIALOG_FILEOPENEXT, "vyxFileOpenExt"},
    {"VYX_DIALOG_FILESAVE", &VYX_DIALOG_FILESAVE, "vyxFileSave"},
    {"VYX_DIALOG_COLOURMAP", &VYX_DIALOG_COLOURMAP, "vyxColourmap"},
    {"VYX_DIALOG_PICKOBJECT", &VYX_DIALOG_PICKOBJECT, "vyxPickObject"},
    {"VYX_DIALOG_BIAS", &VYX_DIALOG_BIAS, "vyxBias"},
    {"VYX_DIALOG_TABULARREGION", &VYX_DIALOG_TABULARREGION, "vyxTabularRegion"},
    {"VYX_DIALOG_STATISTIC", &VYX_DIALOG_STATISTIC, "vyxStatistic"},
    {"VYX_DIALOG_HDU", &VYX_DIALOG_HDU, "vyxHDU"},
    {"VYX_DIALOG_FITSHEADER", &VYX_DIALOG_FITSHEADER, "vyxFITSHeader"},
    {"VYX_DIALOG_FITSTABLE", &VYX_DIALOG_FITSTABLE, "vyxFITSTable"},
    {"VYX_DIALOG_REFERENCELINE", &VYX_DIALOG_REFERENCELINE, "vyxReferenceLine"},
    {"VYX_DIALOG_DISTANCE", &VYX_DIALOG_DISTANCE, "vyxDistance"},
    {"VYX_DIALOG_PVCM", &VYX_DIALOG_PVCM, "vyxPVCM"},
    {"VYX_DIALOG_GRAPHICALELEMENTS", &VYX_DIALOG_GRAPHICALELEMENTS, "vyxGraphicalElements"},
    {"VYX_DIALOG_SLIT", &VYX_DIALOG_SLIT, "vyxSlit"},
    {"VYX_DIALOG_CUTVALUES", &VYX_DIALOG_CUTVALUES, "vyxCutValues"},
    {"VYX_DIALOG_DATASTREAM", &VYX_DIALOG_DATASTREAM, "vyxDataStream"},
    {"VYX_DIALOG_SCALEROTATECUT", &VYX_DIALOG_SCALEROTATECUT, "vyxScaleRotateCut"},
    {"VYX_DIALOG_GRAPHICSCONTROL", &VYX_DIALOG_GRAPHICSCONTROL, "vyxGraphicsControl"},
    {"VYX_DIALOG_MAGNIFICATION", &VYX_DIALOG_MAGNIFICATION, "vyxMagnification"},
    {"VYX_DIALOG_MARK_POSITIONS", &VYX_DIALOG_MARK_POSITIONS, "vyxMarkPositions"},
    {"VYX_DIALOG_END_MARK_POSITIONS", &VYX_DIALOG_END_MARK_POSITIONS, "vyxEndMarkPositions"},
    {"VYX_DIALOG_SEPARATOR", &VYX_DIALOG_SEPARATOR, "vyxSeparator"},
    {"VYX_DIALOG_PARAM_GRAPHICSCONTROL_IDLIST", &VYX_DIALOG_PARAM_GRAPHICSCONTROL_IDLIST,
     "vyx_dialog_graphicscontrol_idlist"},
    {"VYX_DIALOG_PARAM_COLOURMAP_NAME", &VYX_DIALOG_PARAM_COLOURMAP_NAME, "vyx_dialog_colourmap_name"},
    {"VYX_DIALOG_PARAM_SCALING_FUNCTION", &VYX_DIALOG_PARAM_SCALING_FUNCTION, "vyx_dialog_scaling_function"},
    {"VYX_DIALOG_PARAM_COLOURMAP_LIST", &VYX_DIALOG_PARAM_COLOURMAP_LIST, "vyx_dialog_colourmap_list"},
    {"VYX_DIALOG_PARAM_PICK_MODE", &VYX_DIALOG_PARAM_PICK_MODE, "vyx_dialog_pickobject_pickmode"},
    {"VYX_DIALOG_PARAM_PICK_RECTANGLESIZE", &VYX_DIALOG_PARAM_PICK_RECTANGLESIZE,
     "vyx_dialog_pickobject_pick_rectangle_size"},
    {"VYX_DIALOG_PARAM_PICK_RETURN_VALUES", &VYX_DIALOG_PARAM_PICK_RETURN_VALUES, "vyx_dialog_pickobject_returnvalue"},
    {"VYX_DIALOG_PARAM_PICK_CANCELLED", &VYX_DIALOG_PARAM_PICK_CANCELLED, "vyx_dialog_pickobject_pickcancelled"},
    {"VYX_DIALOG_PARAM_PICK_ACTIVATED", &VYX_DIALOG_PARAM_PICK_ACTIVATED, "vyx_dialog_pickobject_pickactivated"},
    {"VYX_DIALOG_PARAM_PICK_MAGNIFIED_IMAGE", &VYX_DIALOG_PARAM_PICK_MAGNIFIED_IMAGE,
     "vyx_dialog_pickobject_magnified_image"},
    {"VYX_DIALOG_PARAM_PICK_MAGNIFY_FACTOR", &VYX_DIALOG_PARAM_PICK_MAGNIFY_FACTOR,
     "vyx_dialog_pickobject_magnify_factor"},
    {"VYX_DIALOG_PARAM_PICK_NUMBER_SAMPLES", &VYX_DIALOG_PARAM_PICK_NUMBER_SAMPLES,
     "vyx_dialog_pickobject_number_samples"},
    {"VYX_DIALOG_PARAM_PICK_CLOSED", &VYX_DIALOG_PARAM_PICK_CLOSED, "vyx_dialog_pickobject_closed"},
    {"VYX_DIALOG_PARAM_DLG_MAGNIFIED_IMAGE", &VYX_DIALOG_PARAM_DLG_MAGNIFIED_IMAGE, "vyx_dialog_dlg_magnified_image"},
    {"VYX_DIALOG_PARAM_DLG_MAGNIFY_FACTOR", &VYX_DIALOG_PARAM_DLG_MAGNIFY_FACTOR, "vyx_dialog_dlg_magnify_factor"},
    {"VYX_DIALOG_PARAM_FITS_HEADER_DATA", &VYX_DIALOG_PARAM_FITS_HEADER_DATA, "vyx_dialog_fitsheader_headerdata"},
    {"VYX_DIALOG_PARAM_FITS_HEADER_FILE", &VYX_DIALOG_PARAM_FITS_HEADER_FILE, "vyx_dialog_fitsheader_filename"},
    {"VYX_DIALOG_PARAM_TABULAR_REGION_DATA", &VYX_DIALOG_PARAM_TABULAR_REGION_DATA,
     "vyx_dialog_tabularregion_tabledata"},
    {"VYX_DIALOG_PARAM_TABULAR_REGION_ROWCOLDATA", &VYX_DIALOG_PARAM_TABULAR_REGION_ROWCOLDATA,
     "vyx_dialog_tabularregion_tablerowcoldata"},
    {"VYX_DIALOG_PARAM_TABULAR_REGION_STATISTICDATA", &VYX_DIALOG_PARAM_TABULAR_REGION_STATISTICDATA,
     "vyx_dialog_tabularregion_tablestatisticdata"},
    {"VYX_DIALOG_PARAM_TABULAR_REGION_RESIZE", &VYX_DIALOG_PARAM_TABULAR_REGION_RESIZE,
     "vyx_dialog_tabularregion_resize"},
    {"VYX_DIALOG_PARAM_LINE_THICKNESS", &VYX_DIALOG_PARAM_LINE_THICKNESS, "vyx_dialog_line_thickness"},
    {"VYX_DIALOG_PARAM_FONT", &VYX_DIALOG_PARAM_FONT, "vyx_dialog_font"},
    {"VYX_DIALOG_PARAM_FILL_COLOR", &VYX_DIALOG_PARAM_FILL_COLOR, "vyx_dialog_fill_color"},
    {"VYX_DIALOG_PARAM_FILL_ENABLED", &VYX_DIALOG_PARAM_FILL_ENABLED, "vyx_dialog_fill_enabled"},
    {"VYX_DIALOG_PARAM_LINE_COLOR", &VYX_DIALOG_PARAM_LINE_COLOR, "vyx_dialog_line_color"},
    {"VYX_DIALOG_PARAM_TAG", &VYX_DIALOG_PARAM_TAG, "vyx_dialog_tag"},
    {"VYX_DIALOG_PARAM_DRAW_MODE", &VYX_DIALOG_PARAM_DRAW_MODE, "vyx_dialog_draw_mode"},
    {"VYX_DIALOG_PARAM_DELETE_ELEMENT", &VYX_DIALOG_PARAM_DELETE_ELEMENT, "vyx_dialog_delete_graphical_element"},
    {"VYX_DIALOG_PARAM_SCALE_THRESHOLD", &VYX_DIALOG_PARAM_SCALE_THRESHOLD, "vyx_dialog_scale_threshold"},
    {"VYX_DIALOG_PARAM_SCALE_THRESHOLD_LIST", &VYX_DIALOG_PARAM_SCALE_THRESHOLD_LIST,
     "vyx_dialog_scale_threshold_list"},
    {"VYX_DIALOG_PARAM_ROTATION_ANGLE", &VYX_DIALOG_PARAM_ROTATION_ANGLE, "vyx_dialog_rotation_angle"},
    {"VYX_DIALOG_PARAM_LINE_STYLE", &VYX_DIALOG_PARAM_LINE_STYLE, "vyx_dialog_line_style"},
    {"VYX_DIALOG_PARAM_ENABLE_ALL_ELEMENTS", &VYX_DIALOG_PARAM_ENABLE_ALL_ELEMENTS,
     "vyx_dialog_param_enable_all_elements"},
    {"VYX_DIALOG_PARAM_SHOW_LINES", &VYX_DIALOG_PARAM_SHOW_LINES, "vyx_dialog_param_show_lines"},
    {"VYX_DIALOG_PARAM_SHOW_RECTANGLES", &VYX_DIALOG_PARAM_SHOW_RECTANGLES, "vyx_dialog_param_show_rectangles"},
    {"VYX_DIALOG_PARAM_SHOW_CROSSES", &VYX_DIALOG_PARAM_SHOW_CROSSES, "vyx_dialog_param_show_crossess"},
    {"VYX_DIALOG_PARAM_SHOW_TEXT", &VYX_DIALOG_PARAM_SHOW_TEXT, "vyx_dialog_param_show_text"},
    {"VYX_DIALOG_PARAM_SHOW_ELLIPSES", &VYX_DIALOG_PARAM_SHOW_ELLIPSES, "vyx_dialog_param_show_ellipses"},
    {"VYX_DIALOG_PARAM_SHOW_TAG", &VYX_DIALOG_PARAM_SHOW_TAG, "vyx_dialog_param_show_tag"},
    {"VYX_DIALOG_PARAM_CURRENT_CUT_VALUES", &VYX_DIALOG_PARAM_CURRENT_CUT_VALUES, "vyx_dialog_current_cut_values"},
    {"VYX_DIALOG_PARAM_CURRENT_CUT_TYPE", &VYX_DIALOG_PARAM_CURRENT_CUT_TYPE, "vyx_dialog_current_cut_type"},
    {"VYX_DIALOG_PARAM_ROTATE_BY_ANGLE", &VYX_DIALOG_PARAM_ROTATE_BY_ANGLE, "vyx_dialog_scale_flip_cut_rotate"},
    {"VYX_DIALOG_PARAM_FLIP_STATES_VERT_HORZ", &VYX_DIALOG_PARAM_FLIP_STATES_VERT_HORZ,
     "vyx_dialog_scale_flip_rotate_flip_states_vert_horz"},
    {"VYX_DIALOG_PARAM_FLIP_VERTICAL", &VYX_DIALOG_PARAM_FLIP_VERTICAL, "vyx_dialog_scale_flip_rotate_flip_vertical"},
    {"VYX_DIALOG_PARAM_FLIP_HORIZONTAL", &VYX_DIALOG_PARAM_FLIP_HORIZONTAL,
     "vyx_dialog_scale_flip_rotate_flip_horizontal"},
    {"VYX_DIALOG_PARAM_INCREMENT_SCALE", &VYX_DIALOG_PARAM_INCREMENT_SCALE,
     "vyx_dialog_scale_flip_rotate_increment_scale"},
    {"VYX_DIALOG_PARAM_DECREMENT_SCALE", &VYX_DIALOG_PARAM_DECREMENT_SCALE,
     "vyx_dialog_scale_flip_rotate_decrement_scale"},
    {"VYX_DIALOG_PARAM_DEFAULT_SCALE", &VYX_DIALOG_PARAM_DEFAULT_SCALE, "vyx_dialog_scale_flip_rotate_default_scale"},
    {"VYX_DIALOG_PARAM_NEW_SCALE", &VYX_DIALOG_PARAM_NEW_SCALE, "vyx_dialog_scale_flip_rotate_new_scale"},
    {"VYX_DIALOG_PARAM_AUTO_SCALE", &VYX_DIALOG_PARAM_AUTO_SCALE, "vyx_dialog_scale_flip_rotate_auto_scale"},
    {"VYX_DIALOG_PARAM_SCALE_LIST", &VYX_DIALOG_PARAM_SCALE_LIST, "vyx_dialog_scale_flip_rotate_scale_list"},
    {"VYX_DIALOG_PARAM_BIAS_STORE_CURRENT_IMAGE", &VYX_DIALOG_PARAM_BIAS_STORE_CURRENT_IMAGE,
     "vyx_dialog_bias_store_current_image"},
    {"VYX_DIALOG_PARAM_BIAS_STORE_RETURN_VALUES", &VYX_DIALOG_PARAM_BIAS_STORE_RETURN_VALUES,
     "vyx_dialog_bias_store_returnvalue"},
    {"VYX_DIALOG_PARAM_BIAS_APPLY_BIAS", &VYX_DIALOG_PARAM_BIAS_APPLY_BIAS, "vyx_dialog_bias_apply_bias"},
    {"VYX_DIALOG_PARAM_BIAS_CLEAR_ALL", &VYX_DIALOG_PARAM_BIAS_CLEAR_ALL, "vyx_dialog_bias_clear_all"},
    {"VYX_DIALOG_PARAM_BIAS_CLEAR_SELECTED", &VYX_DIALOG_PARAM_BIAS_CLEAR_SELECTED, "vyx_dialog_bias_clear_selected"},
    {"VYX_DIALOG_PARAM_BIAS_LOAD_FROM_DISC", &VYX_DIALOG_PARAM_BIAS_LOAD_FROM_DISC, "vyx_dialog_bias_load_from_disc"},
    {"VYX_DIALOG_PARAM_BIAS_ENABLE_BIAS", &VYX_DIALOG_PARAM_BIAS_ENABLE_BIAS, "vyx_dialog_bias_enable_bias"},
    {"VYX_DIALOG_PARAM_BIAS_DISPLAY_SELECTED", &VYX_DIALOG_PARAM_BIAS_DISPLAY_SELECTED,
     "vyx_dialog_bias_display_selected"},
    {"VYX_DIALOG_PARAM_BIAS_CURRENT_SLOT_NAMES", &VYX_DIALOG_PARAM_BIAS_CURRENT_SLOT_NAMES,
     "vyx_dialog_bias_current_slot_names"},
    {"VYX_DIALOG_PARAM_BIAS_CURRENT_SELECTED_SLOT", &VYX_DIALOG_PARAM_BIAS_CURRENT_SELECTED_SLOT,
     "vyx_dialog_bias_current_selectedslot"},
    {"VYX_DIALOG_PARAM_STATISTIC_DRAW_MODE", &VYX_DIALOG_PARAM_STATISTIC_DRAW_MODE, "vyx_dialog_statistic_draw_mode"},
    {"VYX_DIALOG_PARAM_STATISTIC_VALUES", &VYX_DIALOG_PARAM_STATISTIC_VALUES, "vyx_dialog_statistic_values"},
    {"VYX_DIALOG_PARAM_STATISTIC_COORDS", &VYX_DIALOG_PARAM_STATISTIC_COORDS, "vyx_dialog_statistic_coords"},
    {"VYX_DIALOG_PARAM_STATISTIC_CUT_VALUES", &VYX_DIALOG_PARAM_STATISTIC_CUT_VALUES,
     "vyx_dialog_statistic_cut_values"},
    {"VYX_DIALOG_PARAM_STATISTIC_RETURN_VALUES", &VYX_DIALOG_PARAM_STATISTIC_RETURN_VALUES,
     "vyx_dialog_statistic_returnvalues"},
    {"VYX_DIALOG_PARAM_STATISTIC_DEFAULT_RECT", &VYX_DIALOG_PARAM_STATISTIC_DEFAULT_RECT,
     "vyx_dialog_statistic_default_rect"},
    {"VYX_DIALOG_PARAM_STATISTIC_INITIAL_VALUES", &VYX_DIALOG_PARAM_STATISTIC_INITIAL_VALUES,
     "vyx_dialog_statistic_initial_values"},
    {"VYX_DIALOG_PARAM_STATISTIC_CLOSED", &VYX_DIALOG_PARAM_STATISTIC_CLOSED, "vyx_dialog_statistic_closed"},
    {"VYX_DIALOG_PARAM_SLIT_DRAW_MODE", &VYX_DIALOG_PARAM_SLIT_DRAW_MODE, "vyx_dialog_slit_draw_mode"},
    {"VYX_DIALOG_PARAM_SLIT_VALUES", &VYX_DIALOG_PARAM_SLIT_VALUES, "vyx_dialog_slit_values"},
    {"VYX_DIALOG_PARAM_SLIT_RETURN_VALUES", &VYX_DIALOG_PARAM_SLIT_RETURN_VALUES, "vyx_dialog_slit_returnvalues"},
    {"VYX_DIALOG_PARAM_SLIT_INITIAL_VALUES", &VYX_DIALOG_PARAM_SLIT_INITIAL_VALUES, "vyx_dialog_slit_initial_values"},
    {"VYX_DIALOG_PARAM_SLIT_DRAW_LINE", &VYX_DIALOG_PARAM_SLIT_DRAW_LINE, "vyx_dialog_slit_draw_line"},
    {"VYX_DIALOG_PARAM_SLIT_CLOSED", &VYX_DIALOG_PARAM_SLIT_CLOSED, "vyx_dialog_slit_closed"},
    {"VYX_DIALOG_PARAM_PVCM_CUT_VALUES", &VYX_DIALOG_PARAM_PVCM_CUT_VALUES, "vyx_dialog_pvcm_cut_values"},
    {"VYX_DIALOG_PARAM_PVCM_HISTOGRAM_VALUES", &VYX_DIALOG_PARAM_PVCM_HISTOGRAM_VALUES,
     "vyx_dialog_pvcm_histogram_values"},
    {"VYX_DIALOG_PARAM_PVCM_RESET", &VYX_DIALOG_PARAM_PVCM_RESET, "vyx_dialog_pvcm_reset"},
    {"VYX_DIALOG_PARAM_PVCM_MEDIAN", &VYX_DIALOG_PARAM_PVCM_MEDIAN, "vyx_dialog_pvcm_median"},
    {"VYX_DIALOG_PARAM_PVCM_AUTO_SET", &VYX_DIALOG_PARAM_PVCM_AUTO_SET, "vyx_dialog_pvcm_auto_set"},
    {"VYX_DIALOG_PARAM_REFLINE_RANGE_VALUES", &VYX_DIALOG_PARAM_REFLINE_RANGE_VALUES,
     "vyx_dialog_refline_range_values"},
    {"VYX_DIALOG_PARAM_REFLINE_SPECTRUM_VALUES", &VYX_DIALOG_PARAM_REFLINE_SPECTRUM_VALUES,
     "vyx_dialog_refline_spectrum_values"},
    {"VYX_DIALOG_PARAM_REF_LINE_DRAW_MODE", &VYX_DIALOG_PARAM_REF_LINE_DRAW_MODE, "vyx_dialog_ref_line_draw_mode"},
    {"VYX_DIALOG_PARAM_ATTACH_DATA_STREAM", &VYX_DIALOG_PARAM_ATTACH_DATA_STREAM, "vyx_dialog_attach_datastream"},
    {"VYX_DIALOG_PARAM_DETACH_DATA_STREAM", &VYX_DIALOG_PARAM_DETACH_DATA_STREAM, "vyx_dialog_detach_datastream"},
    {"VYX_DIALOG_PARAM_STATUS_DATA_STREAM", &VYX_DIALOG_PARAM_STATUS_DATA_STREAM, "vyx_dialog_status_datastream"},
    {"VYX_DIALOG_PARAM_NAME_DATA_STREAM", &VYX_DIALOG_PARAM_NAME_DATA_STREAM, "vyx_dialog_name_datastream"},
    {"VYX_DIALOG_PARAM_FITS_TABLE_SIZE", &VYX_DIALOG_PARAM_FITS_TABLE_SIZE, "vyx_dialog_fits_table_size"},
    {"VYX_DIALOG_PARAM_FITS_TABLE_COL_NAMES", &VYX_DIALOG_PARAM_FITS_TABLE_COL_NAMES,
     "vyx_dialog_fits_table_col_names"},
    {"VYX_DIALOG_PARAM_FITS_TABLE_DATA", &VYX_DIALOG_PARAM_FITS_TABLE_DATA, "vyx_dialog_fits_table_data"},
    {"VYX_DIALOG_PARAM_FITS_TABLE_CLEAR", &VYX_DIALOG_PARAM_FITS_TABLE_CLEAR, "vyx_dialog_fits_table_clear"},
    {"VYX_DIALOG_PARAM_FITS_TABLE_CLEAR_AND_PREPARE", &VYX_DIALOG_PARAM_FITS_TABLE_CLEAR_AND_PREPARE,
     "vyx_dialog_fits_table_clear_and_prepare"},
    {"VYX_DIALOG_PARAM_HDU_FILE", &VYX_DIALOG_PARAM_HDU_FILE, "vyx_dialog_hdu_file"},
    {"VYX_DIALOG_PARAM_HDU_TABLE_SIZE", &VYX_DIALOG_PARAM_HDU_TABLE_SIZE, "vyx_dialog_hdu_table_size"},
    {"VYX_DIALOG_PARAM_HDU_TABLE_DATA", &VYX_DIALOG_PARAM_HDU_TABLE_DATA, "vyx_dialog_hdu_table_data"},
    {"VYX_DIALOG_PARAM_HDU_SINGLE_IMAGE", &VYX_DIALOG_PARAM_HDU_SINGLE_IMAGE, "vyx_dialog_hdu_single_image"},
    {"VYX_DIALOG_PARAM_HDU_ALL_AS_ONE", &VYX_DIALOG_PARAM_HDU_ALL_AS_ONE, "vyx_dialog_hdu_all_as_one"},
    {"VYX_DIALOG_PARAM_DISTANCE_DRAW_MODE", &VYX_DIALOG_PARAM_DISTANCE_DRAW_MODE, "vyx_dialog_distance_draw_mode"},
    {"VYX_DIALOG_PARAM_DISTANCE_VALUES", &VYX_DIALOG_PARAM_DISTANCE_VALUES, "vyx_dialog_distance_values"},
    {"VYX_DIALOG_PARAM_DISTANCE_RETURN_VALUES", &VYX_DIALOG_PARAM_DISTANCE_RETURN_VALUES,
     "vyx_dialog_distance_returnvalues"},
    {"VYX_DIALOG_PARAM_DISTANCE_INITIAL_VALUES", &VYX_DIALOG_PARAM_DISTANCE_INITIAL_VALUES,
     "vyx_dialog_distance_initial_values"},
    {"VYX_DIALOG_PARAM_DISTANCE_CLOSED", &VYX_DIALOG_PARAM_DISTANCE_CLOSED, "vyx_dialog_distance_closed"},
};

// Makes three checks: the table has its full length, each constant equals its literal, and all the
// values differ. Dialog names and parameter keys share one set, so a key may not equal a dialog
// name either.
TEST(DialogKeys, EveryConstantHasItsExactValue) {
  // 24 dialog names and 103 parameter keys make 127 rows. A row lost or added without changing
  // this number ends the test here, before the values are compared. The literal is unsigned
  // because std::size returns an unsigned type.
  ASSERT_EQ(std::size(KEYS), 127u);
  // A set keeps equal strings once, so its final size gives the number of different values.
  QSet<QString> values;
  for (const Key& key : KEYS) {
    // Compares as std::string, which is exact in case and blanks and which gtest prints readably.
    // The check isn't fatal, so one run lists every constant that differs, each by its name.
    EXPECT_EQ(key.constant->toStdString(), key.value) << key.name;
    // Inserts the constant's real value, not the expected text, so uniqueness is checked for what
    // the program uses even if a row above has failed.
    values.insert(*key.constant);
  }
  // Two constants with one value would leave 126 entries. Dialog parameters travel as a key string
  // and a value, so a receiver could not tell two such keys apart. The size of a QSet is signed,
  // hence the plain 127.
  EXPECT_EQ(values.size(), 127) << "two constants share a value";
}

// A name without a dialog gives a null pointer, not an empty or default dialog, so whoever calls
// the factory with a name from outside has to check the result.
TEST(DialogFactory, MenuOnlyAndUnknownNamesGiveNoDialog) {
  // The first six are valid names that stand for menu entries or actions without a dialog of their
  // own. The others are no dialog names at all: a null string, then near misses of "vyxColourmap"
  // with a small c, with a blank at the end and with the identifier in place of its value, and
  // last a parameter key. Together they show that the factory matches the whole string exactly,
  // without trimming it or ignoring case.
  const QString names[] = {VYX_DIALOG_FILEOPEN,
                           VYX_DIALOG_FILEOPENEXT,
                           VYX_DIALOG_FILESAVE,
                           VYX_DIALOG_MARK_POSITIONS,
                           VYX_DIALOG_END_MARK_POSITIONS,
                           VYX_DIALOG_SEPARATOR,
                           QString(),
                           "vyxcolourmap",
                           "vyxColourmap ",
                           "VYX_DIALOG_COLOURMAP",
                           VYX_DIALOG_PARAM_COLOURMAP_NAME};
  for (const QString& name : names) {
    // Takes ownership of whatever comes back, so a dialog made against expectation is deleted at
    // the end of the pass and not leaked. Holding null is fine.
    std::unique_ptr<VyxDialog> dialog(VyxDialogFactory::createDialog(name));
    // Not fatal, so the remaining names are still tried. The message shows the name that got a
    // dialog, and for the null string it is empty.
    EXPECT_EQ(dialog, nullptr) << name.toStdString();
  }
}

}  // namespace
