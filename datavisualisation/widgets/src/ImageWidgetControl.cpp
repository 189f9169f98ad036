// The image widget's controls: sources, scale, orientation, cut levels and cube planes.
#include <QGraphicsScene>
#include <QLabel>

#include "ImageWidgetState.h"
#include "LoadArgument.h"
#include "Orientation.h"
#include "ReaderBridge.h"
#include "ScaleFactors.h"
#include "StreamAttach.h"
#include "vyx/ImageHandling.h"
#include "vyx/LoggableText.h"
#include "vyx/VyxLogger.h"
#include "vyx/dialogs/vyxDialogIds.hpp"
#include "vyx/vyxOverlayRendering.hpp"
#include "vyx/widgets/vyxGraphicsView.hpp"
#include "vyx/widgets/vyxImageWidget.hpp"

// ---- sources ----

namespace {

// At most this much of a stream's text in the note over the picture.
const int NOTE_TEXT_MAX = 160;

// A text of up to 160 characters passes unchanged; a longer one becomes its first 160 and an
// ellipsis, 161 in all.
QString noteText(const QString& text) {
  return text.size() <= NOTE_TEXT_MAX ? text : text.left(NOTE_TEXT_MAX) + QChar(0x2026);
}

// What an event of the attached stream does to the status and the note over the picture.
struct StreamEventEffect {
  // StreamEventArrived looks its event up here and takes the first row that matches.
  vyx::StreamEvent event;
  bool about_publisher;  // ignored while the broker connection is lost
  int status;            // the status it leads to; -1 leaves it
  int severity;          // of its log line
  const char* note;      // %1: the stream
};

const StreamEventEffect STREAM_EVENT_EFFECTS[] = {
    {vyx::StreamEvent::PUBLISHER_LEFT, true, CONNECTION_ATTACHED, vyx::VyxLogger::VYX_WARN,
     "The publisher of %1 left: the picture is not live"},
    {vyx::StreamEvent::PUBLISHER_BACK, true, -1, vyx::VyxLogger::VYX_INFO,
     "The publisher of %1 is back: waiting for images"},
    {vyx::StreamEvent::BROKER_LOST, false, CONNECTION_DETACHED, vyx::VyxLogger::VYX_WARN,
     "The connection to the broker of %1 is lost: detached until it is back"},
    {vyx::StreamEvent::BROKER_BACK, false, CONNECTION_ATTACHED, vyx::VyxLogger::VYX_INFO,
     "The connection to the broker of %1 is back: waiting for images"},
};

}  // namespace

// The signal carries current_stream as it is now, so callers set or clear the stream name before
// they change the status.
void VyxImageWidget::setConnectionStatus(ConnectionStatus status) {
  d->connection_status = status;
  if (status == CONNECTION_ATTACHED) d->samples_at_attached = d->bridge->samples.load();
  emit CurrentConnectStatus(d->current_stream, status);
  emit SetChangedDialogParameter(VYX_DIALOG_PARAM_STATUS_DATA_STREAM, int(status));
}

// An empty name means that no stream is attached. Setting the name it already has emits nothing.
void VyxImageWidget::setCurrentStream(const QString& data_stream) {
  if (data_stream == d->current_stream) return;
  d->current_stream = data_stream;
  emit SetChangedDialogParameter(VYX_DIALOG_PARAM_NAME_DATA_STREAM, data_stream);
}

// An empty text hides the note. The text is set before fitStreamNote, which measures it, and raise
// keeps the note above its sibling widgets.
void VyxImageWidget::showStreamNote(const QString& text) {
  d->stream_note->setText(text);
  d->stream_note->setVisible(!text.isEmpty());
  fitStreamNote();
  d->stream_note->raise();
}

void VyxImageWidget::fitStreamNote() {
  // An empty note is hidden and has no height for a width; it is fitted when it gets a text.
  if (d->stream_note->text().isEmpty()) return;
  // The note's own x serves as the margin on both sides: at x 8 in a widget 400 wide it becomes
  // 384 wide. The lower bound of four margins, here 32, keeps the width positive in a very narrow
  // widget.
  const int margin = d->stream_note->x();
  d->stream_note->setFixedWidth(std::max(4 * margin, width() - 2 * margin));
  // The height follows from the width set just before, so the two calls cannot change places.
  d->stream_note->setFixedHeight(d->stream_note->heightForWidth(d->stream_note->width()));
}

bool VyxImageWidget::attaching() const { return d->stream_attach->Running(); }

// Generation 0 marks a request that no command waits for. A generation other than the current one
// is outdated and gets no reply; resetting source_generation means a command is answered once at
// most, however many paths try.
void VyxImageWidget::answerSourceCommand(std::uint64_t generation, const std::string& text) {
  if (generation == 0 || generation != d->source_generation) return;
  d->source_generation = 0;
  reply(text);
}

void VyxImageWidget::AttachDataStream(QString data_stream) { requestAttach(data_stream, 0); }

// One attach runs at a time. A request that comes during one is queued, which cancels the running
// attach, and starts when that has ended. Otherwise the attached stream is detached first.
void VyxImageWidget::requestAttach(const QString& data_stream, std::uint64_t generation) {
  if (attaching()) {
    queueSource({false, data_stream, generation});
    // This follows queueSource because abandonAttach, called in there, clears the note.
    showStreamNote("Attaching to " + noteText(data_stream) + QChar(0x2026));
    return;
  }
  DetachStream();
  startAttach(data_stream, generation);
}

// The name and the generation are stored before Start, since attachEnded reads both from there.
// Callers make sure that no other attach is running.
void VyxImageWidget::startAttach(const QString& data_stream, std::uint64_t generation) {
  d->attaching_stream = data_stream;
  d->attach_generation = generation;
  d->attach_abandoned = false;
  logText(vyx::VyxLogger::VYX_INFO, QString::fromStdString("VyxImageWidget: Attaching to data stream '" +
                                                           vyx::LoggableText(data_stream.toStdString()) + "'"));
  showStreamNote("Attaching to " + noteText(data_stream) + QChar(0x2026));
  d->stream_attach->Start(data_stream, this, [this](const vyx_widgets::StreamAttach::Outcome& outcome) {
    attachEnded(outcome.attached, outcome.failure);
  });
}

// Ends an attach in one of three ways: abandoned, failed or attached. The stream name is copied
// first because the member is cleared at once.
void VyxImageWidget::attachEnded(bool attached, const std::string& failure) {
  const QString data_stream = d->attaching_stream;
  d->attaching_stream.clear();
  // The flag marks a logger still to be handed to image_handling. The latest of facade_loggers is
  // passed on here, however the attach ended.
  if (d->logger_for_facade) {
    d->logger_for_facade = false;
    d->image_handling->set_logger(d->facade_loggers.back().get());
  }
  if (d->attach_abandoned) {
    d->attach_abandoned = false;
    // An attach can still succeed after it was abandoned; it is then undone, as nothing will show
    // that stream. Its command was already answered in abandonAttach, so no reply is sent here,
    // and the source that was queued meanwhile gets its turn.
    if (attached) d->image_handling->DetachDataStream(data_stream.toStdString());
    runQueuedSource();
    return;
  }
  if (!attached) {
    const std::string reason = failure.empty() ? std::string("unknown reason") : failure;
    logText(vyx::VyxLogger::VYX_ERROR,
            QString::fromStdString("VyxImageWidget: Could not attach to data stream '" +
                                   vyx::LoggableText(data_stream.toStdString()) + "': " + vyx::LoggableText(reason)));
    // current_stream is empty at this point, since requestAttach detached the old stream before
    // the attach began.
    setConnectionStatus(CONNECTION_DETACHED);
    showStreamNote("Could not attach to " + noteText(data_stream) + ": " + QString::fromStdString(reason));
    answerSourceCommand(d->attach_generation,
                        "ERROR: Could not attach to data stream '" + data_stream.toStdString() + "': " + reason);
    return;
  }
  // The name comes before the status, whose signal carries it. The file name is cleared because
  // stepLayer takes a non-empty one to mean that the picture comes from a file.
  setCurrentStream(data_stream);
  d->current_file.clear();
  clearMarks();
  d->awaiting_first_image = true;
  // A new serial makes events that were sent for an earlier stream outdated; StreamEventArrived
  // drops them.
  d->bridge->stream_serial.fetch_add(1);
  setConnectionStatus(CONNECTION_ATTACHED);
  showStreamNote(QString());
  answerSourceCommand(d->attach_generation, "OK");
}

// Does nothing without a running attach or when it is already abandoned, so repeated calls change
// the status and the note once.
void VyxImageWidget::abandonAttach() {
  if (!attaching() || d->attach_abandoned) return;
  d->attach_abandoned = true;
  // It ends soon; what follows it waits for its end (attachEnded).
  d->stream_attach->Cancel();
  // The command gets its answer now and does not wait for the attach to wind down.
  answerSourceCommand(d->attach_generation, "ERROR: cancelled");
  setConnectionStatus(CONNECTION_DETACHED);
  showStreamNote(QString());
}

// The queue holds one request. A newer one replaces it, and the command behind the replaced one is
// told that it was cancelled. Abandoning the running attach is what lets the queued request start,
// from attachEnded.
void VyxImageWidget::queueSource(const vyx_widgets::SourceRequest& request) {
  if (d->queued_source) answerSourceCommand(d->queued_source->generation, "ERROR: cancelled");
  d->queued_source.reset(new vyx_widgets::SourceRequest(request));
  abandonAttach();
}

// Copies the request and empties the slot before running it, so the slot is free for a request
// that arrives meanwhile.
void VyxImageWidget::runQueuedSource() {
  if (!d->queued_source) return;
  const vyx_widgets::SourceRequest request = *d->queued_source;
  d->queued_source.reset();
  if (!request.file) {
    requestAttach(request.text, request.generation);
    return;
  }
  const std::string problem = loadFile(request.text);
  // A failure goes to the waiting command if there is one, else to the log.
  if (request.generation != 0) {
    answerSourceCommand(request.generation, problem.empty() ? "OK" : problem);
  } else if (!problem.empty()) {
    logText(vyx::VyxLogger::VYX_ERROR, QString::fromStdString("VyxImageWidget: " + vyx::LoggableText(problem)));
  }
}

// Acts only when the name is that of the stream being attached or of the attached one. An attach
// already abandoned does not count, as it is ending anyway.
void VyxImageWidget::DetachDataStream(QString data_stream) {
  if (attaching() && !d->attach_abandoned && data_stream == d->attaching_stream) {
    DetachStream();
    return;
  }
  if (d->current_stream.isEmpty() || data_stream != d->current_stream) return;
  DetachStream();
}

// Ends the running attach as well as the attached stream. With neither it changes nothing and
// emits nothing, so loadFile and requestAttach call it without asking first.
void VyxImageWidget::DetachStream() {
  if (attaching()) {
    abandonAttach();
    // A queued attach goes as well; a queued load stays.
    if (d->queued_source && !d->queued_source->file) {
      answerSourceCommand(d->queued_source->generation, "ERROR: cancelled");
      d->queued_source.reset();
    }
  }
  if (d->current_stream.isEmpty()) return;
  d->image_handling->DetachDataStream(d->current_stream.toStdString());
  // The name is needed for the detach above and is cleared only then; the status signal below goes
  // out with an empty name.
  setCurrentStream(QString());
  d->awaiting_first_image = false;
  // Events of the detached stream that are still on their way now carry an old serial and are
  // ignored.
  d->bridge->stream_serial.fetch_add(1);
  setConnectionStatus(CONNECTION_DETACHED);
  showStreamNote(QString());
}

void VyxImageWidget::StreamEventArrived(int event, quint64 serial) {
  // The serial tells apart two attachments even when they are to the same stream name.
  if (serial != d->bridge->stream_serial.load() || d->current_stream.isEmpty()) return;
  for (const StreamEventEffect& effect : STREAM_EVENT_EFFECTS) {
    if (static_cast<int>(effect.event) != event) continue;
    // BROKER_LOST sets the status to detached but keeps current_stream. A PUBLISHER_LEFT that
    // follows therefore stops here, while BROKER_BACK passes and sets the status to attached
    // again.
    if (effect.about_publisher && d->connection_status == CONNECTION_DETACHED) return;
    const QString note = QString(effect.note).arg(noteText(d->current_stream));
    logText(effect.severity, QString::fromStdString("VyxImageWidget: " + vyx::LoggableText(note.toStdString())));
    d->awaiting_first_image = true;
    // -1 leaves the status alone, and an unchanged status is not emitted again: PUBLISHER_LEFT in
    // the attached state changes the note but sends no status.
    if (effect.status >= 0 && effect.status != d->connection_status) {
      setConnectionStatus(static_cast<ConnectionStatus>(effect.status));
    }
    showStreamNote(note);
    return;
  }
}

// During an attach the file is queued with generation 0, so a later failure is logged and not sent
// as a reply.
void VyxImageWidget::AttachDataFile(QString file) {
  if (attaching()) {
    queueSource({true, file, 0});
    return;
  }
  const std::string problem = loadFile(file);
  if (!problem.empty()) {
    logText(vyx::VyxLogger::VYX_ERROR, QString::fromStdString("VyxImageWidget: " + vyx::LoggableText(problem)));
  }
}

// Returns an empty string on success, else a text for the reply. The stream is detached before the
// argument is checked, so a failed load ends it too. current_file and current_hdu change only on
// success.
std::string VyxImageWidget::loadFile(const QString& file) {
  DetachStream();
  vyx_widgets::LoadArgument argument;
  std::string problem = vyx_widgets::CheckLoadArgument(file.toStdString(), &argument);
  // LoadFile runs only when CheckLoadArgument reported no problem. Its own reason is added to the
  // message if it gives one.
  if (problem.empty() && !d->image_handling->LoadFile(argument.path, argument.hdu)) {
    const std::string failure = d->image_handling->get_LoadFailure();
    problem = "ERROR: Could not load file '" + argument.path + "'" + (failure.empty() ? "" : ": " + failure);
  }
  // Why the picture is not the file's stays in the note over it until another source is shown.
  const std::string error_prefix = "ERROR: ";
  // The note leaves out the first 7 characters, the length of "ERROR: ". Each problem text must
  // start with this prefix: without it the note loses real text, and substr throws on a text
  // shorter than that.
  showStreamNote(problem.empty() ? QString() : noteText(QString::fromStdString(problem.substr(error_prefix.size()))));
  if (!problem.empty()) return problem;
  d->current_file = QString::fromStdString(argument.path);
  d->current_hdu = argument.hdu;
  clearMarks();
  RenderNow();
  showLoadedTable();
  return std::string();
}

// ---- scale ----

void VyxImageWidget::applyScale(double value, const QString& label) {
  d->current_scale = value;
  d->current_scale_label = label;
  d->view->setTransform(QTransform::fromScale(value, value));
  emit UpdateScaleFactor(label);
  emit SetChangedDialogParameter(VYX_DIALOG_PARAM_NEW_SCALE, label);
  emitViewChanged();
  d->overlay->SetCurrentScale(float(value));
  d->overlay->RedrawOverlay(d->scene, QString());
}

// fitInView works out the transform, and its horizontal factor becomes the scale; the aspect ratio
// is kept, so the vertical one is equal. A scene of 1000 x 500 in a view of 500 x 500 gives nearly
// 0.5. An empty scene has no such factor and is left alone.
void VyxImageWidget::fitToView() {
  const QRectF whole = d->scene->sceneRect();
  if (whole.isEmpty()) return;
  d->view->fitInView(whole, Qt::KeepAspectRatio);
  const double value = d->view->transform().m11();
  applyScale(value, vyx_widgets::FittedScaleLabel(value));
}

// Signals go out only on a change, so the scale methods can call this each time.
void VyxImageWidget::setAutoScaleFlag(bool automatic) {
  const bool changed = automatic != d->auto_scale;
  d->auto_scale = automatic;
  if (!changed) return;
  emit UpdateAutoScale(automatic);
  emit SetChangedDialogParameter(VYX_DIALOG_PARAM_AUTO_SCALE, automatic);
}

// Steps from the scale in use, which after a fit may lie between the listed factors. When Step
// returns false, the scale and the automatic scaling both stay as they are.
void VyxImageWidget::IncrementScale() {
  vyx_widgets::ScaleFactor next;
  if (!d->scale_factors->Step(d->current_scale, +1, &next)) return;
  setAutoScaleFlag(false);
  applyScale(next.value, next.label);
}

void VyxImageWidget::DecrementScale() {
  vyx_widgets::ScaleFactor next;
  if (!d->scale_factors->Step(d->current_scale, -1, &next)) return;
  setAutoScaleFlag(false);
  applyScale(next.value, next.label);
}

// The sign gives the direction and the size the number of steps: 3 calls IncrementScale three
// times, -2 calls DecrementScale twice, 0 does nothing.
void VyxImageWidget::WheelZoom(int steps, QPointF) {
  for (int i = 0; i < std::abs(steps); ++i) {
    if (steps > 0) {
      IncrementScale();
    } else {
      DecrementScale();
    }
  }
}

void VyxImageWidget::SetToDefaultScale() { SelectNewScale(d->default_scale); }

void VyxImageWidget::SelectNewScale(QString scale) {
  // "fit" fits the picture once and switches automatic scaling off; it does not keep the picture
  // fitted.
  if (scale.trimmed() == "fit") {
    setAutoScaleFlag(false);
    fitToView();
    return;
  }
  vyx_widgets::ScaleFactor factor;
  // A text that is no scale factor is logged and leaves both the scale and the automatic scaling
  // unchanged.
  if (!vyx_widgets::ParseScaleFactor(scale, &factor)) {
    logText(vyx::VyxLogger::VYX_WARN, QString::fromStdString("VyxImageWidget: Invalid scale factor '" +
                                                             vyx::LoggableText(scale.toStdString()) + "'"));
    return;
  }
  setAutoScaleFlag(false);
  applyScale(factor.value, factor.label);
}

void VyxImageWidget::SetImageScale(const QString scale) { SelectNewScale(scale); }

void VyxImageWidget::SetAutoScaleState(bool automatic) { set_AutoScale(automatic); }

void VyxImageWidget::UpdatePosition(double x, double y) {
  d->view->centerOn(x, y);
  emitViewChanged();
}

// ---- orientation ----

void VyxImageWidget::applyOrientation() {
  // All three flags are set before the single ReprocessImage, so the picture is not computed for a
  // half-changed orientation. The marks are placed after rendering.
  const vyx_widgets::FacadeFlags flags = d->orientation->Flags();
  d->image_handling->set_RotateFlag(flags.rotate);
  d->image_handling->set_FlipXFlag(flags.flip_x);
  d->image_handling->set_FlipYFlag(flags.flip_y);
  d->image_handling->ReprocessImage();
  RenderNow(false);
  placeMarks();
  emit UpdateFlipStatus(d->orientation->Horizontal(), d->orientation->Vertical());
  // This is the whole turn of the picture, not the last step: two turns by 90 report 180.
  emit SetChangedDialogParameter(VYX_DIALOG_PARAM_ROTATE_BY_ANGLE, 90 * d->orientation->Quarters());
  emit SetChangedDialogParameter(VYX_DIALOG_PARAM_FLIP_STATES_VERT_HORZ,
                                 QVariantList{d->orientation->Vertical(), d->orientation->Horizontal()});
  // The image's axes now lie across the screen's the other way: the flip buttons swap their labels.
  if ((d->orientation->Quarters() - d->applied_quarters) % 2 != 0) emit Swap();
  // Kept for the next comparison, where only an odd difference swaps the labels: 0 to 1 does, 0 to
  // 2 does not, and 3 to 0 does, as -3 % 2 is -1 and not zero.
  d->applied_quarters = d->orientation->Quarters();
}

// Takes the copy that restoreDisplay later puts back, for the undo of the scale, rotate and cut
// dialog.
vyx_widgets::DisplayState VyxImageWidget::displayState() const {
  vyx_widgets::DisplayState state;
  state.orientation = *d->orientation;
  state.scale = d->current_scale;
  state.scale_label = d->current_scale_label;
  state.auto_scale = d->auto_scale;
  state.cut_type = d->image_handling->get_CutLevelType();
  state.cut_low = d->image_handling->get_CutLevelMin();
  state.cut_high = d->image_handling->get_CutLevelMax();
  return state;
}

// The orientation is restored first, since a quarter turn exchanges the picture's width and
// height, which a fitted scale depends on. It is skipped when nothing differs, which saves a
// reprocessing.
void VyxImageWidget::restoreDisplay(const vyx_widgets::DisplayState& state) {
  if (!(state.orientation.Flags() == d->orientation->Flags() &&
        state.orientation.Quarters() == d->orientation->Quarters())) {
    *d->orientation = state.orientation;
    applyOrientation();
  }
  if (state.auto_scale) {
    set_AutoScale(true);
  } else {
    setAutoScaleFlag(false);
    applyScale(state.scale, state.scale_label);
  }
  // For AUTO and MINMAX the mode is applied again and the stored levels are not used; any other
  // type gets its stored numbers back.
  if (state.cut_type == vyx::ImageHandling::AUTO) {
    SetAutoCuts();
  } else if (state.cut_type == vyx::ImageHandling::MINMAX) {
    SetMinMaxCuts();
  } else {
    SetCutValues(state.cut_low, state.cut_high);
  }
}

void VyxImageWidget::RotateImage(int angle) {
  // An angle that Turn refuses is logged, and the picture is not processed again.
  if (!d->orientation->Turn(angle)) {
    logText(vyx::VyxLogger::VYX_WARN, QString("VyxImageWidget: Cannot turn by %1 degrees").arg(angle));
    return;
  }
  applyOrientation();
}

void VyxImageWidget::FlipImage(bool horizontal, bool vertical) {
  d->orientation->SetMirrors(horizontal, vertical);
  applyOrientation();
}

// ---- cut levels ----

void VyxImageWidget::SetCutValues(double low, double high) {
  d->image_handling->ApplyCutLevelsManual(low, high);
  RenderNow();
}

void VyxImageWidget::SetAutoCuts() {
  d->image_handling->ApplyCutLevelsAuto();
  RenderNow();
}

void VyxImageWidget::SetMinMaxCuts() {
  d->image_handling->ApplyCutLevelsMinMax();
  RenderNow();
}

// ---- cube planes ----

void VyxImageWidget::stepLayer(int delta) {
  if (attaching()) {
    logText(vyx::VyxLogger::VYX_WARN, "VyxImageWidget: No plane change while a data stream is being attached");
    return;
  }
  const int planes = d->image_handling->get_NumberPlanes();
  if (planes <= 1) return;
  const int current = d->image_handling->get_CurrentPlane();
  // Planes count from 0 and the target is kept within them: with 10 planes, 5 forward from plane 8
  // gives 9. A further step forward gives 9 again, and the next line returns without rendering.
  const int plane = std::max(0, std::min(planes - 1, current + delta));
  if (plane == current) return;
  d->image_handling->set_CurrentPlane(plane);
  // A plane of a file is loaded from that file; without a file, the data already held is processed
  // again for the new plane.
  if (!d->current_file.isEmpty()) {
    d->image_handling->LoadFilePlane(d->current_file.toStdString(), d->current_hdu, plane);
  } else {
    d->image_handling->ReprocessImage();
  }
  RenderNow();
}

// The sign of step does not matter: 3 and -3 both go three planes back.
void VyxImageWidget::DecrementLayer(const int step) { stepLayer(-std::abs(step)); }

void VyxImageWidget::IncrementLayer(const int step) { stepLayer(std::abs(step)); }
