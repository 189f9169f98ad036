#ifndef VYX_REFERENCE_LINE_DIALOG_HPP
#define VYX_REFERENCE_LINE_DIALOG_HPP

#include <memory>

#include "vyx/dialogs/vyxDialog.hpp"

class QFormLayout;

namespace vyx_dialogs {
class CurvePlot;
class ResultLines;
}  // namespace vyx_dialogs

// The profile of the image along a reference line.
//
// Sends:    VYX_DIALOG_PARAM_REF_LINE_DRAW_MODE     bool true: draw the line on the view
// Receives: VYX_DIALOG_PARAM_REFLINE_RANGE_VALUES    QVariantList {x1, y1, x2, y2}
//           VYX_DIALOG_PARAM_REFLINE_SPECTRUM_VALUES QVariantList of the values at unit steps
//                                                    (NaN off the image)
class VyxReferenceLineDialog : public VyxDialog {
  Q_OBJECT

 public:
  explicit VyxReferenceLineDialog(QWidget* parent = nullptr);
  ~VyxReferenceLineDialog() override;

  QString GetDialogName() override;
  void CreateDialog() override;

 public slots:
  void SetChangedParameter(QString key, QVariant value) override;

 private:
  vyx_dialogs::CurvePlot* profile;
  std::unique_ptr<vyx_dialogs::ResultLines> results;
};

#endif
