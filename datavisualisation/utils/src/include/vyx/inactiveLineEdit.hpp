#ifndef VYX_INACTIVE_LINE_EDIT_HPP
#define VYX_INACTIVE_LINE_EDIT_HPP

#include <QLineEdit>

// A read-only line edit that looks inactive: black text on the button colour.
class InactiveLineEdit : public QLineEdit {
  Q_OBJECT

 public:
  explicit InactiveLineEdit(QWidget* parent = nullptr);
  InactiveLineEdit(const QString& contents, QWidget* parent = nullptr);

 private:
  void SetInactivePalette();
};

#endif
