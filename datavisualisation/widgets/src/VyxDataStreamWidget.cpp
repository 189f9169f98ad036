/*
 * Takes the text that names a data stream, asks for attach or detach through signals and shows the
 * connection state as a coloured lamp. The Attach button and the return key share one path. A
 * request does not change the lamp; that waits for CurrentStatus, which also remembers the
 * reported stream to tell a new one from a repeated report.
 */
#include "vyx/widgets/vyxDataStreamWidget.hpp"

#include <QGridLayout>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QSignalBlocker>

#include "vyx/VyxLogger.h"

namespace {

// The radius of 7 px turns the lamp's 14 px square into a circle; %1 takes the colour.
const char* const LAMP_STYLE = "border-radius: 7px; border: 1px solid #444; background-color: %1";

// How the lamp shows a status: its name and colour.
struct StatusLook {
  const char* name;
  const char* colour;
};

// The numeric status is the index into the table, so the rows must keep the order of the
// enumeration. A value outside 0 .. 2 looks detached.
StatusLook lookOf(ConnectionStatus status) {
  static const StatusLook looks[] = {{"detached", "#808080"}, {"attached", "#e0c000"}, {"receiving", "#00c000"}};
  const int index = int(status);
  return looks[index >= 0 && index <= 2 ? index : 0];
}

}  // namespace

VyxDataStreamWidget::VyxDataStreamWidget(QWidget* parent)
    : VyxWidget(parent), logger(nullptr), stream_edit(new QLineEdit(this)), lamp(new QLabel(this)) {
  stream_edit->setObjectName("streamLineEdit");
  stream_edit->setPlaceholderText("broker stream [remote]");
  lamp->setObjectName("statusLamp");
  lamp->setFixedSize(14, 14);
  auto* attach = new QPushButton(tr("Attach"), this);
  attach->setObjectName("attachButton");
  auto* detach = new QPushButton(tr("Detach"), this);
  detach->setObjectName("detachButton");
  auto* layout = new QGridLayout(this);
  layout->setContentsMargins(2, 2, 2, 2);
  layout->addWidget(stream_edit, 0, 0, 1, 3);
  layout->addWidget(attach, 1, 0);
  layout->addWidget(detach, 1, 1);
  layout->addWidget(lamp, 1, 2, Qt::AlignCenter);
  connect(attach, &QPushButton::clicked, this, &VyxDataStreamWidget::requestAttach);
  connect(stream_edit, &QLineEdit::returnPressed, this, &VyxDataStreamWidget::requestAttach);
  connect(detach, &QPushButton::clicked, this, &VyxDataStreamWidget::requestDetach);
  showStatus(CONNECTION_DETACHED, QString());
}

VyxDataStreamWidget::~VyxDataStreamWidget() = default;

void VyxDataStreamWidget::set_logger(vyx::VyxLogger* in_logger) { logger = in_logger; }

void VyxDataStreamWidget::requestAttach() {
  // Trims the ends and reduces inner whitespace to single blanks: "  broker   stream " is sent as
  // "broker stream".
  const QString text = stream_edit->text().simplified();
  if (text.isEmpty()) {
    vyx::VyxLogger::writeToLogger(logger, vyx::VyxLogger::VYX_WARN,
                                  "VyxDataStreamWidget: No data stream given (broker stream [remote])");
    return;
  }
  vyx::VyxLogger::writeToLogger(logger, vyx::VyxLogger::VYX_INFO,
                                "VyxDataStreamWidget: Attach data stream " + text.toStdString());
  emit AttachDataStream(text);
}

// Unlike an attach, a detach goes out with an empty text too, so clearing the field does not
// prevent it.
void VyxDataStreamWidget::requestDetach() {
  const QString text = stream_edit->text().simplified();
  vyx::VyxLogger::writeToLogger(logger, vyx::VyxLogger::VYX_INFO,
                                "VyxDataStreamWidget: Detach data stream " + text.toStdString());
  emit DetachDataStream(text);
}

// Leaves shown_stream alone: a text set here stays through further reports of the stream already
// shown and gives way to the first report of another.
void VyxDataStreamWidget::SetDataStream(QString data_stream) {
  const QSignalBlocker blocker(stream_edit);
  stream_edit->setText(data_stream);
}

void VyxDataStreamWidget::CurrentStatus(QString data_stream, ConnectionStatus status) {
  // The lamp comes before the comparison, since an unchanged stream returns early and its status
  // may still be new.
  showStatus(status, data_stream);
  // Another status of the same stream leaves what is typed in the field.
  if (data_stream == shown_stream) return;
  shown_stream = data_stream;
  SetDataStream(data_stream);
}

void VyxDataStreamWidget::showStatus(ConnectionStatus status, const QString& data_stream) {
  // Keeps the status readable as a number on the lamp, apart from its style.
  lamp->setProperty("status", int(status));
  const StatusLook look = lookOf(status);
  lamp->setStyleSheet(QString(LAMP_STYLE).arg(look.colour));
  lamp->setToolTip(data_stream.isEmpty() ? QString(look.name) : data_stream + ": " + look.name);
}
