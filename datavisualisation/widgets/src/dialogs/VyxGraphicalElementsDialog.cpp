/*
 * Lets the user choose what to draw and with which line, fill, font, tag, rotation and scale
 * settings. Each control sends its own parameter as soon as the user changes it, so there is no
 * common apply step. SetChangedParameter goes the other way and brings the controls in line with
 * values set elsewhere. It blocks a control's signals, or relies on signals that only user actions
 * raise, so that an incoming value is not sent straight back.
 */
#include "vyx/dialogs/vyxGraphicalElementsDialog.hpp"

#include <QButtonGroup>
#include <QCheckBox>
#include <QColor>
#include <QColorDialog>
#include <QComboBox>
#include <QDoubleSpinBox>
#include <QFont>
#include <QFontComboBox>
#include <QFormLayout>
#include <QIcon>
#include <QPixmap>
#include <QGridLayout>
#include <QHBoxLayout>
#include <QLineEdit>
#include <QPushButton>
#include <QRadioButton>
#include <QSignalBlocker>
#include <QSpinBox>
#include <QVBoxLayout>

#include <algorithm>

#include "dialogs/DialogParts.h"
#include "vyx/dialogs/vyxDialogIds.hpp"

using vyx_dialogs::AddButton;
using vyx_dialogs::Send;

namespace {

// Indexed by the radio button ids, so the order must match the captions in CreateDialog, and
// kTextMode must stay the index of "text".
const char* const kModes[6] = {"", "line", "ellipse", "rectangle", "cross", "text"};
const int kTextMode = 5;

// A scale label ("1/2", "[2]", "0.25") as a number; 0 when it is none.
double ScaleValue(QString label) {
  label.remove(QLatin1Char('[')).remove(QLatin1Char(']'));
  const QStringList parts = label.split(QLatin1Char('/'));
  bool ok_numerator = false;
  // Starts as true because a label without a slash has no denominator to parse.
  bool ok_denominator = true;
  const double numerator = parts[0].trimmed().toDouble(&ok_numerator);
  const double denominator = parts.size() == 2 ? parts[1].trimmed().toDouble(&ok_denominator) : 1.0;
  if (parts.size() > 2 || !ok_numerator || !ok_denominator || denominator <= 0.0 || numerator <= 0.0) return 0.0;
  return numerator / denominator;
}

// The first entry of the threshold list: elements shown at every scale.
const char* const kAnyScale = "any";

QIcon Swatch(const QColor& colour) {
  QPixmap pixmap(12, 12);
  pixmap.fill(colour);
  return QIcon(pixmap);
}

// Shows colour in box, adding it when it is not listed.
void ShowColour(QComboBox* box, const QColor& colour) {
  if (!colour.isValid()) return;
  const QSignalBlocker blocker(box);
  int index = box->findData(colour);
  if (index < 0) {
    // New colours go just before "Other…", which has to stay last. With ten names and "Other…" (11
    // entries) the colour is inserted at 10; the count is then 12, and 12 - 2 selects it.
    box->insertItem(box->count() - 1, Swatch(colour), colour.name(), colour);
    index = box->count() - 2;
  }
  box->setCurrentIndex(index);
}

// A colour combo of named colours; "Other…" asks for any colour.
QComboBox* MakeColourBox(QWidget* parent, const QColor& initial) {
  auto* box = new QComboBox(parent);
  for (const char* name : {"red", "green", "blue", "yellow", "cyan", "magenta", "white", "black", "orange", "gray"}) {
    const QColor colour(QString::fromLatin1(name));
    box->addItem(Swatch(colour), QString::fromLatin1(name), colour);
  }
  // This entry carries no colour data. Reading its data as a colour gives an invalid one, which is
  // how the handler in CreateDialog knows to open the picker. It must be added before ShowColour,
  // which inserts relative to the last entry.
  box->addItem(QObject::tr("Other…"));
  ShowColour(box, initial);
  return box;
}

}  // namespace

VyxGraphicalElementsDialog::VyxGraphicalElementsDialog(QWidget* parent)
    : VyxDialog(parent),
      mode_group(nullptr),
      thickness(nullptr),
      line_colour(nullptr),
      line_style(nullptr),
      fill_enabled(nullptr),
      fill_colour(nullptr),
      font_family(nullptr),
      font_size(nullptr),
      tag_edit(nullptr),
      text_edit(nullptr),
      rotation(nullptr),
      threshold(nullptr) {
  CreateDialog();
}

VyxGraphicalElementsDialog::~VyxGraphicalElementsDialog() = default;

QString VyxGraphicalElementsDialog::GetDialogName() { return VYX_DIALOG_GRAPHICALELEMENTS; }

void VyxGraphicalElementsDialog::CreateDialog() {
  VyxDialog::CreateDialog();
  setWindowTitle(tr("Graphical Elements"));
  auto* modes = new QGridLayout;
  mode_group = new QButtonGroup(this);
  const QString captions[6] = {tr("None"), tr("Line"), tr("Ellipse"), tr("Rectangle"), tr("Cross"), tr("Text")};
  for (int id = 0; id < 6; ++id) {
    auto* button = new QRadioButton(captions[id], this);
    mode_group->addButton(button, id);
    // Three buttons to a row: id 4 lands in row 1, column 1.
    modes->addWidget(button, id / 3, id % 3);
  }
  mode_group->button(0)->setChecked(true);
  main_layout->addLayout(modes);
  // idClicked reports user clicks only, so checking a button from code sends no draw mode.
  connect(mode_group, &QButtonGroup::idClicked, this, [this] { SendDrawMode(); });

  auto* form = new QFormLayout;
  text_edit = new QLineEdit(this);
  text_edit->setObjectName(QStringLiteral("text"));
  text_edit->setPlaceholderText(tr("what a drawn text says"));
  form->addRow(tr("Text:"), text_edit);
  // The text travels inside the draw mode message, so an edit finished while text mode is on has
  // to send the mode again. In other modes the text simply waits in the field.
  connect(text_edit, &QLineEdit::editingFinished, this, [this] {
    if (mode_group->checkedId() == kTextMode) SendDrawMode();
  });
  thickness = new QSpinBox(this);
  thickness->setRange(1, 20);
  // Without keyboard tracking, typing 12 reports 12 once and not 1 first.
  thickness->setKeyboardTracking(false);
  form->addRow(tr("Line width:"), thickness);
  connect(thickness, QOverload<int>::of(&QSpinBox::valueChanged), this,
          [this](int width) { Send(this, VYX_DIALOG_PARAM_LINE_THICKNESS, width); });
  thickness->setValue(2);
  line_colour = MakeColourBox(this, QColor(Qt::white));
  form->addRow(tr("Line colour:"), line_colour);
  line_style = new QComboBox(this);
  line_style->addItem(tr("Solid"), static_cast<int>(Qt::SolidLine));
  line_style->addItem(tr("Dash"), static_cast<int>(Qt::DashLine));
  line_style->addItem(tr("Dot"), static_cast<int>(Qt::DotLine));
  line_style->addItem(tr("Dash dot"), static_cast<int>(Qt::DashDotLine));
  form->addRow(tr("Line style:"), line_style);
  // The style is sent as the number of its Qt pen style, the same number findData looks up when a
  // style comes in.
  connect(line_style, QOverload<int>::of(&QComboBox::activated), this,
          [this](int index) { Send(this, VYX_DIALOG_PARAM_LINE_STYLE, line_style->itemData(index).toInt()); });
  auto* fill_row = new QHBoxLayout;
  fill_enabled = new QCheckBox(tr("Fill"), this);
  fill_row->addWidget(fill_enabled);
  fill_colour = MakeColourBox(this, QColor(Qt::yellow));
  fill_row->addWidget(fill_colour, 1);
  form->addRow(tr("Fill:"), fill_row);
  connect(fill_enabled, &QCheckBox::toggled, this, [this](bool on) { Send(this, VYX_DIALOG_PARAM_FILL_ENABLED, on); });
  for (QComboBox* box : {line_colour, fill_colour}) {
    const QString key = box == line_colour ? VYX_DIALOG_PARAM_LINE_COLOR : VYX_DIALOG_PARAM_FILL_COLOR;
    // box and key are captured by value because both loop variables are gone by the time the user
    // picks a colour.
    connect(box, QOverload<int>::of(&QComboBox::activated), this, [this, box, key](int index) {
      QColor colour = box->itemData(index).value<QColor>();
      if (!colour.isValid()) {
        colour = QColorDialog::getColor(Qt::white, this);
        // Cancelling the picker returns an invalid colour, and nothing is sent.
        if (!colour.isValid()) return;
        ShowColour(box, colour);
      }
      Send(this, key, colour);
    });
  }
  auto* font_row = new QHBoxLayout;
  font_family = new QFontComboBox(this);
  font_size = new QSpinBox(this);
  font_size->setRange(4, 96);
  font_size->setValue(12);
  font_size->setKeyboardTracking(false);
  font_row->addWidget(font_family, 1);
  font_row->addWidget(font_size);
  form->addRow(tr("Font:"), font_row);
  connect(font_family, &QFontComboBox::currentFontChanged, this, [this] { SendFont(); });
  connect(font_size, QOverload<int>::of(&QSpinBox::valueChanged), this, [this] { SendFont(); });
  tag_edit = new QLineEdit(this);
  tag_edit->setObjectName(QStringLiteral("tag"));
  form->addRow(tr("Tag:"), tag_edit);
  // editingFinished waits for Enter or loss of focus, so half-typed tags are not sent.
  connect(tag_edit, &QLineEdit::editingFinished, this,
          [this] { Send(this, VYX_DIALOG_PARAM_TAG, tag_edit->text().trimmed()); });
  rotation = vyx_dialogs::MakeValueBox(this, -360, 360, 1);
  form->addRow(tr("Rotation (°):"), rotation);
  connect(rotation, QOverload<double>::of(&QDoubleSpinBox::valueChanged), this,
          [this](double angle) { Send(this, VYX_DIALOG_PARAM_ROTATION_ANGLE, angle); });
  threshold = new QComboBox(this);
  threshold->addItems({QString::fromLatin1(kAnyScale), "1/16", "1/8", "1/4", "1/2", "1", "2", "4"});
  form->addRow(tr("Shown from scale:"), threshold);
  connect(threshold, QOverload<int>::of(&QComboBox::activated), this, [this](int index) {
    // The first entry is recognised by its position and sent as 0.0. For the others, 0 from
    // ScaleValue means an unreadable label, which is not sent; "1/4" sends 0.25.
    const double value = index == 0 ? 0.0 : ScaleValue(threshold->itemText(index));
    if (index == 0 || value > 0.0) Send(this, VYX_DIALOG_PARAM_SCALE_THRESHOLD, value);
  });
  main_layout->addLayout(form);

  auto* delete_row = new QHBoxLayout;
  connect(AddButton(this, delete_row, tr("Delete selected")), &QPushButton::clicked, this,
          [this] { Send(this, VYX_DIALOG_PARAM_DELETE_ELEMENT, QStringLiteral("selected_item")); });
  main_layout->addLayout(delete_row);
  AddDefaultButtonsToLayout(main_layout, false, false, true);
}

// Text mode sends a map with the mode and the text; the other modes send the bare mode name. When
// no button is checked, checkedId() is -1 and the mode falls back to id 0.
void VyxGraphicalElementsDialog::SendDrawMode() {
  const int id = std::max(0, mode_group->checkedId());
  if (id == kTextMode) {
    Send(this, VYX_DIALOG_PARAM_DRAW_MODE,
         QVariantMap{{QStringLiteral("mode"), QString::fromLatin1(kModes[id])},
                     {QStringLiteral("text"), text_edit->text()}});
    return;
  }
  Send(this, VYX_DIALOG_PARAM_DRAW_MODE, QString::fromLatin1(kModes[id]));
}

// Family and size live in two controls but go out as one font, so either change sends both.
void VyxGraphicalElementsDialog::SendFont() {
  QFont font = font_family->currentFont();
  font.setPointSize(font_size->value());
  Send(this, VYX_DIALOG_PARAM_FONT, font);
}

void VyxGraphicalElementsDialog::SetChangedParameter(QString key, QVariant value) {
  if (key == VYX_DIALOG_PARAM_SCALE_THRESHOLD_LIST) {
    const QSignalBlocker blocker(threshold);
    // Read before clear() so the choice can be restored by its label. If "1/2" was chosen and the
    // new list lacks it, findText gives -1 and the selection falls back to "any" at index 0.
    const QString current = threshold->currentText();
    threshold->clear();
    threshold->addItem(QString::fromLatin1(kAnyScale));
    threshold->addItems(vyx_dialogs::ToTexts(value));
    threshold->setCurrentIndex(std::max(0, threshold->findText(current)));
  } else if (key == VYX_DIALOG_PARAM_SCALE_THRESHOLD) {
    for (int i = 0; i < threshold->count(); ++i) {
      // qFuzzyCompare is unreliable when one side is 0, so both sides are raised by 1. That lets a
      // threshold of 0 match "any", whose ScaleValue is 0. If no label matches, the selection
      // stays as it was.
      if (qFuzzyCompare(1.0 + ScaleValue(threshold->itemText(i)), 1.0 + value.toDouble())) {
        const QSignalBlocker blocker(threshold);
        threshold->setCurrentIndex(i);
      }
    }
  } else if (key == VYX_DIALOG_PARAM_DRAW_MODE) {
    // A mode of another dialog (statistic, pick ...) is none of these: none is checked.
    mode_group->setExclusive(false);
    for (int id = 0; id < 6; ++id) {
      mode_group->button(id)->setChecked(value.toString() == QString::fromLatin1(kModes[id]));
    }
    mode_group->setExclusive(true);
  } else if (key == VYX_DIALOG_PARAM_LINE_THICKNESS) {
    const QSignalBlocker blocker(thickness);
    thickness->setValue(value.toInt());
  } else if (key == VYX_DIALOG_PARAM_LINE_COLOR) {
    ShowColour(line_colour, value.value<QColor>());
  } else if (key == VYX_DIALOG_PARAM_FILL_COLOR) {
    ShowColour(fill_colour, value.value<QColor>());
  } else if (key == VYX_DIALOG_PARAM_LINE_STYLE) {
    const QSignalBlocker blocker(line_style);
    const int index = line_style->findData(value.toInt());
    // A style that is not in the list leaves the current choice alone.
    if (index >= 0) line_style->setCurrentIndex(index);
  } else if (key == VYX_DIALOG_PARAM_FILL_ENABLED) {
    const QSignalBlocker blocker(fill_enabled);
    fill_enabled->setChecked(value.toBool());
  } else if (key == VYX_DIALOG_PARAM_FONT) {
    const QFont font = value.value<QFont>();
    // Both boxes are blocked because either one would call SendFont, the first of them while the
    // size is still the old one.
    const QSignalBlocker block_family(font_family);
    const QSignalBlocker block_size(font_size);
    font_family->setCurrentFont(font);
    // A font sized in pixels reports a point size of -1; the size box then keeps its value.
    if (font.pointSize() > 0) font_size->setValue(font.pointSize());
  } else if (key == VYX_DIALOG_PARAM_TAG) {
    // setText does not raise editingFinished, so no blocker is needed here.
    tag_edit->setText(value.toString());
  } else if (key == VYX_DIALOG_PARAM_ROTATION_ANGLE) {
    const QSignalBlocker blocker(rotation);
    rotation->setValue(value.toDouble());
  }
}
