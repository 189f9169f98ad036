#ifndef VYX_MY_PICK_OBJECT_DIALOG_H
#define VYX_MY_PICK_OBJECT_DIALOG_H

#include "vyx/dialogs/vyxPickObjectDialog.hpp"

// The pick-object dialog, extended by a program: its own title and an extra label at the end of
// the main layout. No meta object of its own: its Qt class name stays that of its base.
class MyPickObjectDialog : public VyxPickObjectDialog {
 public:
  MyPickObjectDialog();
  ~MyPickObjectDialog() override;

  void ExtendDialog();
};

#endif
