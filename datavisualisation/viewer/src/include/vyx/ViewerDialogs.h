#ifndef VYX_VIEWER_DIALOGS_H
#define VYX_VIEWER_DIALOGS_H

#include <QMap>
#include <QString>
#include <QStringList>

class VyxDialog;

namespace vyx {

// The names of the eighteen dialogs an image widget of a viewer gets, in the order they are made.
QStringList ViewerDialogNames();

// One new dialog per name, made by the dialog factory in that order, under its name. The caller
// hands them to an image widget, which takes them over.
QMap<QString, VyxDialog*> CreateViewerDialogs();

}  // namespace vyx

#endif
