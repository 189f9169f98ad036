#ifndef VYX_DIALOG_HPP
#define VYX_DIALOG_HPP

#include <QDialog>
#include <QString>
#include <QVariant>

class QBoxLayout;
class QLayout;
class QVBoxLayout;

// Base of the image widget's dialogs. A dialog sends a request as ParameterChanged(name, key,
// value); the image widget acts and answers SetChangedParameter(key, value), which every dialog
// receives and ignores unless the key is its own. Before it shows a dialog the image widget calls
// SetInitialParameter with the current state; by default a dialog takes it as SetChangedParameter.
//
// Buttons: Confirm hides the dialog after the concrete dialog has sent its result; Cancel (and Esc)
// hides it after the dialog has sent its cancelled key; Quit hides it and sends nothing. A concrete
// dialog sends its keys and then calls the base's ConfirmPressed or CancelPressed, which end the
// dialog as accepted or rejected; Quit ends it with a result of its own. The image widget completes
// a waiting remote command that the dialog showed when it is accepted, and cancels it otherwise.
// The payloads the image widget reads and sends under each key are listed in its
// ImageWidgetDialogs.cpp.
class VyxDialog : public QDialog {
  Q_OBJECT

 public:
  explicit VyxDialog(QWidget* parent = nullptr);
  ~VyxDialog() override;

  virtual void SetInitialParameter(QString key, QVariant value);
  // The name the dialog is created by (a dialog name of vyxDialogIds.hpp).
  virtual QString GetDialogName();
  // Builds the contents; the base makes the main layout. Concrete constructors end by calling it.
  virtual void CreateDialog();
  // Adds the chosen buttons (Confirm, Cancel, Quit) in a row at the end of layout.
  virtual void AddDefaultButtonsToLayout(QBoxLayout* layout, bool confirm, bool cancel, bool quit);
  virtual QLayout* GetMainLayout();
  virtual void ConfirmPressed();
  virtual void CancelPressed();
  virtual void QuitPressed();

 public slots:
  virtual void SetChangedParameter(QString key, QVariant value);

 signals:
  void ParameterChanged(QString dialog_name, QString key, QVariant value);

 protected:
  // Esc and closing by the window manager count as Cancel.
  void reject() override;

  QVBoxLayout* main_layout;
};

#endif
