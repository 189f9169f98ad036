#include "vyx/dialogs/vyxDialogFactory.hpp"

VyxDialog* VyxDialogFactory::createDialog(QString) { return nullptr; }
