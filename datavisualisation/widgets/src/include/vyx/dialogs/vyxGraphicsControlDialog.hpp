#ifndef VYX_GRAPHICS_CONTROL_DIALOG_HPP
#define VYX_GRAPHICS_CONTROL_DIALOG_HPP

#include <QMap>

#include "vyx/dialogs/vyxDialog.hpp"

class QCheckBox;
class QLineEdit;
class QListWidget;

// Shows or hides overlay elements by kind, by tag or by id.
//
// Sends:    VYX_DIALOG_PARAM_ENABLE_ALL_ELEMENTS bool: show (true) or hide every element
//           VYX_DIALOG_PARAM_SHOW_LINES, _SHOW_RECTANGLES, _SHOW_CROSSES, _SHOW_TEXT, _SHOW_ELLIPSES
//                                                bool, for the elements of that kind
//           VYX_DIALOG_PARAM_SHOW_TAG            QString: show the elements of this tag, hide the others
//           VYX_DIALOG_PARAM_GRAPHICSCONTROL_IDLIST QString of the ids to show, comma-separated; the
//                                                others hide
// Receives: VYX_DIALOG_PARAM_GRAPHICSCONTROL_IDLIST (QVariantMap {ids, shown}: QStringLists of
//           every element id, such as "line: 1", and of the ids of the shown elements; or a
//           QStringList of ids, all shown), and the kind keys and ENABLE_ALL_ELEMENTS with the
//           current state.
class VyxGraphicsControlDialog : public VyxDialog {
  Q_OBJECT

 public:
  explicit VyxGraphicsControlDialog(QWidget* parent = nullptr);
  ~VyxGraphicsControlDialog() override;

  QString GetDialogName() override;
  void CreateDialog() override;

 public slots:
  void SetChangedParameter(QString key, QVariant value) override;

 private:
  QMap<QString, QCheckBox*> kind_boxes;
  QLineEdit* tag_edit;
  QListWidget* ids;
};

#endif
