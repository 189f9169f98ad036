// The test viewer: its form and wiring, the three test buttons pressed as a user would, the start-up
// values reaching both image widgets, remote commands by widget name, and closing.
#include <gtest/gtest.h>

#include <QApplication>
#include <QDir>
#include <QFileDialog>
#include <QLabel>
#include <QLayout>
#include <QPainter>
#include <QPushButton>
#include <QSignalSpy>
#include <QTest>
#include <QTimer>

#include <functional>

#include "ViewerTestSupport.h"
#include "ViewerWarnings.h"
#include "vyx/MyPickObjectDialog.h"
#include "vyx/VyxTestViewer.h"
#include "vyx/dialogs/vyxDialogIds.hpp"
#include "vyx/ViewerRemoteControl.h"
#include "vyx/VyxRemoteControl.h"
#include "vyx/testsupport/FitsTestWriter.h"
#include "vyx/testsupport/Loopback.h"
#include "vyx/testsupport/QtOwnThreads.h"
#include "vyx/widgets/vyxGraphicsView.hpp"
#include "vyx/widgets/vyxImageWidget.hpp"
#include "vyx/widgets/vyxScaleButtonsWidget.hpp"
#include "vyx/widgets/vyxPanningWidget.hpp"

namespace vyx {
namespace test {
namespace {

// Holds a test viewer that is constructed but not initialised; a test calls Start first, and Show
// as well if it clicks or reads pixels. The members are destroyed in reverse order, so the viewer
// shuts down while the log capture and the temporary folder still exist.
class TestViewerFixture : public ::testing::Test {
 protected:
  // A failed assertion in here ends this helper, not the test that called it. The image widgets
  // are looked up by object name and belong to the window, so the two pointers are valid only as
  // long as the viewer.
  void Start(std::vector<std::string> arguments = {}) {
    CommandLine line(std::move(arguments), "vyxTestViewer");
    ASSERT_TRUE(viewer.Init(line.argc(), line.argv()));
    left = viewer.findChild<VyxImageWidget*>("vyxLeftImageWidget");
    right = viewer.findChild<VyxImageWidget*>("vyxRightImageWidget");
    ASSERT_NE(left, nullptr);
    ASSERT_NE(right, nullptr);
  }

  void Show() {
    viewer.show();
    // Returns once the window is really on screen, so that the clicks and pixel readings that
    // follow meet a laid-out window.
    ASSERT_TRUE(QTest::qWaitForWindowExposed(&viewer));
  }

  // A 4 x 3 ramp of values 0..11 in a file of its own.
  std::string RampFile() {
    FitsImage image;
    // The axes give width 4 and height 3, so the twelve ramp values fill the image exactly.
    image.axes = {4, 3};
    image.values = Ramp(12);
    const std::string path = files.file("ramp.fits");
    WriteFitsImage(path, image);
    return path;
  }

  // The colour the widget shows at the centre of image cell (x, y) of the canvas (top row 0).
  static QRgb Shown(VyxImageWidget* widget, int x, int y) {
    auto* view = widget->findChild<VyxGraphicsView*>("vyxGraphicsView");
    // Grabbing renders the viewport at once, so no events need to be processed first. Its pixels
    // use the same coordinates that mapFromScene returns.
    const QImage shown = view->viewport()->grab().toImage();
    // Half a cell is added so that rounding cannot land in a neighbour: cell (1, 1) is read at
    // scene point (1.5, 1.5). The alpha byte is forced to opaque to make colours comparable as
    // whole numbers.
    return shown.pixel(view->mapFromScene(QPointF(x + 0.5, y + 0.5))) | 0xFF000000u;
  }

  TempDir files{"testviewer"};
  LogCapture log{ViewerLog4cplus("VyxTestViewer")};
  VyxTestViewer viewer;
  VyxImageWidget* left = nullptr;
  VyxImageWidget* right = nullptr;
};

using TestViewerForm = TestViewerFixture;

TEST_F(TestViewerForm, WindowWidgetsAndContextMenus) {
  Start();
  EXPECT_EQ(viewer.objectName(), "VyxTestViewerForm");
  EXPECT_EQ(viewer.windowTitle(), "VYX Test Viewer");
  EXPECT_EQ(viewer.size(), QSize(794, 748));
  EXPECT_STREQ(viewer.metaObject()->className(), "VyxTestViewer");
  EXPECT_EQ(viewer.centralWidget()->objectName(), "viewerWidget");
  // The order of this table matters: it is compared below with the order of the central widget's
  // children.
  const struct {
    const char* name;
    const char* class_name;
  } widgets[] = {
      {"vyxLeftPanningWidget", "VyxPanningWidget"},
      {"vyxLeftScaleButtonsWidget", "VyxScaleButtonsWidget"},
      {"pushButtonRendering", "QPushButton"},
      {"pushButtonDialogTest", "QPushButton"},
      {"pushButtonPNG", "QPushButton"},
      {"vyxRightScaleButtonsWidget", "VyxScaleButtonsWidget"},
      {"vyxRightPanningWidget", "VyxPanningWidget"},
      {"vyxLeftImageWidget", "VyxImageWidget"},
      {"vyxRightImageWidget", "VyxImageWidget"},
  };
  QStringList order;
  for (QObject* child : viewer.centralWidget()->children()) {
    // The children also include objects that are not widgets, such as layouts, and those are
    // passed over.
    if (qobject_cast<QWidget*>(child) != nullptr) order << child->objectName();
  }
  QStringList expected;
  for (const auto& w : widgets) {
    expected << w.name;
    auto* widget = viewer.findChild<QWidget*>(w.name);
    ASSERT_NE(widget, nullptr) << w.name;
    EXPECT_STREQ(widget->metaObject()->className(), w.class_name);
  }
  // Qt keeps children in the order they were added, so this fails when the form is rearranged even
  // though every widget is still there.
  EXPECT_EQ(order, expected);
  for (const char* panning : {"vyxLeftPanningWidget", "vyxRightPanningWidget"}) {
    auto* widget = viewer.findChild<QWidget*>(panning);
    // Equal minimum and maximum sizes pin the widget to 150 x 150.
    EXPECT_EQ(widget->minimumSize(), QSize(150, 150));
    EXPECT_EQ(widget->maximumSize(), QSize(150, 150));
    EXPECT_EQ(widget->sizePolicy().horizontalPolicy(), QSizePolicy::Fixed);
  }
  EXPECT_EQ(viewer.findChild<QPushButton*>("pushButtonRendering")->text(), "Switch Rendering");
  EXPECT_EQ(viewer.findChild<QPushButton*>("pushButtonDialogTest")->text(), "Test extended dialog");
  EXPECT_EQ(viewer.findChild<QPushButton*>("pushButtonPNG")->text(), "Load transparent PNG");
  // Checks the tab order set by the form, which a user notices only on the keyboard.
  EXPECT_EQ(viewer.findChild<QWidget*>("pushButtonRendering")->nextInFocusChain(),
            viewer.findChild<QWidget*>("pushButtonDialogTest"));

  const QStringList left_menu = left->property("ListContextMenu").toString().split(',');
  // The two separators counted below are part of the 21, which leaves 19 real entries.
  EXPECT_EQ(left_menu.size(), 21);
  for (const char* absent : {"vyxReferenceLine", "vyxDistance", "vyxPVCM", "vyxScaleRotateCut"}) {
    EXPECT_FALSE(left_menu.contains(absent)) << absent;
  }
  EXPECT_EQ(left_menu.count("vyxSeparator"), 2);
  EXPECT_EQ(right->property("ListContextMenu").toString(), "");
  EXPECT_EQ(left->property("DefaultColourmap").toString(), "real");
  EXPECT_EQ(right->property("DefaultColourmap").toString(), "real");
  EXPECT_EQ(left->contextMenuPolicy(), Qt::DefaultContextMenu);
}

// Disconnecting a given connection tells whether it was there; the connection is named by its
// signal and slot, so a wrong pair does not compile.
template <typename Sender, typename Signal, typename Receiver, typename Slot>
std::function<bool()> Disconnects(Sender* sender, Signal signal, Receiver* receiver, Slot slot) {
  // The arguments are captured by value because the function runs after this template has
  // returned. The objects pointed to must still be alive then.
  return [=] { return QObject::disconnect(sender, signal, receiver, slot); };
}

// The count is made up of eleven connections for each side, namely three for panning, three for
// the scale buttons and five from the window, plus the three test buttons: 2 x 11 + 3 = 25.
TEST_F(TestViewerForm, TheTwentyFiveConnections) {
  Start();
  VyxImageWidget* L = left;
  VyxImageWidget* R = right;
  VyxTestViewer* V = &viewer;
  auto* left_panning = viewer.findChild<VyxPanningWidget*>("vyxLeftPanningWidget");
  auto* right_panning = viewer.findChild<VyxPanningWidget*>("vyxRightPanningWidget");
  auto* left_buttons = viewer.findChild<VyxScaleButtonsWidget*>("vyxLeftScaleButtonsWidget");
  auto* right_buttons = viewer.findChild<VyxScaleButtonsWidget*>("vyxRightScaleButtonsWidget");
  const auto button = [&](const char* name) { return viewer.findChild<QPushButton*>(name); };
  const struct {
    const char* what;
    std::function<bool()> disconnects;
  } connections[] = {
      {"L UpdatedImage", Disconnects(L, &VyxImageWidget::UpdatedImage, left_panning, &VyxPanningWidget::SetImage)},
      {"L ImageWidgetViewChanged", Disconnects(L, &VyxImageWidget::ImageWidgetViewChanged, left_panning,
                                               &VyxPanningWidget::ImageWidgetViewChanged)},
      {"left UpdatePosition",
       Disconnects(left_panning, &VyxPanningWidget::UpdatePosition, L, &VyxImageWidget::UpdatePosition)},
      {"R UpdatedImage", Disconnects(R, &VyxImageWidget::UpdatedImage, right_panning, &VyxPanningWidget::SetImage)},
      {"R ImageWidgetViewChanged", Disconnects(R, &VyxImageWidget::ImageWidgetViewChanged, right_panning,
                                               &VyxPanningWidget::ImageWidgetViewChanged)},
      {"right UpdatePosition",
       Disconnects(right_panning, &VyxPanningWidget::UpdatePosition, R, &VyxImageWidget::UpdatePosition)},
      {"left IncrementScale",
       Disconnects(left_buttons, &VyxScaleButtonsWidget::IncrementScale, L, &VyxImageWidget::IncrementScale)},
      {"left DecrementScale",
       Disconnects(left_buttons, &VyxScaleButtonsWidget::DecrementScale, L, &VyxImageWidget::DecrementScale)},
      {"left SetToDefaultScale",
       Disconnects(left_buttons, &VyxScaleButtonsWidget::SetToDefaultScale, L, &VyxImageWidget::SetToDefaultScale)},
      {"right IncrementScale",
       Disconnects(right_buttons, &VyxScaleButtonsWidget::IncrementScale, R, &VyxImageWidget::IncrementScale)},
      {"right DecrementScale",
       Disconnects(right_buttons, &VyxScaleButtonsWidget::DecrementScale, R, &VyxImageWidget::DecrementScale)},
      {"right SetToDefaultScale",
       Disconnects(right_buttons, &VyxScaleButtonsWidget::SetToDefaultScale, R, &VyxImageWidget::SetToDefaultScale)},
      {"V AttachDataFile to L", Disconnects(V, &VyxTestViewer::AttachDataFile, L, &VyxImageWidget::AttachDataFile)},
      {"V AttachDataStream to L",
       Disconnects(V, &VyxTestViewer::AttachDataStream, L, &VyxImageWidget::AttachDataStream)},
      {"V DetachStream to L", Disconnects(V, &VyxTestViewer::DetachStream, L, &VyxImageWidget::DetachStream)},
      {"V SetImageScale to L", Disconnects(V, &VyxTestViewer::SetImageScale, L, &VyxImageWidget::SetImageScale)},
      {"V SetNoWaitNewData to L",
       Disconnects(V, &VyxTestViewer::SetNoWaitNewData, L, &VyxImageWidget::SetNoWaitNewData)},
      {"pushButtonPNG",
       Disconnects(button("pushButtonPNG"), &QPushButton::clicked, V, &VyxTestViewer::LoadTransparentPNG)},
      {"pushButtonDialogTest",
       Disconnects(button("pushButtonDialogTest"), &QPushButton::clicked, V, &VyxTestViewer::ShowModifiedDialog)},
      {"pushButtonRendering",
       Disconnects(button("pushButtonRendering"), &QPushButton::clicked, V, &VyxTestViewer::SwitchRendering)},
      {"V AttachDataFile to R", Disconnects(V, &VyxTestViewer::AttachDataFile, R, &VyxImageWidget::AttachDataFile)},
      {"V AttachDataStream to R",
       Disconnects(V, &VyxTestViewer::AttachDataStream, R, &VyxImageWidget::AttachDataStream)},
      {"V DetachStream to R", Disconnects(V, &VyxTestViewer::DetachStream, R, &VyxImageWidget::DetachStream)},
      {"V SetImageScale to R", Disconnects(V, &VyxTestViewer::SetImageScale, R, &VyxImageWidget::SetImageScale)},
      {"V SetNoWaitNewData to R",
       Disconnects(V, &VyxTestViewer::SetNoWaitNewData, R, &VyxImageWidget::SetNoWaitNewData)},
  };
  EXPECT_EQ(std::size(connections), 25u);
  // Checking a connection removes it, so the viewer is no longer wired after this loop and nothing
  // below may depend on its signals.
  for (const auto& c : connections) EXPECT_TRUE(c.disconnects()) << c.what;
  for (const auto& c : connections) EXPECT_FALSE(c.disconnects()) << c.what << " was made once";
  // A null receiver and slot match whatever the signal is connected to, so a result of false means
  // that there was no receiver.
  EXPECT_FALSE(QObject::disconnect(&viewer, SIGNAL(SetDataStream(QString)), nullptr, nullptr))
      << "SetDataStream reaches nothing in this program";
}

TEST_F(TestViewerForm, FileAndStreamOnTheCommandLineLoadTheFileInBoth) {
  // Both a file and a stream are given, and the file is expected to win.
  Start({"-F", RampFile(), "-s", "images_unused"});
  // The spies can be set up after Start because the start-up values have not been sent yet; the
  // active timer checked below confirms it.
  QSignalSpy left_images(left, &VyxImageWidget::UpdatedImage);
  QSignalSpy right_images(right, &VyxImageWidget::UpdatedImage);
  QSignalSpy left_status(left, &VyxImageWidget::CurrentConnectStatus);
  QSignalSpy right_status(right, &VyxImageWidget::CurrentConnectStatus);
  EXPECT_TRUE(viewer.startup_timer().isActive());
  ASSERT_TRUE(ServeUntil([&] { return !left_images.isEmpty() && !right_images.isEmpty(); }, std::chrono::seconds(10)));
  // Gives a wrongly attached stream some time to report itself, since the checks that follow look
  // for something that must not happen.
  QTest::qWait(100);
  EXPECT_TRUE(left_status.isEmpty()) << "no stream attached";
  EXPECT_TRUE(right_status.isEmpty()) << "no stream attached";
  EXPECT_FALSE(log.contains("Attaching data stream")) << log.dump();
}

using TestViewerButtons = TestViewerFixture;

TEST_F(TestViewerButtons, SwitchRenderingInvertsOnlyTheLeftPicture) {
  Start();
  Show();
  const QString ramp = QString::fromStdString(RampFile());
  // The window's signal reaches both image widgets, so the two sides show the same picture.
  emit viewer.AttachDataFile(ramp);
  // Both sides get the same scale, so that the same cell can be compared between them.
  left->SelectNewScale("16");
  right->SelectNewScale("16");
  // The right widget is never switched, so its colour serves as the reference throughout.
  const QRgb normal = Shown(right, 1, 1);
  EXPECT_EQ(Shown(left, 1, 1), normal);

  auto* button = viewer.findChild<QPushButton*>("pushButtonRendering");
  QTest::mouseClick(button, Qt::LeftButton);
  EXPECT_EQ(viewer.active_renderer_id(), 1000);
  // The default renderer has ID 0 and is present from the start; only the left widget learns the
  // second one.
  EXPECT_EQ(left->GetRenderingPluginIds(), (QList<int>{0, 1000}));
  EXPECT_EQ(right->GetRenderingPluginIds(), (QList<int>{0}));
  // Flips the three colour channels and sets alpha back to opaque: 0xFF202020 would become
  // 0xFFDFDFDF. No image was loaded between the click and this check.
  EXPECT_EQ(Shown(left, 1, 1), (~normal & 0xFFFFFFu) | 0xFF000000u) << "the inverted picture, at once";
  EXPECT_EQ(Shown(right, 1, 1), normal);
  // The next image comes through the active renderer too.
  emit viewer.AttachDataFile(ramp);
  EXPECT_EQ(Shown(left, 1, 1), (~normal & 0xFFFFFFu) | 0xFF000000u);
  // Kept in the test's working folder for a person to look at.
  EXPECT_TRUE(viewer.grab().save("testviewer-inverted.png"));

  QTest::mouseClick(button, Qt::LeftButton);
  EXPECT_EQ(viewer.active_renderer_id(), 0);
  EXPECT_EQ(left->GetRenderingPluginIds(), (QList<int>{0, 1000})) << "added once";
  // Back with the default renderer, the colour must be exactly the earlier one, with no inversion
  // left behind.
  EXPECT_EQ(Shown(left, 1, 1), normal);
  const int first = log.count("Switch to rendering plugin with ID: 1000. Please reload image now.");
  const int second = log.count("Switch to rendering plugin with ID: 0. Please reload image now.");
  EXPECT_EQ(first, 1) << log.dump();
  EXPECT_EQ(second, 1) << log.dump();
}

TEST_F(TestViewerButtons, ExtendedPickDialogShownOnce) {
  Start();
  Show();
  auto* button = viewer.findChild<QPushButton*>("pushButtonDialogTest");
  QTest::mouseClick(button, Qt::LeftButton);
  MyPickObjectDialog* dialog = viewer.pick_dialog();
  ASSERT_NE(dialog, nullptr);
  EXPECT_TRUE(dialog->isVisible());
  // Without a parent the dialog is a window of its own, and the viewer has to delete it itself.
  EXPECT_EQ(dialog->parentWidget(), nullptr);
  EXPECT_EQ(dialog->windowTitle(), "My Pick Object Dialog");
  EXPECT_STREQ(dialog->metaObject()->className(), "VyxPickObjectDialog");
  QLayout* layout = dialog->GetMainLayout();
  ASSERT_NE(layout, nullptr);
  // The cast gives null if the last layout item is some other kind of widget, which the next
  // assertion reports.
  auto* label = qobject_cast<QLabel*>(layout->itemAt(layout->count() - 1)->widget());
  ASSERT_NE(label, nullptr) << "the label ends the main layout";
  EXPECT_EQ(label->text(), "Label to demonstrate extension of dialog!");

  // A second press while it is open, and one after it was closed, show nothing new.
  QTest::mouseClick(button, Qt::LeftButton);
  EXPECT_EQ(viewer.pick_dialog(), dialog);
  // Hiding keeps the object alive, so the viewer still holds its pointer and the next press
  // returns early.
  dialog->hide();
  QTest::mouseClick(button, Qt::LeftButton);
  EXPECT_EQ(viewer.pick_dialog(), dialog);
  EXPECT_FALSE(dialog->isVisible());
  // Goes through all top-level windows, so a second dialog that the viewer had lost track of would
  // be counted too.
  int titled = 0;
  for (QWidget* top : QApplication::topLevelWidgets()) titled += top->windowTitle() == "My Pick Object Dialog";
  EXPECT_EQ(titled, 1);

  // Both directions of the parameter protocol reach their ends.
  EXPECT_TRUE(QObject::disconnect(dialog, &VyxDialog::ParameterChanged, left, &VyxImageWidget::DialogParameterChanged));
  dialog->show();
  // The dialog was shown again just before, so it can only be hidden now by this signal, sent as
  // the left image widget would send it.
  emit left->SetChangedDialogParameter(VYX_DIALOG_PARAM_PICK_CLOSED, true);
  EXPECT_FALSE(dialog->isVisible()) << "the left widget's answer reached the dialog";
  EXPECT_FALSE(
      QObject::disconnect(right, &VyxImageWidget::SetChangedDialogParameter, dialog, &VyxDialog::SetChangedParameter))
      << "the right widget never talks to it";
}

// Answers the next file dialog: its start folder is recorded, then it picks the file (or cancels).
class FileDialogAnswer {
 public:
  // The file dialog runs its own event loop inside the button click, so the test cannot act until
  // it is finished. This object must therefore exist before the click; its timer keeps firing in
  // that inner loop and finds the dialog.
  explicit FileDialogAnswer(QString file) : chosen(std::move(file)) {
    QObject::connect(&timer, &QTimer::timeout, [this] {
      auto* dialog = qobject_cast<QFileDialog*>(QApplication::activeModalWidget());
      // The timer may fire before the dialog is open, in which case it just tries again at the
      // next tick.
      if (dialog == nullptr) return;
      // Stopped before answering, so that one object answers one dialog.
      timer.stop();
      // Everything is recorded while the dialog is still open, for cancelling and accepting alike.
      start_folder = dialog->directory().absolutePath();
      caption = dialog->windowTitle();
      filters = dialog->nameFilters();
      // An empty file name stands for a user who cancels.
      if (chosen.isEmpty()) {
        dialog->reject();
      } else {
        // selectFile leaves the name field alone while it has the keyboard focus.
        if (QWidget* focused = dialog->focusWidget()) focused->clearFocus();
        dialog->selectFile(chosen);
        // QFileDialog::accept is protected, so it is called by name through the meta object
        // system.
        QMetaObject::invokeMethod(dialog, "accept");
      }
    });
    timer.start(10);
  }
  QString start_folder;
  QString caption;
  QStringList filters;

 private:
  QString chosen;
  // Declared last and so destroyed first: the timer, and with it the connection, is gone before
  // the strings that the lambda writes to.
  QTimer timer;
};

TEST_F(TestViewerButtons, TransparentPngOverlaysTheLeftPicture) {
  if (kQtOwnThreadsReported) GTEST_SKIP() << "the file dialog's own thread is not instrumented";
  Start();
  Show();
  emit viewer.AttachDataFile(QString::fromStdString(RampFile()));
  left->SelectNewScale("16");
  right->SelectNewScale("16");
  // Left half opaque green, right half transparent.
  QImage overlay(4, 3, QImage::Format_ARGB32);
  // A new QImage has undefined contents, so the transparent half has to be filled in explicitly.
  // Columns 0 and 1 are then painted over; 2 and 3 stay clear.
  overlay.fill(Qt::transparent);
  for (int y = 0; y < 3; ++y) {
    for (int x = 0; x < 2; ++x) overlay.setPixel(x, y, qRgba(0, 255, 0, 255));
  }
  const QString png = QString::fromStdString(files.file("overlay.png"));
  ASSERT_TRUE(overlay.save(png));
  // One sample from each half of the overlay, taken before it is loaded, to compare with
  // afterwards.
  const QRgb under_left = Shown(left, 0, 1);
  const QRgb under_right = Shown(left, 3, 1);
  auto* button = viewer.findChild<QPushButton*>("pushButtonPNG");

  {
    // The block ends this helper before the second one starts, so the two timers never compete for
    // the same dialog.
    FileDialogAnswer cancel{QString()};
    QTest::mouseClick(button, Qt::LeftButton);
    EXPECT_EQ(cancel.start_folder, QDir::homePath()) << "the home folder, not the working folder";
    EXPECT_EQ(cancel.caption, "Select overlay file");
    EXPECT_EQ(cancel.filters, QStringList{"Overlay (*.png)"});
  }
  EXPECT_EQ(Shown(left, 0, 1), under_left) << "a cancelled dialog changes nothing";

  FileDialogAnswer accept{png};
  QTest::mouseClick(button, Qt::LeftButton);
  // The opaque half replaces the picture's colour completely instead of mixing with it.
  EXPECT_EQ(Shown(left, 0, 1), qRgb(0, 255, 0));
  EXPECT_EQ(Shown(left, 3, 1), under_right) << "the picture shows through the transparent half";
  // Both sides show the same ramp, so the left widget's earlier colour is the right value to
  // expect here.
  EXPECT_EQ(Shown(right, 0, 1), under_left) << "the right widget gets no overlay";
}

using TestViewerRemote = TestViewerFixture;

TEST_F(TestViewerRemote, EachNameReachesOnlyItsWidget) {
  // A free port is chosen for each run, so a port already in use on the machine does not break the
  // test.
  const std::string uri = "rux.rr://127.0.0.1:" + std::to_string(FreePort());
  Start({"-R", uri});
  ASSERT_TRUE(AwaitRemoteControl(viewer.remote_control()));
  std::vector<std::string> left_replies, right_replies;
  // The scoped connections are declared after the vectors and so are cut before those are
  // destroyed, which keeps the callbacks from writing to dead objects.
  boost::signals2::scoped_connection l =
      left->remote_response_signal.connect([&](const std::string& reply) { left_replies.push_back(reply); });
  boost::signals2::scoped_connection r =
      right->remote_response_signal.connect([&](const std::string& reply) { right_replies.push_back(reply); });
  // The third name belongs to no widget in this window, so neither side may answer and the refusal
  // comes back instead.
  const struct {
    std::string widget;
    std::size_t left, right;
    std::string reply;  // empty: the widget's own reply
  } cases[] = {
      {"vyxLeftImageWidget", 1, 0, ""},
      {"vyxRightImageWidget", 0, 1, ""},
      {"vyxImageWidget", 0, 0, "Command refused: Image Widget 'vyxImageWidget' not found!"},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.widget);
    // Cleared for each case, so that the sizes below count the replies to one command.
    left_replies.clear();
    right_replies.clear();
    auto client = StartRemoteClient(uri, c.widget, "rotate", {"x"});
    const std::string reply = ServeRemoteClient(*client);
    EXPECT_EQ(left_replies.size(), c.left);
    EXPECT_EQ(right_replies.size(), c.right);
    // A widget's reply is converted to the form in which the client prints it before comparing. If
    // the expected widget stayed silent, at(0) throws and the test fails instead of reading past
    // the end.
    const std::string expected =
        !c.reply.empty() ? c.reply : PrintedReply((c.left == 1 ? left_replies : right_replies).at(0));
    EXPECT_EQ(reply, expected);
  }
  EXPECT_TRUE(log.contains("VyxViewer::ProcessRemoteCommand: Image widget: vyxRightImageWidget")) << log.dump();
}

TEST_F(TestViewerFixture, ClosingDeletesThePickDialogAndDetachesOnce) {
  Start();
  Show();
  viewer.ShowModifiedDialog();
  // QPointer turns null when its object is deleted. Together with the check of pick_dialog below,
  // this tells a deleted dialog from one that was only forgotten.
  QPointer<MyPickObjectDialog> dialog = viewer.pick_dialog();
  ASSERT_FALSE(dialog.isNull());
  // The spy has to be in place before closing, since the signal is sent from within the close
  // event.
  QSignalSpy detach(&viewer, &VyxTestViewer::DetachStream);
  // close returns true only if the window accepted the event, so nothing in the handler may refuse
  // it.
  EXPECT_TRUE(viewer.close());
  EXPECT_TRUE(dialog.isNull());
  EXPECT_EQ(viewer.pick_dialog(), nullptr);
  EXPECT_EQ(detach.count(), 1);
}

TEST_F(TestViewerFixture, NoQtWarningInNormalUse) {
  // Start is not called, so the fixture's own viewer is destroyed without ever being initialised.
  // Comparing with an empty list, rather than a count, makes a failure print the warnings
  // themselves.
  EXPECT_EQ(QtWarningsOfNormalUse<VyxTestViewer>("vyxTestViewer", RampFile()), std::vector<std::string>{});
}

}  // namespace
}  // namespace test
}  // namespace vyx
