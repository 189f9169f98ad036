/*
 * Extends the pick dialog with its own window title and, if the dialog has a main layout, one
 * extra label.
 */
#include "vyx/MyPickObjectDialog.h"

#include <QLabel>
#include <QLayout>

MyPickObjectDialog::MyPickObjectDialog() : VyxPickObjectDialog(nullptr) {}

MyPickObjectDialog::~MyPickObjectDialog() = default;

void MyPickObjectDialog::ExtendDialog() {
  setWindowTitle("My Pick Object Dialog");
  QLayout* layout = GetMainLayout();
  if (layout != nullptr) layout->addWidget(new QLabel("Label to demonstrate extension of dialog!"));
}
