/*
 * Parses scale factors and keeps them as an ascending list without near duplicates, from which the
 * labels and the next larger or smaller factor are read. Set parses, sorts and merges, and Step
 * relies on that order to stop at the first match. A text without a valid entry gives the default
 * list, so Set does not leave the list empty.
 */
#include "ScaleFactors.h"

#include <QRegularExpression>

#include <algorithm>

namespace vyx_widgets {

namespace {
const double MIN_SCALE = 0.01;
const double MAX_SCALE = 100.0;
const double SAME = 1e-9;
}  // namespace

const char* const ScaleFactorList::DEFAULT_LIST = "1/16,1/12,1/8,1/6,1/4,1/2,1,2,4,6,8,12,16,20";

bool ParseScaleFactor(const QString& text, ScaleFactor* factor) {
  static const QRegularExpression form(
      QStringLiteral("^\\s*(\\[?)\\s*(\\d{1,6})\\s*(?:/\\s*(\\d{1,6}))?\\s*(\\]?)\\s*$"));
  const QRegularExpressionMatch match = form.match(text);
  // The brackets must come as a pair or not at all. "[ 1 / 4 ]" gives 0.25 with the label "1/4";
  // "[2" is refused. On failure the factor is left unchanged.
  if (!match.hasMatch() || match.captured(1).isEmpty() != match.captured(4).isEmpty()) return false;
  const double numerator = match.captured(2).toDouble();
  const double denominator = match.captured(3).isEmpty() ? 1.0 : match.captured(3).toDouble();
  if (numerator <= 0.0 || denominator <= 0.0) return false;
  const double value = numerator / denominator;
  if (value < MIN_SCALE - SAME || value > MAX_SCALE + SAME) return false;
  factor->value = value;
  factor->label = match.captured(3).isEmpty() ? match.captured(2) : match.captured(2) + "/" + match.captured(3);
  return true;
}

QString FittedScaleLabel(double value) { return QString::number(value, 'g', 3); }

ScaleFactorList::ScaleFactorList() { Set(QString(), nullptr); }

void ScaleFactorList::Set(const QString& comma_separated, QStringList* rejected) {
  QList<ScaleFactor> parsed;
  for (const QString& entry : comma_separated.split(',', Qt::SkipEmptyParts)) {
    ScaleFactor factor;
    if (ParseScaleFactor(entry, &factor)) {
      parsed.append(factor);
    } else if (rejected != nullptr) {
      // Refused entries are added to what the caller's list already holds, with their blanks kept.
      rejected->append(entry);
    }
  }
  if (parsed.isEmpty()) {
    for (const QString& entry : QString(DEFAULT_LIST).split(',')) {
      ScaleFactor factor;
      ParseScaleFactor(entry, &factor);
      parsed.append(factor);
    }
  }
  // The sort is stable, so of equal values the one written first is kept below: "2/4,1/2" leaves
  // one entry labelled "2/4".
  std::stable_sort(parsed.begin(), parsed.end(),
                   [](const ScaleFactor& a, const ScaleFactor& b) { return a.value < b.value; });
  entries.clear();
  for (const ScaleFactor& factor : parsed) {
    if (entries.isEmpty() || factor.value > entries.last().value + SAME) entries.append(factor);
  }
}

QList<QString> ScaleFactorList::Labels() const {
  QList<QString> labels;
  for (const ScaleFactor& factor : entries) labels.append(factor.label);
  return labels;
}

// The current scale need not be in the list: from 0.3 the default list steps up to 1/2 and down to
// 1/4. The tolerance keeps a scale from stepping to itself. A direction of 0 steps down; past
// either end the result is false and next stays unchanged.
bool ScaleFactorList::Step(double current, int direction, ScaleFactor* next) const {
  if (direction > 0) {
    for (const ScaleFactor& factor : entries) {
      if (factor.value > current + SAME) {
        *next = factor;
        return true;
      }
    }
  } else {
    for (auto it = entries.rbegin(); it != entries.rend(); ++it) {
      if (it->value < current - SAME) {
        *next = *it;
        return true;
      }
    }
  }
  return false;
}

}  // namespace vyx_widgets
