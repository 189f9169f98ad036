#ifndef VYX_BIAS_DIALOG_HPP
#define VYX_BIAS_DIALOG_HPP

#include "vyx/dialogs/vyxDialog.hpp"

class QCheckBox;
class QLabel;
class QLineEdit;
class QListWidget;

// The five bias slots (numbered 0..4, shown 1..5): store the current image or load a file into the
// selected slot, apply, enable, clear and display.
//
// Sends:    VYX_DIALOG_PARAM_BIAS_STORE_CURRENT_IMAGE QVariantMap {slot, name}
//           VYX_DIALOG_PARAM_BIAS_LOAD_FROM_DISC      QVariantMap {slot, file}
//           VYX_DIALOG_PARAM_BIAS_APPLY_BIAS          int slot: subtract this slot's image
//           VYX_DIALOG_PARAM_BIAS_ENABLE_BIAS         bool
//           VYX_DIALOG_PARAM_BIAS_CLEAR_SELECTED      int slot
//           VYX_DIALOG_PARAM_BIAS_CLEAR_ALL           bool true
//           VYX_DIALOG_PARAM_BIAS_DISPLAY_SELECTED    int slot: show the slot's image
// Receives: VYX_DIALOG_PARAM_BIAS_CURRENT_SLOT_NAMES (QStringList of 5, "" for a free slot),
//           _BIAS_CURRENT_SELECTED_SLOT (int, the applied slot; -1 none), _BIAS_ENABLE_BIAS (bool),
//           _BIAS_STORE_RETURN_VALUES (QVariantMap {ok, slot, message}: outcome of a store or load).
class VyxBiasDialog : public VyxDialog {
  Q_OBJECT

 public:
  static const int kSlots = 5;

  explicit VyxBiasDialog(QWidget* parent = nullptr);
  ~VyxBiasDialog() override;

  void SetInitialParameter(QString key, QVariant value) override;
  QString GetDialogName() override;
  void CreateDialog() override;

 public slots:
  void SetChangedParameter(QString key, QVariant value) override;

 private:
  int SelectedSlot() const;
  void ShowSlots();

  QListWidget* slot_list;
  QStringList slot_names;
  int applied_slot;
  QLineEdit* name_edit;
  QLineEdit* file_edit;
  QCheckBox* enable_box;
  QLabel* message;
};

#endif
