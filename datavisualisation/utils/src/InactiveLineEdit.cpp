/*
 * Both constructors end in SetInactivePalette, which derives the look from the widget's own
 * palette.
 */
#include "vyx/inactiveLineEdit.hpp"

#include <QPalette>

InactiveLineEdit::InactiveLineEdit(QWidget* parent) : QLineEdit(parent) { SetInactivePalette(); }

InactiveLineEdit::InactiveLineEdit(const QString& contents, QWidget* parent) : QLineEdit(contents, parent) {
  SetInactivePalette();
}

void InactiveLineEdit::SetInactivePalette() {
  QPalette inactive = palette();
  const QColor button = inactive.color(QPalette::Button);
  // QPalette::All covers the active, inactive and disabled groups, so a change of focus or
  // enabling does not alter the colours.
  inactive.setBrush(QPalette::All, QPalette::Base, QBrush(button, Qt::SolidPattern));
  inactive.setBrush(QPalette::All, QPalette::Text, QBrush(Qt::black, Qt::SolidPattern));
  setReadOnly(true);
  setPalette(inactive);
}
