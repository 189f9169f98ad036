#ifndef VYX_GRAPHICAL_ELEMENTS_DIALOG_HPP
#define VYX_GRAPHICAL_ELEMENTS_DIALOG_HPP

#include "vyx/dialogs/vyxDialog.hpp"

class QButtonGroup;
class QCheckBox;
class QComboBox;
class QDoubleSpinBox;
class QFontComboBox;
class QLineEdit;
class QSpinBox;

// Drawing of overlay elements: the draw mode and the properties of new (and selected) elements.
//
// Sends:    VYX_DIALOG_PARAM_DRAW_MODE        QString: "" (none), "line", "ellipse", "rectangle",
//                                             "cross"; for texts QVariantMap {mode "text", text:
//                                             what the next texts say}
//           VYX_DIALOG_PARAM_LINE_THICKNESS   int pixels (1..20)
//           VYX_DIALOG_PARAM_LINE_COLOR       QColor
//           VYX_DIALOG_PARAM_LINE_STYLE       int Qt::PenStyle (1 solid .. 4 dash-dot)
//           VYX_DIALOG_PARAM_FILL_ENABLED     bool
//           VYX_DIALOG_PARAM_FILL_COLOR       QColor
//           VYX_DIALOG_PARAM_FONT             QFont
//           VYX_DIALOG_PARAM_TAG              QString
//           VYX_DIALOG_PARAM_ROTATION_ANGLE   double degrees, clockwise on the screen
//           VYX_DIALOG_PARAM_SCALE_THRESHOLD  double, the lowest view scale that shows the element
//           VYX_DIALOG_PARAM_DELETE_ELEMENT   QString "selected_item": delete the selected elements
// Receives: VYX_DIALOG_PARAM_SCALE_THRESHOLD_LIST (QStringList of scale labels such as "1/2"),
//           and every sent key but DELETE_ELEMENT with the current value; a DRAW_MODE of
//           another dialog's mode ("statistic", "pick" ...) checks none of the modes.
class VyxGraphicalElementsDialog : public VyxDialog {
  Q_OBJECT

 public:
  explicit VyxGraphicalElementsDialog(QWidget* parent = nullptr);
  ~VyxGraphicalElementsDialog() override;

  QString GetDialogName() override;
  void CreateDialog() override;

 public slots:
  void SetChangedParameter(QString key, QVariant value) override;

 private:
  void SendDrawMode();
  void SendFont();

  QButtonGroup* mode_group;
  QSpinBox* thickness;
  QComboBox* line_colour;
  QComboBox* line_style;
  QCheckBox* fill_enabled;
  QComboBox* fill_colour;
  QFontComboBox* font_family;
  QSpinBox* font_size;
  QLineEdit* tag_edit;
  QLineEdit* text_edit;
  QDoubleSpinBox* rotation;
  QComboBox* threshold;
};

#endif
