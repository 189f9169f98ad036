/*
 * Base for dialogs: it supplies a vertical main layout, an optional button row and three handlers
 * that close the dialog with different result codes. Parameters set at the start and later go to
 * one hook, which does nothing here.
 */
#include "vyx/dialogs/vyxDialog.hpp"

#include <QBoxLayout>
#include <QHBoxLayout>
#include <QPushButton>
#include <QVBoxLayout>

#include "dialogs/DialogParts.h"

VyxDialog::VyxDialog(QWidget* parent) : QDialog(parent), main_layout(nullptr) { VyxDialog::CreateDialog(); }

VyxDialog::~VyxDialog() = default;

void VyxDialog::SetInitialParameter(QString key, QVariant value) { SetChangedParameter(key, value); }

QString VyxDialog::GetDialogName() { return objectName(); }

void VyxDialog::CreateDialog() {
  // A second call keeps the first layout, since a widget can have only one.
  if (main_layout == nullptr) main_layout = new QVBoxLayout(this);
}

void VyxDialog::AddDefaultButtonsToLayout(QBoxLayout* layout, bool confirm, bool cancel, bool quit) {
  if (layout == nullptr) return;
  auto* row = new QHBoxLayout;
  row->addStretch(1);
  auto addButton = [this, row](const QString& text, void (VyxDialog::*pressed)()) {
    auto* button = new QPushButton(text, this);
    // Push buttons in a dialog are auto-default otherwise, and Return in an input field would
    // press one.
    button->setAutoDefault(false);
    connect(button, &QPushButton::clicked, this, [this, pressed] { (this->*pressed)(); });
    row->addWidget(button);
  };
  if (confirm) addButton(tr("Confirm"), &VyxDialog::ConfirmPressed);
  if (cancel) addButton(tr("Cancel"), &VyxDialog::CancelPressed);
  if (quit) addButton(tr("Quit"), &VyxDialog::QuitPressed);
  layout->addLayout(row);
}

QLayout* VyxDialog::GetMainLayout() { return main_layout; }

void VyxDialog::ConfirmPressed() { done(QDialog::Accepted); }

void VyxDialog::CancelPressed() { done(QDialog::Rejected); }

void VyxDialog::QuitPressed() { done(vyx_dialogs::kQuitResult); }

void VyxDialog::SetChangedParameter(QString, QVariant) {}

// QDialog calls this for Escape and for closing the window, so both end like Cancel. CancelPressed
// must not call reject in turn, or the two would recurse.
void VyxDialog::reject() { CancelPressed(); }
