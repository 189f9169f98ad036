// The image widget's remote commands: one reply per command, on the GUI thread; interactive
// commands wait for the user under a generation number and are answered with the mode's result.
#include <QMetaObject>
#include <QThread>

#include <cmath>

#include "ImageWidgetState.h"
#include "InteractionMode.h"
#include "LoadArgument.h"
#include "Orientation.h"
#include "RemoteReply.h"
#include "ScaleFactors.h"
#include "StreamAttach.h"
#include "vyx/ImageHandling.h"
#include "vyx/LoggableText.h"
#include "vyx/RemoteCommandBounds.h"
#include "vyx/VyxLogger.h"
#include "vyx/dialogs/vyxDialog.hpp"
#include "vyx/dialogs/vyxDialogIds.hpp"
#include "vyx/widgets/vyxGraphicsView.hpp"
#include "vyx/widgets/vyxImageWidget.hpp"

using vyx_widgets::InteractionMode;

namespace {

// Reply to a command that is still waiting when a newer one arrives.
const char* const CANCELLED = "ERROR: cancelled";

std::string joined(const std::vector<std::string>& words) {
  std::string text;
  for (const std::string& word : words) {
    // Testing the text so far puts single spaces between words and none in front.
    if (!text.empty()) text += ' ';
    text += word;
  }
  return text;
}

// An interactive command word: the draw mode it starts and the dialog it shows.
struct InteractiveCommand {
  const char* word;
  vyx_widgets::InteractionMode mode;
  // Null for a command that shows no dialog, such as select_points.
  const QString* dialog;
};

// Returns null for a word that is not interactive. The table is static, so the pointer stays valid
// after the call.
const InteractiveCommand* findInteractive(const std::string& word) {
  using Mode = vyx_widgets::InteractionMode;
  static const InteractiveCommand commands[] = {
      {"select_points", Mode::Mark, nullptr},
      {"statistics", Mode::Statistic, &VYX_DIALOG_STATISTIC},
      {"tabular", Mode::Tabular, &VYX_DIALOG_TABULARREGION},
      {"scale_rotate_cut", Mode::None, &VYX_DIALOG_SCALEROTATECUT},
      {"slit", Mode::Slit, &VYX_DIALOG_SLIT},
      {"pick", Mode::Pick, &VYX_DIALOG_PICKOBJECT},
      {"distance", Mode::Distance, &VYX_DIALOG_DISTANCE},
  };
  for (const InteractiveCommand& command : commands) {
    if (word == command.word) return &command;
  }
  return nullptr;
}

}  // namespace

// May be called from another thread: the command then runs later on the widget's thread, while a
// call on that thread runs it before returning.
void VyxImageWidget::ProcessRemoteCommand(const std::string& command, const std::vector<std::string>& arguments) {
  if (QThread::currentThread() == thread()) {
    runRemoteCommand(command, arguments);
    return;
  }
  // Runs later on the GUI thread; a widget destroyed before that answers it in its destructor.
  d->queued_commands->fetch_add(1);
  std::shared_ptr<std::atomic<int>> queued = d->queued_commands;
  // The command and arguments are captured by value, as the caller's references may be gone when
  // the call runs. With the widget as context, Qt drops the call if the widget is destroyed first.
  QMetaObject::invokeMethod(
      this,
      [this, queued, command, arguments] {
        queued->fetch_sub(1);
        runRemoteCommand(command, arguments);
      },
      Qt::QueuedConnection);
}

// Settles whatever still waits, then refuses, starts or answers the new command. An interactive
// command, an attach or a queued load gets its reply later.
void VyxImageWidget::runRemoteCommand(const std::string& command, const std::vector<std::string>& arguments) {
  logText(vyx::VyxLogger::VYX_INFO,
          QString::fromStdString("VyxImageWidget: Remote command '" + vyx::LoggableText(command) + "'" +
                                 (arguments.empty() ? "" : " " + vyx::LoggableTexts(arguments))));
  // The number ties a later result to this command. In pending_generation and source_generation 0
  // means that no command waits.
  const std::uint64_t generation = ++d->remote_generation;
  // Earlier commands are answered before the new one is looked at, so replies keep the order of
  // the commands. Even a refused command ends the one before it.
  cancelPendingCommand(CANCELLED);
  answerSourceCommand(d->source_generation, CANCELLED);
  const std::string refusal = vyx::RemoteCommandBeyondBounds(command, arguments);
  if (!refusal.empty()) {
    reply(refusal);
    return;
  }
  // Replied when the attach has ended, or when the attach that runs has ended and the load is done.
  if (command == "attach" && arguments.size() >= 2) {
    d->source_generation = generation;
    requestAttach(QString::fromStdString(joined(arguments)), generation);
    return;
  }
  // While an attach runs, the load is queued behind it. Without one it falls through to
  // immediateReply, as does a load with a wrong number of arguments.
  if (command == "load" && arguments.size() == 1 && attaching()) {
    d->source_generation = generation;
    queueSource({true, QString::fromStdString(arguments.front()), generation});
    return;
  }
  const InteractiveCommand* interactive = findInteractive(command);
  if (interactive == nullptr) {
    reply(immediateReply(command, arguments));
    return;
  }
  if (!arguments.empty()) {
    reply("ERROR: " + command + " takes no argument");
    return;
  }
  if (d->picture == nullptr) {
    reply("ERROR: No image loaded");
    return;
  }
  // From here the command waits without a reply until completePendingCommand gets this generation
  // or the command is withdrawn.
  d->pending_generation = generation;
  d->pending_word = command;
  // If the dialog was not created, the command still starts its mode and can be confirmed;
  // pending_dialog then stays empty.
  const bool with_dialog = interactive->dialog != nullptr && d->dialogs.value(*interactive->dialog) != nullptr;
  d->pending_dialog = with_dialog ? *interactive->dialog : QString();
  setDrawMode(interactive->mode);
  if (with_dialog) showDialog(*interactive->dialog);
}

// Carries out a command that needs no user and returns its reply for the caller to send.
std::string VyxImageWidget::immediateReply(const std::string& command, const std::vector<std::string>& arguments) {
  // Empty unless there is exactly one argument, so "flip h v" fails the same test as a plain
  // "flip".
  const std::string argument = arguments.size() == 1 ? arguments.front() : std::string();
  auto scaleReply = [this] { return "OK: scale " + d->current_scale_label.toStdString(); };
  if (command == "attach") return "ERROR: attach needs server_uri data_stream";
  if (command == "detach") {
    if (!arguments.empty()) return "ERROR: detach takes no argument";
    DetachStream();
    return "OK";
  }
  if (command == "flip") {
    if (argument != "h" && argument != "v") return "ERROR: flip needs h or v";
    // In screen terms: after an odd number of quarter turns the image axes lie across.
    const bool across = d->orientation->Quarters() % 2 != 0;
    // After one quarter turn, "h" gives image_x false, because the screen's horizontal is then the
    // image's vertical axis.
    const bool image_x = (argument == "h") != across;
    // Comparing with != toggles one flag and keeps the other: image_x true inverts the horizontal
    // flip and leaves the vertical one.
    FlipImage(d->orientation->Horizontal() != image_x, d->orientation->Vertical() != !image_x);
    return "OK";
  }
  if (command == "rotate") {
    if (argument != "c" && argument != "a") return "ERROR: rotate needs c or a";
    RotateImage(argument == "c" ? 90 : -90);
    return "OK";
  }
  if (command == "zoom") {
    if (argument == "i") {
      IncrementScale();
    } else if (argument == "o") {
      DecrementScale();
    } else if (argument == "d") {
      SetToDefaultScale();
    } else {
      return "ERROR: zoom needs i, o or d";
    }
    // Read after the change, so the reply names the scale now in force.
    return scaleReply();
  }
  if (command == "scale") {
    // Used only to check the text; SelectNewScale gets the text itself.
    vyx_widgets::ScaleFactor factor;
    if (argument == "f") {
      SelectNewScale("fit");
    } else if (argument == "d") {
      SetToDefaultScale();
    } else if (arguments.size() == 1 && vyx_widgets::ParseScaleFactor(QString::fromStdString(argument), &factor)) {
      SelectNewScale(QString::fromStdString(argument));
    } else {
      return "ERROR: Invalid scale factor '" + joined(arguments) + "'";
    }
    return scaleReply();
  }
  if (command == "load") {
    if (arguments.size() != 1) return "ERROR: load needs file[HDU_index]";
    const std::string problem = loadFile(QString::fromStdString(argument));
    // loadFile reports success by an empty text, and otherwise its text is the reply.
    return problem.empty() ? "OK" : problem;
  }
  return "ERROR: Unknown command '" + command + "'";
}

void VyxImageWidget::reply(const std::string& text) {
  // The log gets the loggable form, the receiver the text as it is.
  logText(vyx::VyxLogger::VYX_INFO, QString::fromStdString("VyxImageWidget: Remote reply: " + vyx::LoggableText(text)));
  remote_response_signal(text);
}

// Ends the waiting command with a reply. A call with another generation belongs to a command
// already settled and does nothing, so no command is answered twice here.
void VyxImageWidget::completePendingCommand(std::uint64_t generation, const std::string& text) {
  if (d->pending_generation == 0 || generation != d->pending_generation) return;
  // Cleared before the mode changes and the reply goes out, so code called from either finds no
  // waiting command.
  d->pending_generation = 0;
  d->pending_word.clear();
  d->pending_dialog.clear();
  setDrawMode(vyx_widgets::InteractionMode::None);
  reply(text);
}

void VyxImageWidget::cancelPendingCommand(const std::string& text) {
  if (d->pending_generation != 0) completePendingCommand(d->pending_generation, text);
}

// Drops the waiting command without a reply, unlike cancelPendingCommand.
void VyxImageWidget::CancelRemoteCommand() {
  // A withdrawn attach or load goes on; it is no longer replied to.
  d->source_generation = 0;
  if (d->pending_generation == 0) return;
  logText(vyx::VyxLogger::VYX_INFO,
          "VyxImageWidget: Remote command '" + QString::fromStdString(d->pending_word) + "' withdrawn");
  d->pending_generation = 0;
  d->pending_word.clear();
  d->pending_dialog.clear();
  setDrawMode(vyx_widgets::InteractionMode::None);
}

// Builds the reply for the waiting command from the stored results. It must run before the command
// is completed, which clears the word and the click.
std::string VyxImageWidget::interactionResult() {
  using vyx_widgets::JoinNumbers;
  const std::string nothing = "ERROR: Nothing selected";
  if (d->pending_word == "select_points") {
    std::string points;
    for (const QPointF& point : d->marked_points) {
      if (!points.empty()) points += ";";
      points += JoinNumbers({point.x(), point.y()});
    }
    // No points is a valid answer here: the reply is a plain "OK" and not an error.
    return points.empty() ? "OK" : "OK: " + points;
  }
  if (d->pending_word == "scale_rotate_cut") {
    // Reports the present view, so it needs no selection; three quarter turns read as rotation
    // 270.
    return "OK: scale " + d->current_scale_label.toStdString() + " rotation " +
           std::to_string(90 * d->orientation->Quarters()) + " flip " + (d->orientation->Horizontal() ? "1" : "0") +
           " " + (d->orientation->Vertical() ? "1" : "0") + " cuts " +
           JoinNumbers({d->image_handling->get_CutLevelMin(), d->image_handling->get_CutLevelMax()});
  }
  // The named results in reply order.
  auto named = [](const QVariantMap& result, const QStringList& names) {
    QVariantList values;
    for (const QString& name : names) {
      // One missing name empties the whole list, so a partial result is reported as nothing
      // selected.
      if (!result.contains(name)) return QVariantList();
      values.append(result.value(name));
    }
    return values;
  };
  QVariantList values;
  if (d->pending_word == "statistics") {
    values = named(statisticValues(), {"llx", "lly", "urx", "ury", "min", "max", "mean", "rms", "npix"});
  }
  if (d->pending_word == "slit") values = named(d->placed_slit, {"x", "y", "width", "height", "angle"});
  if (d->pending_word == "pick") {
    // The two kinds of pick have different entries, so the names follow the kind now set.
    values = named(d->pick_result, d->pick_cursor ? QStringList{"x", "y", "value"}
                                                  : QStringList{"x", "y", "fwhm_x", "fwhm_y", "background", "peak"});
  }
  if (d->pending_word == "distance") {
    const QVariantMap distance = distanceValues();
    values = named(distance, {"dx", "dy", "pixels"});
    if (!values.isEmpty() && !distance.contains("degrees")) {
      // Without an angular distance a dash takes the fourth place, so the reply still has four
      // fields.
      return "OK: " + JoinNumbers({values.at(0).toDouble(), values.at(1).toDouble(), values.at(2).toDouble()}) + " -";
    }
    if (!values.isEmpty()) values.append(distance.value("degrees"));
  }
  if (d->pending_word == "tabular" && d->clicked) {
    // Cells off the image read "nan".
    const QVariantMap region = tabularRegion(d->clicked_point);
    // The position and size come first, then the cell values in the order of the region's list.
    values = named(region, {"x", "y", "n"}) + region.value("values").toList();
  }
  if (values.isEmpty()) return nothing;
  std::vector<double> numbers;
  for (const QVariant& value : values) numbers.push_back(value.toDouble());
  return "OK: " + JoinNumbers(numbers);
}

// Takes the present result as the answer. The result is built as an argument, before
// completePendingCommand clears what it reads. Without a waiting command it only leaves the mode.
void VyxImageWidget::confirmInteraction() {
  if (d->pending_generation != 0) {
    completePendingCommand(d->pending_generation, interactionResult());
    return;
  }
  if (d->interaction_mode != InteractionMode::None) setDrawMode(InteractionMode::None);
}

void VyxImageWidget::cancelInteraction() {
  if (d->pending_generation != 0) {
    completePendingCommand(d->pending_generation, "ERROR: cancelled");
    return;
  }
  // The test avoids announcing mode None again when no mode is active.
  if (d->interaction_mode != InteractionMode::None) setDrawMode(InteractionMode::None);
}
