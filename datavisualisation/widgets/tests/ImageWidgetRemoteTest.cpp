// Remote commands through ProcessRemoteCommand with a connected recorder: every word and its bad
// forms give exactly one reply, before the call returns on the GUI thread and later from another
// thread; interactive commands answer when the user completes, cancels or is withdrawn.
#include <QCoreApplication>
#include <QSignalSpy>
#include <QTest>

#include <filesystem>
#include <string>
#include <thread>
#include <vector>

#include "ImageWidgetFixture.h"
#include "vyx/dialogs/vyxDialog.hpp"
#include "vyx/dialogs/vyxDialogIds.hpp"

namespace {

using vyx::test::ImageWidgetFixture;
using vyx::test::Ramp;
using Words = std::vector<std::string>;

// Sends command words to ProcessRemoteCommand and records what comes back through
// remote_response_signal, together with the thread that delivered it. Run returns just the replies
// that arrived before the call came back, so an immediate command can be compared whole, while an
// interactive one gives an empty list until a key, a dialog or another command ends it. Tests that
// need a picture call LoadRamp first; its "OK" stays in replies and is part of the totals checked
// later. Click and Drag take scene coordinates, where one unit is one image pixel and y grows
// downwards from the top row.
class ImageWidgetRemote : public ImageWidgetFixture {
 protected:
  ImageWidgetRemote() {
    widget->remote_response_signal.connect([this](const std::string& text) {
      replies.push_back(text);
      reply_threads.push_back(std::this_thread::get_id());
    });
    ramp = WriteImage("ramp.fits", 4, 3, Ramp(12));
  }

  // Runs a command on the GUI thread; the replies it gave before returning.
  Words Run(const std::string& word, const Words& arguments = {}) {
    // Replies pile up over the whole test, so the count before the call marks where this command's
    // own replies start. A reply that ends an earlier waiting command falls in the returned part
    // too.
    const std::size_t before = replies.size();
    widget->ProcessRemoteCommand(word, arguments);
    return Words(replies.begin() + before, replies.end());
  }

  // Leaves one reply behind and a scale of 40, at which the 4 x 3 image takes 160 x 120 screen
  // pixels and fits the 320 x 240 widget, so the mouse can reach its whole area.
  void LoadRamp() {
    ASSERT_EQ(Run("load", {ramp}), Words{"OK"});
    widget->SelectNewScale("40");
  }

  // The result is a whole viewport pixel, so a click can be off the scene point asked for by a
  // fraction of a screen pixel; at scale 40 one screen pixel is 0.025 of an image pixel.
  QPoint At(double scene_x, double scene_y) { return view->mapFromScene(QPointF(scene_x, scene_y)); }

  // One move straight to the end point lies between press and release; the release repeats the end
  // position.
  void Drag(QPointF from, QPointF to) {
    QTest::mousePress(view->viewport(), Qt::LeftButton, Qt::NoModifier, At(from.x(), from.y()));
    QTest::mouseMove(view->viewport(), At(to.x(), to.y()));
    QTest::mouseRelease(view->viewport(), Qt::LeftButton, Qt::NoModifier, At(to.x(), to.y()));
  }

  void Click(double scene_x, double scene_y) {
    QTest::mouseClick(view->viewport(), Qt::LeftButton, Qt::NoModifier, At(scene_x, scene_y));
  }

  std::string ramp;
  Words replies;
  // Grows in step with replies: entry i is the thread on which reply i was delivered.
  std::vector<std::thread::id> reply_threads;
};

// One command and its complete answer. Comparing Run's result with a list of this one text fails
// on a missing reply, a second reply or a different wording alike.
struct CommandCase {
  const char* word;
  Words arguments;
  std::string reply;
};

TEST_F(ImageWidgetRemote, EveryWordAndItsBadFormsReplyOnceBeforeReturning) {
  LoadRamp();
  const std::string text = dir.file("text.fits");
  std::ofstream(text) << "SIMPLE  = but not FITS";
  const std::string missing = dir.file("missing.fits");
  // The rows share one widget and run in this order, and the zoom rows depend on it: from
  // LoadRamp's 40, zooming out gives 20 and then 16, zooming in gives 20 again, and a further zoom
  // in stays at 20.
  const CommandCase cases[] = {
      {"detach", {}, "OK"},
      {"detach", {"now"}, "ERROR: detach takes no argument"},
      {"flip", {"h"}, "OK"},
      {"flip", {"v"}, "OK"},
      {"flip", {}, "ERROR: flip needs h or v"},
      {"flip", {"h", "v"}, "ERROR: flip needs h or v"},
      {"flip", {"x"}, "ERROR: flip needs h or v"},
      {"rotate", {"c"}, "OK"},
      {"rotate", {"a"}, "OK"},
      {"rotate", {}, "ERROR: rotate needs c or a"},
      {"rotate", {"c", "c"}, "ERROR: rotate needs c or a"},
      {"zoom", {"o"}, "OK: scale 20"},
      {"zoom", {"o"}, "OK: scale 16"},
      {"zoom", {"i"}, "OK: scale 20"},
      {"zoom", {"i"}, "OK: scale 20"},
      {"zoom", {"d"}, "OK: scale 1"},
      {"zoom", {}, "ERROR: zoom needs i, o or d"},
      {"zoom", {"i", "i"}, "ERROR: zoom needs i, o or d"},
      {"scale", {"2"}, "OK: scale 2"},
      {"scale", {"[1/10]"}, "OK: scale 1/10"},
      {"scale", {"[2]"}, "OK: scale 2"},
      {"scale", {"1/10"}, "OK: scale 1/10"},
      {"scale", {"d"}, "OK: scale 1"},
      {"scale", {"1/1000"}, "ERROR: Invalid scale factor '1/1000'"},
      {"scale", {"0"}, "ERROR: Invalid scale factor '0'"},
      {"scale", {"[1/10"}, "ERROR: Invalid scale factor '[1/10'"},
      {"scale", {}, "ERROR: Invalid scale factor ''"},
      {"scale", {"1", "2"}, "ERROR: Invalid scale factor '1 2'"},
      {"load", {missing}, "ERROR: No such file '" + missing + "'"},
      {"load", {ramp + "[99]"}, "ERROR: HDU 99 out of range (0..0)"},
      {"load", {text}, "ERROR: Not a FITS file '" + text + "'"},
      {"load", {dir.path()}, "ERROR: '" + dir.path() + "' is a directory"},
      {"load", {"~/ramp.fits"}, "ERROR: No such file '~/ramp.fits'"},
      {"load", {}, "ERROR: load needs file[HDU_index]"},
      {"load", {ramp, ramp}, "ERROR: load needs file[HDU_index]"},
      {"load", {ramp + "[0]"}, "OK"},
      {"attach", {}, "ERROR: attach needs server_uri data_stream"},
      {"attach", {"rux.rr://127.0.0.1:1/broker"}, "ERROR: attach needs server_uri data_stream"},
      {"statistics", {"x"}, "ERROR: statistics takes no argument"},
      {"select_points", {"1"}, "ERROR: select_points takes no argument"},
      {"Zoom", {"i"}, "ERROR: Unknown command 'Zoom'"},
      {"list_commands", {}, "ERROR: Unknown command 'list_commands'"},
      {"", {}, "ERROR: Unknown command ''"},
  };
  for (const CommandCase& c : cases) {
    EXPECT_EQ(Run(c.word, c.arguments), Words{c.reply}) << c.word;
  }
  EXPECT_TRUE(log.capture.contains("Remote command 'zoom' i")) << "each command is logged";
  // Covers the reply to LoadRamp as well as those of the table.
  for (const std::thread::id& id : reply_threads) EXPECT_EQ(id, std::this_thread::get_id());
}

// Texts beyond the bound (64 KiB each, 16 arguments) are refused with the reason, and the widget
// answers the next command; a path within the bound, however long, is a file that is not there, and
// an HDU index that is none is named with the HDUs the file has.
TEST_F(ImageWidgetRemote, OverlongCommandsAreRefusedAndTheWidgetAnswersOn) {
  LoadRamp();
  const std::string huge(100 * 1024, 'a');
  const std::string attach_uri = "rux.rr://127.0.0.1:1";
  // Argument numbers in the replies count from 1. The text has 100 * 1024 = 102400 bytes, and
  // "[1]" adds three more. The last row has seventeen short arguments, so there the number of
  // arguments is refused and not a length.
  const CommandCase refused[] = {
      {"load", {huge}, "ERROR: Argument 1 of load too long (102400 bytes; at most 65536)"},
      {"load", {huge + "[1]"}, "ERROR: Argument 1 of load too long (102403 bytes; at most 65536)"},
      {"attach", {attach_uri, huge}, "ERROR: Argument 2 of attach too long (102400 bytes; at most 65536)"},
      {"attach", {huge, "stream"}, "ERROR: Argument 1 of attach too long (102400 bytes; at most 65536)"},
      {"flip", {huge}, "ERROR: Argument 1 of flip too long (102400 bytes; at most 65536)"},
      {"rotate", {huge}, "ERROR: Argument 1 of rotate too long (102400 bytes; at most 65536)"},
      {"zoom", {huge}, "ERROR: Argument 1 of zoom too long (102400 bytes; at most 65536)"},
      {"scale", {huge}, "ERROR: Argument 1 of scale too long (102400 bytes; at most 65536)"},
      {"statistics", {huge}, "ERROR: Argument 1 of statistics too long (102400 bytes; at most 65536)"},
      {"zoom", Words(17, "i"), "ERROR: Too many arguments (17; at most 16)"},
  };
  for (const CommandCase& c : refused) {
    EXPECT_EQ(Run(c.word, c.arguments), Words{c.reply}) << c.word;
    // Asked after each refusal, to show that the widget still takes commands; the answer is the
    // same each time because d sets scale 1 whatever the scale was.
    EXPECT_EQ(Run("zoom", {"d"}), Words{"OK: scale 1"}) << "after " << c.word;
  }
  EXPECT_EQ(Run(huge), Words{"ERROR: Command word too long (102400 bytes; at most 65536)"});

  const std::string long_path = dir.path() + "/" + std::string(60000, 'p');
  // How a load text is split: the last closed bracket pair is taken as the HDU index and the rest
  // as the file name, so "[0][0]" looks for a file ending in "[0]", and an unclosed "[0" belongs
  // to the name. Leading zeros are accepted, but 12345 is refused as a bad index, where 99 in the
  // test above is reported as out of range.
  const CommandCase within[] = {
      {"load", {long_path}, "ERROR: No such file '" + long_path + "'"},
      {"load", {long_path + "[2]"}, "ERROR: No such file '" + long_path + "'"},
      {"load", {ramp + "[12345]"}, "ERROR: Bad HDU index '12345' in '" + ramp + "[12345]': the file has HDUs 0..0"},
      {"load", {ramp + "[]"}, "ERROR: Bad HDU index '' in '" + ramp + "[]': the file has HDUs 0..0"},
      {"load", {ramp + "[0"}, "ERROR: No such file '" + ramp + "[0'"},
      {"load", {"[0]"}, "ERROR: No such file ''"},
      {"load", {ramp + "[0][0]"}, "ERROR: No such file '" + ramp + "[0]'"},
      {"load", {ramp + "[0000]"}, "OK"},
  };
  for (const CommandCase& c : within) {
    // The texts can be 60000 characters long, so a failure message shows the first 80.
    EXPECT_EQ(Run(c.word, c.arguments), Words{c.reply}) << c.arguments.front().substr(0, 80);
  }
}

// A FITS file that passes the checks of "load" but cannot be loaded: the reply says why.
TEST_F(ImageWidgetRemote, ALoadThatFailsRepliesWithTheReason) {
  const std::string truncated = WriteImage("truncated.fits", 4, 3, Ramp(12));
  // FITS files are built from blocks of 2880 bytes and this header fills one. The 12 pixels of 16
  // bits that follow, 24 bytes, are cut off, which is the number the reason must name.
  std::filesystem::resize_file(truncated, 2880);  // the header alone
  vyx::test::FitsImage five_axes;
  five_axes.axes = {2, 1, 1, 1, 1};
  five_axes.values = {1, 2};
  const std::string axes = dir.file("axes.fits");
  vyx::test::WriteFitsImage(axes, five_axes);
  // A header that declares 100000 x 100000 pixels, the data cut short.
  const std::string huge = dir.file("huge.fits");
  {
    std::string header;
    for (const char* card :
         {"SIMPLE  =                    T", "BITPIX  =                   16", "NAXIS   =                    2",
          "NAXIS1  =               100000", "NAXIS2  =               100000", "END"}) {
      // A FITS header card is exactly 80 characters, so each text is padded with blanks to that
      // width.
      header += std::string(card) + std::string(80 - std::string(card).size(), ' ');
    }
    // The six cards take 480 bytes; blanks fill the header up to its full block. One block of
    // zeros follows as data, far short of the 20 000 000 000 bytes that 100000 x 100000 pixels of
    // 16 bits would need.
    header.resize(2880, ' ');
    std::ofstream(huge, std::ios::binary) << header << std::string(2880, '\0');
  }
  const struct {
    std::string path;
    std::string reason;
  } cases[] = {
      {truncated, "the HDU declares 24 data bytes"},
      {axes, "the HDU has 5 axes"},
      {huge, "Image size 100000 x 100000 is out of range"},
  };
  for (const auto& c : cases) {
    const Words load_replies = Run("load", {c.path});
    ASSERT_EQ(load_replies.size(), 1u) << c.path;
    const std::string start = "ERROR: Could not load file '" + c.path + "': ";
    EXPECT_EQ(load_replies[0].substr(0, start.size()), start) << load_replies[0];
    // The search starts after the prefix, so the reason has to stand behind the file name and
    // cannot be matched inside it.
    EXPECT_NE(load_replies[0].find(c.reason, start.size()), std::string::npos) << load_replies[0];
  }
}

// A command's texts reach the log escaped, on one line each, and cut to a bounded length.
TEST_F(ImageWidgetRemote, CommandsAreLoggedOnOneLineEscapedAndCut) {
  // Written out raw, the line break would start a second log line that looks like one of the
  // widget's own.
  const std::string forged = dir.file("a") + "\nINFO - VyxImageWidget: forged line\r";
  Run("load", {forged});
  Run("load", {std::string(60000, 'x')});
  std::vector<std::string> command_lines;
  // Goes through the replies' log lines as well as the commands', since both carry the caller's
  // text; the lines that name the command are kept for the checks below.
  for (const std::string& line : log.capture.messages()) {
    EXPECT_EQ(line.find_first_of("\n\r"), std::string::npos) << line;
    EXPECT_LT(line.size(), 2048u) << line.substr(0, 200);
    if (line.find("Remote command 'load'") != std::string::npos) command_lines.push_back(line);
  }
  ASSERT_EQ(command_lines.size(), 2u) << log.capture.dump().substr(0, 2000);
  // The doubled backslashes stand for a backslash and a letter in the log, in place of the control
  // characters.
  EXPECT_NE(command_lines[0].find(dir.file("a") + "\\nINFO - VyxImageWidget: forged line\\r"), std::string::npos)
      << command_lines[0];
  EXPECT_NE(command_lines[1].find("...[60000 bytes]"), std::string::npos) << command_lines[1].substr(0, 200);
  EXPECT_EQ(log.capture.count("forged line"), 2) << "the command and its reply, each on its own line";
}

TEST_F(ImageWidgetRemote, ScreenFlipFollowsTheTurn) {
  LoadRamp();
  // The signal carries the state of both image axes, x then y, and not the change just made. After
  // the quarter turn, h adds the y flip to the x flip already set, and v takes the x flip away
  // again.
  QSignalSpy status(widget.get(), &VyxImageWidget::UpdateFlipStatus);
  Run("flip", {"h"});
  EXPECT_EQ(status.last(), (QList<QVariant>{true, false})) << "unturned: the image's x axis";
  Run("rotate", {"c"});
  Run("flip", {"h"});
  EXPECT_EQ(status.last(), (QList<QVariant>{true, true})) << "a quarter turn: h mirrors the image's y axis";
  Run("flip", {"v"});
  EXPECT_EQ(status.last(), (QList<QVariant>{false, true}));
}

TEST_F(ImageWidgetRemote, InteractiveCommandsWithoutAnImageAnswerAtOnce) {
  // A word left waiting would be ended by the next one and add its "ERROR: cancelled" there, so
  // the single reply also shows that nothing stays pending.
  for (const char* word : {"select_points", "statistics", "tabular", "scale_rotate_cut", "slit", "pick", "distance"}) {
    EXPECT_EQ(Run(word), Words{"ERROR: No image loaded"}) << word;
  }
}

TEST_F(ImageWidgetRemote, InteractiveCommandsReplyWhenTheUserConfirms) {
  LoadRamp();
  EXPECT_TRUE(Run("select_points").empty()) << "waits for the user";
  // Positions in the reply count from 1 at the left and bottom edges of the image: scene (0.5,
  // 2.5) becomes x = 0.5 + 1 and y = 3 - 2.5 + 1, both 1.5 before the half screen pixel is added
  // to x and taken from y.
  Click(0.5, 2.5);
  Click(3.5, 0.5);
  QTest::keyClick(view, Qt::Key_Return);
  ASSERT_EQ(replies.size(), 2u);
  // The centres of the screen pixels clicked: half a screen pixel, 1/80, right of and below the
  // points at scale 40.
  EXPECT_EQ(replies.back(), "OK: 1.5125 1.4875;4.5125 3.4875");

  EXPECT_TRUE(Run("select_points").empty());
  QTest::keyClick(view, Qt::Key_Return);
  EXPECT_EQ(replies.back(), "OK") << "no points";

  EXPECT_TRUE(Run("statistics").empty());
  Drag({0.2, 0.2}, {3.8, 2.8});
  QTest::keyClick(view, Qt::Key_Return);
  // The reply gives the corner pixels, minimum, maximum, mean, root mean square and pixel count.
  // The squares of 0 to 11 add up to 506, and the root of 506 / 12 is 6.4936; the deviation from
  // the mean would be about 3.45.
  EXPECT_EQ(replies.back(), "OK: 1 1 4 3 0 11 5.5 6.49358658 12") << "the whole 0 .. 11 ramp";

  // Sets the region's side to 3 pixels before the command starts; it comes back as the third
  // number of the reply, after the centre pixel.
  widget->DialogParameterChanged(VYX_DIALOG_TABULARREGION, VYX_DIALOG_PARAM_TABULAR_REGION_RESIZE, 3);
  EXPECT_TRUE(Run("tabular").empty());
  Click(1.5, 1.5);
  QTest::keyClick(view, Qt::Key_Return);
  EXPECT_EQ(replies.back(), "OK: 2 2 3 8 9 10 4 5 6 0 1 2") << "3 x 3 around pixel (2, 2), top row first";

  // Levels unlike the ramp's own 0 and 11, so the reply must carry the levels set here.
  widget->SetCutValues(1, 9);
  EXPECT_TRUE(Run("scale_rotate_cut").empty());
  QTest::keyClick(view, Qt::Key_Return);
  EXPECT_EQ(replies.back(), "OK: scale 40 rotation 0 flip 0 0 cuts 1 9");

  EXPECT_TRUE(Run("distance").empty());
  Drag({0.5, 2.5}, {3.5, 0.5});
  QTest::keyClick(view, Qt::Key_Return);
  EXPECT_EQ(replies.back().substr(0, 4), "OK: ");
  // The drag spans 3 columns and 2 rows, and the root of 9 + 4 is 3.605551275. The dash after it
  // stands where a file with world coordinates would have a value.
  EXPECT_NE(replies.back().find(" 3.605551275 -"), std::string::npos) << replies.back() << ": no world coordinates";

  EXPECT_TRUE(Run("slit").empty());
  Drag({1, 0}, {3, 2});
  QTest::keyClick(view, Qt::Key_Return);
  EXPECT_EQ(replies.back().substr(0, 4), "OK: ");
  EXPECT_NE(replies.back().find(" 2 2 0"), std::string::npos) << replies.back() << ": width, height, angle";
  EXPECT_EQ(replies.size(), 8u) << "one reply per command";

  // A slit drawn with the graphical elements' rotation, counterclockwise on the screen: the same
  // angle on the image's axes, the other way round on a mirrored picture.
  widget->DialogParameterChanged(VYX_DIALOG_GRAPHICALELEMENTS, VYX_DIALOG_PARAM_ROTATION_ANGLE, 30.0);
  for (const char* angle : {" 2 2 30", " 2 2 -30"}) {
    EXPECT_TRUE(Run("slit").empty());
    Drag({1, 0}, {3, 2});
    QTest::keyClick(view, Qt::Key_Return);
    EXPECT_NE(replies.back().find(angle), std::string::npos) << replies.back() << ": width, height, angle";
    // Comes after the check, so the first pass measures the unmirrored picture and expects 30, and
    // the second measures the mirrored one and expects -30.
    widget->FlipImage(true, false);
  }
}

TEST_F(ImageWidgetRemote, CancelWithdrawalAndANewCommand) {
  LoadRamp();
  Run("statistics");
  QTest::keyClick(view, Qt::Key_Escape);
  EXPECT_EQ(replies, (Words{"OK", "ERROR: cancelled"}));

  // Unlike Esc, CancelRemoteCommand ends the command without a reply, so the total stays at the
  // two from before.
  Run("statistics");
  widget->CancelRemoteCommand();
  Drag({0.2, 0.2}, {3.8, 2.8});
  QTest::keyClick(view, Qt::Key_Return);
  EXPECT_EQ(replies.size(), 2u) << "a withdrawn command never replies, not even to a late confirm";

  Run("pick");
  // Starting a command ends the waiting one, so Run returns two replies in that order. Zooming in
  // at 40 keeps 40.
  EXPECT_EQ(Run("zoom", {"i"}), (Words{"ERROR: cancelled", "OK: scale 40"})) << "the old one is ended first";
  QTest::keyClick(view, Qt::Key_Return);
  EXPECT_EQ(replies.size(), 4u);

  Run("distance");
  widget->CloseAllDialogs();
  EXPECT_EQ(replies.back(), "ERROR: cancelled");
  EXPECT_EQ(replies.size(), 5u);
}

// A dialog of the widget: Confirm completes the waiting command, Cancel and Esc cancel it.
TEST_F(ImageWidgetRemote, TheCommandsDialogConfirmsOrCancels) {
  LoadRamp();
  // InitializeDialogMap makes the widget the dialog's parent, so Qt deletes it with the widget and
  // the test must not. It stays a window of its own despite having a parent.
  auto* dialog = new VyxDialog;
  widget->InitializeDialogMap({{VYX_DIALOG_STATISTIC, dialog}});
  EXPECT_EQ(dialog->parent(), widget.get()) << "adopted";
  EXPECT_TRUE(dialog->isWindow());

  Run("statistics");
  EXPECT_TRUE(dialog->isVisible());
  // Covers the first two pixels of the top row, which is image row 3 with values 8 and 9. Their
  // root mean square is the root of (64 + 81) / 2 = 72.5, or 8.5147.
  Drag({0.2, 0.2}, {1.8, 0.8});
  dialog->ConfirmPressed();
  EXPECT_EQ(replies.back(), "OK: 1 3 2 3 8 9 8.5 8.514693183 2");
  EXPECT_FALSE(dialog->isVisible());

  Run("statistics");
  // The key goes to the dialog here, not to the view as in the tests above.
  QTest::keyClick(dialog, Qt::Key_Escape);
  EXPECT_EQ(replies.back(), "ERROR: cancelled");
  EXPECT_EQ(replies.size(), 3u);
}

TEST_F(ImageWidgetRemote, FromAnotherThreadTheReplyComesLaterOnTheGuiThread) {
  LoadRamp();
  std::thread caller([this] { widget->ProcessRemoteCommand("zoom", {"o"}); });
  // The thread is joined before the GUI thread handles events, so the call has returned without
  // waiting for its answer. The command runs in processEvents below, which is why its reply
  // arrives there and on this thread.
  caller.join();
  EXPECT_EQ(replies.size(), 1u) << "only the load so far";
  QCoreApplication::processEvents();
  ASSERT_EQ(replies.size(), 2u);
  EXPECT_EQ(replies.back(), "OK: scale 20");
  EXPECT_EQ(reply_threads.back(), std::this_thread::get_id());
}

TEST_F(ImageWidgetRemote, DestroyedWidgetAnswersWhatIsPending) {
  LoadRamp();
  Run("statistics");
  // Leaves a second command pending in another way: statistics waits for the user, while this zoom
  // is queued for the GUI thread and has not run yet.
  std::thread caller([this] { widget->ProcessRemoteCommand("zoom", {"i"}); });
  caller.join();
  // Destroying the widget answers both commands as cancelled; the fixture's list of replies
  // outlives it here and records them.
  widget.reset();
  // Gives a queued call the chance to run after the widget is gone; the list must still hold three
  // replies, without a result for the zoom.
  QCoreApplication::processEvents();
  EXPECT_EQ(replies, (Words{"OK", "ERROR: cancelled", "ERROR: cancelled"}));
}

}  // namespace
