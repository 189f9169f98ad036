#ifndef VYX_DIALOG_FACTORY_HPP
#define VYX_DIALOG_FACTORY_HPP

#include <QObject>
#include <QString>

#include "vyx/dialogs/vyxDialog.hpp"

// Makes the image widget's dialogs by name.
class VyxDialogFactory : public QObject {
 public:
  // A new dialog owned by the caller for a dialog name; null for a menu-only entry or any other name.
  static VyxDialog* createDialog(QString name);
};

#endif
