#ifndef VYX_WIDGETS_DIALOGS_DIALOG_PARTS_H
#define VYX_WIDGETS_DIALOGS_DIALOG_PARTS_H

// Building blocks shared by the dialogs: payload conversion, number texts, value boxes, a block of
// named read-only results and a small curve plot.

#include <QLabel>
#include <QMap>
#include <QString>
#include <QStringList>
#include <QVariant>
#include <QVector>
#include <QWidget>

#include <initializer_list>
#include <utility>
#include <vector>

class QBoxLayout;
class QDoubleSpinBox;
class QFormLayout;
class QPushButton;
class VyxDialog;

namespace vyx_dialogs {

// Sides in pixels of the magnified pictures: the one the magnifier widget and the pick dialog
// scale to their frames, and the one that fills the large magnifier's frame.
constexpr int kMagnifiedSide = 128;
constexpr int kLargeMagnifierSide = 320;

// The result a dialog ends with when Quit hides it (beside QDialog's Accepted and Rejected).
constexpr int kQuitResult = 2;

// Sends key and value from the dialog to the image widget.
void Send(VyxDialog* dialog, const QString& key, const QVariant& value);

// The numbers of a vector payload (QVariantList, QList<double>, QVector<double>); empty otherwise.
std::vector<double> ToDoubles(const QVariant& value);
QVariantList FromDoubles(const std::vector<double>& values);
// A named payload: a QVariantMap as it is, or a QVariantList of as many values as names, in their
// order; empty otherwise.
QVariantMap NamedValues(const QVariant& value, const QStringList& names);

// Texts of a list payload (QStringList or a QVariantList of texts).
QStringList ToTexts(const QVariant& value);

// A number as shown in the dialogs (8 significant digits, C locale).
QString NumberText(double value);

// A spin box for image values and positions: wide range, 6 decimals.
QDoubleSpinBox* MakeValueBox(QWidget* parent, double minimum = -1e12, double maximum = 1e12, int decimals = 6);

// (payload name, caption) pairs.
using Captions = std::vector<std::pair<QString, QString>>;
// The lines of a statistics payload: min, max, mean, rms, npix, left_out.
Captions StatisticsCaptions();

// A push button added to row that does not take Return from the dialog.
QPushButton* AddButton(QWidget* parent, QBoxLayout* row, const QString& text);

// A line added to layout for why the dialog refused what it was given. The reason belongs to the
// values it was given for: the line is cleared when the dialog is shown again and when one of the
// boxes changes.
QLabel* AddRefusalLine(QWidget* dialog, QBoxLayout* layout, std::initializer_list<QDoubleSpinBox*> boxes);

// Whether low lies below high; otherwise explains it in message.
bool CutPairAcceptable(double low, double high, QLabel* message);
// Sends {low, high} from two boxes when low lies below high; otherwise explains it in message.
void SendCutPair(VyxDialog* dialog, const QString& key, const QDoubleSpinBox* low, const QDoubleSpinBox* high,
                 QLabel* message);
// Shows a {low, high} payload in two boxes; anything else is ignored.
void ShowCutPair(const QVariant& value, QDoubleSpinBox* low, QDoubleSpinBox* high);

// Sends the dialog's result when ready and returns true; otherwise shows hint in message.
bool SendResult(VyxDialog* dialog, bool ready, QLabel* message, const QString& hint, const QString& key,
                const QVariant& value);

// Minimum, maximum, mean, root mean square and count of the finite values added, and the count of
// those left out (NaN, infinities).
class ValueSummary {
 public:
  void Add(double value);
  // {min, max, mean, rms, npix, left_out}; only {npix 0, left_out} when no finite value was added,
  // empty when nothing was.
  QVariantMap Payload() const;

 private:
  double minimum = 0.0;
  double maximum = 0.0;
  double sum = 0.0;
  double squares = 0.0;
  qlonglong count = 0;
  qlonglong left_out = 0;
};

// Read-only result lines ("caption: value") filled from a named payload.
class ResultLines {
 public:
  // Adds the lines to form, in the given order.
  ResultLines(QWidget* parent, QFormLayout* form, const Captions& names);
  // Shows the payload's entries; a missing or invalid entry shows "-".
  void Show(const QVariantMap& payload);
  void Clear();
  QString Text(const QString& name) const;

 private:
  QMap<QString, QLabel*> labels;
};

// A curve (profile) or bars (histogram) of values over their index, with the range in the corners.
class CurvePlot : public QWidget {
 public:
  enum Style { Line, Bars };
  explicit CurvePlot(Style style, QWidget* parent = nullptr);
  void SetValues(const std::vector<double>& values);
  // Two vertical markers at fractions of the width (0..1); negative hides them.
  void SetMarkers(double low, double high);
  // The x values of the first and the last entry, written under the plot.
  void SetAxis(double first, double last);
  const std::vector<double>& Values() const { return values; }
  QSize sizeHint() const override;

 protected:
  void paintEvent(QPaintEvent* event) override;

 private:
  Style style;
  std::vector<double> values;
  double marker_low;
  double marker_high;
  double axis_first;
  double axis_last;
};

}  // namespace vyx_dialogs

#endif
