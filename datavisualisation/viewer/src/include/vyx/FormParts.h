#ifndef VYX_FORM_PARTS_H
#define VYX_FORM_PARTS_H

#include <QLayout>
#include <QSizePolicy>
#include <QString>
#include <QWidget>

namespace vyx {

// Building blocks of the viewers' forms.

// A margin of -1 keeps the style's default.
const int DEFAULT_MARGIN = -1;

// A widget of the form, a child of parent, with its object name.
template <typename Widget>
Widget* NewFormWidget(QWidget* parent, const char* name) {
  auto* widget = new Widget(parent);
  widget->setObjectName(QString::fromUtf8(name));
  return widget;
}

// A layout of the form with spacing 0 and its object name; on parent when given.
template <typename Layout>
Layout* NewFormLayout(const char* name, QWidget* parent = nullptr) {
  auto* layout = parent != nullptr ? new Layout(parent) : new Layout();
  layout->setSpacing(0);
  layout->setObjectName(QString::fromUtf8(name));
  return layout;
}

// The size policy in both directions; the height-for-width flag stays as the widget has it.
inline void SetFormPolicy(QWidget* widget, QSizePolicy::Policy both) {
  QSizePolicy policy(both, both);
  policy.setHeightForWidth(widget->sizePolicy().hasHeightForWidth());
  widget->setSizePolicy(policy);
}

// Fixed policy between the two sizes.
inline void FixFormSize(QWidget* widget, QSize minimum, QSize maximum) {
  SetFormPolicy(widget, QSizePolicy::Fixed);
  widget->setMinimumSize(minimum);
  widget->setMaximumSize(maximum);
}

}  // namespace vyx

#endif
