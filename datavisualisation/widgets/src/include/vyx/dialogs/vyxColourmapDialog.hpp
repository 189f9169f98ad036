#ifndef VYX_COLOURMAP_DIALOG_HPP
#define VYX_COLOURMAP_DIALOG_HPP

#include "vyx/dialogs/vyxDialog.hpp"

class QButtonGroup;
class QListWidget;

// Colour map and scaling function.
//
// Sends:    VYX_DIALOG_PARAM_COLOURMAP_NAME   QString, the chosen map
//           VYX_DIALOG_PARAM_SCALING_FUNCTION QString: "LINEAR", "LOGARITHMIC" or "SQUARE ROOT"
// Receives: VYX_DIALOG_PARAM_COLOURMAP_LIST (QStringList of the loaded maps), _COLOURMAP_NAME
//           (the current map), _SCALING_FUNCTION (a name as above, any case; or 0, 1, 2).
class VyxColourmapDialog : public VyxDialog {
  Q_OBJECT

 public:
  explicit VyxColourmapDialog(QWidget* parent = nullptr);
  ~VyxColourmapDialog() override;

  QString GetDialogName() override;
  void CreateDialog() override;

 public slots:
  void SetChangedParameter(QString key, QVariant value) override;

 private:
  void SelectMap(const QString& name);

  QListWidget* maps;
  QButtonGroup* scaling_group;
};

#endif
