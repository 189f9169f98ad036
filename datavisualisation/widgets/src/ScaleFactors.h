#ifndef VYX_WIDGETS_SCALE_FACTORS_H
#define VYX_WIDGETS_SCALE_FACTORS_H

#include <QList>
#include <QString>
#include <QStringList>

namespace vyx_widgets {

// A view scale and the text that names it ("1/2", "4", or three significant digits for a fit).
struct ScaleFactor {
  QString label;
  double value = 0.0;
};

// A factor text: "n", "n/m" or either in brackets, a positive value within 1/100 .. 100.
// False for anything else.
bool ParseScaleFactor(const QString& text, ScaleFactor* factor);

// The label of a computed scale (a fit): three significant digits.
QString FittedScaleLabel(double value);

// The widget's list of scales, ascending. Entries that do not parse are dropped and named in
// rejected; an empty result falls back to the default list.
class ScaleFactorList {
 public:
  static const char* const DEFAULT_LIST;

  ScaleFactorList();
  void Set(const QString& comma_separated, QStringList* rejected);
  QList<QString> Labels() const;
  const QList<ScaleFactor>& Entries() const { return entries; }
  // The next entry above (direction > 0) or below the current value; false at the list's end.
  bool Step(double current, int direction, ScaleFactor* next) const;

 private:
  QList<ScaleFactor> entries;
};

}  // namespace vyx_widgets

#endif
