#ifndef VYX_BIAS_DIALOG_HPP
#define VYX_BIAS_DIALOG_HPP

#include "vyx/dialogs/vyxDialog.hpp"

class QCheckBox;
class QLabel;
class QLineEdit;
class QListWidget;

// The five bias slots (numbered 0..4, shown 1..5): store the current image or load a file into a
// free slot; apply, clear and display the selected slot; enable the subtraction.
//
// Sends:    VYX_DIALOG_PARAM_BIAS_STORE_CURRENT_IMAGE QString, the slot name (may be empty)
//           VYX_DIALOG_PARAM_BIAS_LOAD_FROM_DISC      QString, the FITS file
//           VYX_DIALOG_PARAM_BIAS_APPLY_BIAS          int slot: subtract this slot's image
//           VYX_DIALOG_PARAM_BIAS_ENABLE_BIAS         bool
//           VYX_DIALOG_PARAM_BIAS_CLEAR_SELECTED      int slot
//           VYX_DIALOG_PARAM_BIAS_CLEAR_ALL           bool true
//           VYX_DIALOG_PARAM_BIAS_DISPLAY_SELECTED    int slot: show the slot's image
// Receives: VYX_DIALOG_PARAM_BIAS_CURRENT_SLOT_NAMES (QStringList of 5, "" for a free slot),
//           _BIAS_CURRENT_SELECTED_SLOT (int, the slot subtracted from the image shown; -1 none),
//           _BIAS_ENABLE_BIAS (bool), _BIAS_STORE_RETURN_VALUES (int, the slot filled by a store or
//           load; -1 on failure), _BIAS_APPLY_BIAS (QString: why the slot asked for was refused or
//           is not subtracted from the image shown; empty when none is).
class VyxBiasDialog : public VyxDialog {
  Q_OBJECT

 public:
  static constexpr int kSlots = 5;

  explicit VyxBiasDialog(QWidget* parent = nullptr);
  ~VyxBiasDialog() override;

  QString GetDialogName() override;
  void CreateDialog() override;

 public slots:
  void SetChangedParameter(QString key, QVariant value) override;

 private:
  int SelectedSlot() const;
  void ShowSlots();
  // The message line; filled_slot is the slot it reports as filled (-1 for none).
  void ReportMessage(const QString& text, int filled_slot);

  QListWidget* slot_list;
  QStringList slot_names;
  int applied_slot;
  QLineEdit* name_edit;
  QLineEdit* file_edit;
  QCheckBox* enable_box;
  QLabel* message;
  // Why the slot asked for is not subtracted; empty when nothing is wrong.
  QLabel* subtraction;
  // The slot the message reports as filled; -1 for none.
  int reported_slot;
};

#endif
