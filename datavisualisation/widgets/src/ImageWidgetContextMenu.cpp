// The image widget's context menu: the entries of ListContextMenu, each run as the dialog table says.
#include <QContextMenuEvent>
#include <QMenu>

#include "ImageWidgetState.h"
#include "vyx/dialogs/vyxDialogIds.hpp"
#include "vyx/widgets/vyxImageWidget.hpp"

void VyxImageWidget::contextMenuEvent(QContextMenuEvent* event) { ShowContextMenu(event->pos()); }

// Makes a new menu on each call from the comma-separated list_context_menu. Blank entries are
// dropped, so "a, ,b" gives two, and a list with none left opens no menu.
void VyxImageWidget::ShowContextMenu(const QPoint& position) {
  QStringList entries;
  for (const QString& entry : d->list_context_menu.split(',', Qt::SkipEmptyParts)) {
    if (!entry.trimmed().isEmpty()) entries.append(entry.trimmed());
  }
  if (entries.isEmpty()) return;
  auto* menu = new QMenu(this);
  menu->setObjectName("vyxContextMenu");
  // popup returns while the menu is still open, so the menu lives on the heap and deletes itself
  // on closing.
  menu->setAttribute(Qt::WA_DeleteOnClose);
  for (const QString& entry : entries) {
    if (entry == VYX_DIALOG_SEPARATOR) {
      menu->addSeparator();
      continue;
    }
    const Private::DialogEntry* known = Private::DialogEntryOf(entry);
    QAction* action = menu->addAction(known != nullptr ? QString::fromLatin1(known->menu_text) : entry);
    action->setData(entry);
    connect(action, &QAction::triggered, this, [this, entry] { runMenuEntry(entry); });
  }
  menu->popup(mapToGlobal(position));
}

void VyxImageWidget::runMenuEntry(const QString& name) {
  const Private::DialogEntry* entry = Private::DialogEntryOf(name);
  // An entry with its own open function runs that. The others, names unknown to the table among
  // them, go to showDialog.
  if (entry != nullptr && entry->open != nullptr) {
    entry->open(*this);
  } else {
    showDialog(name);
  }
}
