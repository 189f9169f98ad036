// The standard viewer as a program on a real (virtual) X display: started on a FITS file and on a
// live stream, the screen grabbed by vyxScreenshot shows the image, a marked block at its place in
// its expected colour, and a colour bar that is not uniform, and the viewer writes no Qt warning.
// The screenshots are kept in the test's working folder for a person to look at. Its window closed
// while it attaches, it ends.
#include <gtest/gtest.h>

#include <QImage>
#include <QSet>

#include <cmath>
#include <fstream>
#include <optional>
#include <sstream>
#include <thread>

#include "ViewerTestSupport.h"
#include "vyx/testsupport/FitsTestWriter.h"
#include "vyx/testsupport/Loopback.h"
#include "vyx/testsupport/QtOwnThreads.h"
#include "vyx/testsupport/TestBroker.h"
#include "vyx/testsupport/UniqueName.h"

// After the project's headers: Xlib's macros (Status, None, Bool) clash with names in them.
#include <X11/Xatom.h>
#include <X11/Xlib.h>

namespace vyx {
namespace test {
namespace {

using std::chrono::seconds;

// An Xvfb server on a display number it picks itself; stopped by the destructor.
class VirtualDisplay {
 public:
  VirtualDisplay() : server("/usr/bin/Xvfb", {"-displayfd", "1", "-screen", "0", "1024x800x24", "-nolisten", "tcp"}) {
    WaitUntil([&] { return server.output().find('\n') != std::string::npos || !server.running(); }, seconds(30));
    std::istringstream number(server.output());
    int display = -1;
    number >> display;
    if (display < 0) throw std::runtime_error("Xvfb did not start: " + server.errors());
    name = ":" + std::to_string(display);
  }
  std::string name;

 private:
  ChildProcess server;
};

// Asks each shown top-level window of the process to close, as a window manager's close button
// does (WM_DELETE_WINDOW); the number of windows asked.
int CloseWindowsOf(const VirtualDisplay& virtual_display, pid_t pid) {
  Display* display = XOpenDisplay(virtual_display.name.c_str());
  if (display == nullptr) return 0;
  const Atom pid_property = XInternAtom(display, "_NET_WM_PID", False);
  const Atom protocols = XInternAtom(display, "WM_PROTOCOLS", False);
  const Atom delete_window = XInternAtom(display, "WM_DELETE_WINDOW", False);
  Window root = 0;
  Window parent = 0;
  Window* children = nullptr;
  unsigned int count = 0;
  int asked = 0;
  if (XQueryTree(display, DefaultRootWindow(display), &root, &parent, &children, &count) != 0) {
    for (unsigned int i = 0; i < count; ++i) {
      Atom type = 0;
      int format = 0;
      unsigned long items = 0;
      unsigned long left = 0;
      unsigned char* value = nullptr;
      XWindowAttributes attributes;
      const bool of_pid = XGetWindowProperty(display, children[i], pid_property, 0, 1, False, XA_CARDINAL, &type,
                                             &format, &items, &left, &value) == Success &&
                          items == 1 && *reinterpret_cast<unsigned long*>(value) == static_cast<unsigned long>(pid);
      if (value != nullptr) XFree(value);
      if (!of_pid || XGetWindowAttributes(display, children[i], &attributes) == 0 ||
          attributes.map_state != IsViewable) {
        continue;
      }
      XEvent event{};
      event.xclient.type = ClientMessage;
      event.xclient.window = children[i];
      event.xclient.message_type = protocols;
      event.xclient.format = 32;
      event.xclient.data.l[0] = static_cast<long>(delete_window);
      event.xclient.data.l[1] = CurrentTime;
      XSendEvent(display, children[i], False, NoEventMask, &event);
      ++asked;
    }
    XFree(children);
  }
  XCloseDisplay(display);
  return asked;
}

// The image: 500 everywhere, one pixel 0 (so that the min/max cuts are 0 and 1000) and a block
// of 1000 at x 9..24, y 5..20 (1-based, row 1 at the bottom) of a 64 x 48 image.
const int WIDTH = 64, HEIGHT = 48, BLOCK_X = 9, BLOCK_Y = 5, BLOCK = 16, SCALE = 4;

FitsImage MarkedImage() {
  FitsImage image;
  image.bitpix = 16;
  image.axes = {WIDTH, HEIGHT};
  image.values.assign(WIDTH * HEIGHT, 500.0);
  image.values[WIDTH * HEIGHT - 1] = 0.0;
  for (int y = BLOCK_Y; y < BLOCK_Y + BLOCK; ++y) {
    for (int x = BLOCK_X; x < BLOCK_X + BLOCK; ++x) image.values[(y - 1) * WIDTH + (x - 1)] = 1000.0;
  }
  return image;
}

// Colour i of the shipped "real" map, packed as the image library packs it.
QRgb RealColour(int index) {
  std::ifstream file(ChildProcess::OutputDir() + "/colourmaps/real.lut");
  std::string line;
  for (int i = 0; std::getline(file, line); ++i) {
    if (i != index) continue;
    std::istringstream numbers(line);
    float rgb[3] = {0, 0, 0};
    numbers >> rgb[0] >> rgb[1] >> rgb[2];
    auto channel = [](float c) { return static_cast<int>(static_cast<float>(c * 255.0f)); };
    return qRgb(channel(rgb[0]), channel(rgb[1]), channel(rgb[2]));
  }
  return 0;
}

struct Found {
  int left = 0, top = 0, width = 0, height = 0;    // the block on the screen
  int background_above = 0, background_below = 0;  // rows of the picture's background
  bool colour_bar_varies = false;
};

// The block: the rows where exactly the block's width of pixels has the block's colour.
std::optional<Found> FindBlock(const QImage& screen) {
  const QRgb block = RealColour(255) | 0xFF000000u;
  const QRgb background = RealColour(127) | 0xFF000000u;
  Found found;
  int first_row = -1, last_row = -1;
  for (int y = 0; y < screen.height(); ++y) {
    int count = 0, left = -1;
    for (int x = 0; x < screen.width(); ++x) {
      if ((screen.pixel(x, y) | 0xFF000000u) != block) continue;
      if (left < 0) left = x;
      ++count;
    }
    if (count != BLOCK * SCALE) continue;
    if (first_row < 0) {
      first_row = y;
      found.left = left;
    }
    if (left != found.left || (last_row >= 0 && y != last_row + 1)) return std::nullopt;
    last_row = y;
  }
  if (first_row < 0) return std::nullopt;
  found.top = first_row;
  found.width = BLOCK * SCALE;
  found.height = last_row - first_row + 1;
  // Background rows of the picture above and below the block, in the column left of it.
  const int column = found.left - 2;
  for (int y = found.top - 1; y >= 0 && (screen.pixel(column, y) | 0xFF000000u) == background; --y) {
    ++found.background_above;
  }
  for (int y = last_row + 1; y < screen.height() && (screen.pixel(column, y) | 0xFF000000u) == background; ++y) {
    ++found.background_below;
  }
  // The colour bar: a row below the picture with many colours.
  for (int y = last_row + 1; y < screen.height() && !found.colour_bar_varies; ++y) {
    QSet<QRgb> colours;
    for (int x = 0; x < screen.width(); ++x) colours.insert(screen.pixel(x, y));
    found.colour_bar_varies = colours.size() > 100;
  }
  return found;
}

// The environment of a viewer on the display as a desktop session gives it (a private runtime
// folder), with Qt's messages marked by their kind.
class ViewerEnvironment {
 public:
  std::vector<std::string> Env(const VirtualDisplay& display) const {
    std::vector<std::string> env = log_config.Env(display.name);
    env.push_back("XDG_RUNTIME_DIR=" + runtime.path());
    env.push_back("QT_MESSAGE_PATTERN=Qt %{type}: %{message}");
    return env;
  }

 private:
  ProgramLogConfig log_config;
  TempDir runtime{"viewer-runtime"};
};

void ExpectNoQtWarning(const std::string& errors) {
  EXPECT_EQ(errors.find("Qt warning: "), std::string::npos) << errors;
  EXPECT_EQ(errors.find("Qt critical: "), std::string::npos) << errors;
}

// Grabs the screen until the block shows; keeps the last screenshot under the given name.
std::optional<Found> WaitForBlock(const VirtualDisplay& display, const std::string& png, ChildProcess& viewer) {
  std::optional<Found> found;
  WaitUntil(
      [&] {
        ChildProcess grab(ChildProcess::OutputDir() + "/vyxScreenshot", {png},
                          {"DISPLAY=" + display.name, "QT_QPA_PLATFORM=xcb"});
        if (grab.wait(seconds(30)) != 0) return !viewer.running();
        QImage screen(QString::fromStdString(png));
        if (screen.isNull()) return false;
        found = FindBlock(screen);
        return (found && found->height == BLOCK * SCALE) || !viewer.running();
      },
      seconds(90), std::chrono::milliseconds(500));
  return found;
}

void ExpectBlockInPlace(const std::optional<Found>& found, const std::string& png) {
  ASSERT_TRUE(found.has_value()) << "no block in " << png;
  EXPECT_EQ(found->width, BLOCK * SCALE);
  EXPECT_EQ(found->height, BLOCK * SCALE);
  // Rows 1..4 below the block, rows 21..48 above it: the first image row is at the bottom.
  EXPECT_EQ(found->background_below, (BLOCK_Y - 1) * SCALE);
  EXPECT_EQ(found->background_above, (HEIGHT - BLOCK_Y - BLOCK + 1) * SCALE);
  EXPECT_TRUE(found->colour_bar_varies);
}

TEST(ViewerScreen, FileShowsTheMarkedBlock) {
  if (kQtOwnThreadsReported) GTEST_SKIP() << "Qt's D-Bus thread on an X display is not instrumented";
  VirtualDisplay display;
  TempDir files("viewer-screen");
  WriteFitsImage(files.file("marked.fits"), MarkedImage());
  ViewerEnvironment environment;
  ChildProcess viewer(ChildProcess::OutputDir() + "/vyxViewer", {"-F", files.file("marked.fits"), "-i", "4"},
                      environment.Env(display));
  const std::string png = "viewer-screen-file.png";
  ExpectBlockInPlace(WaitForBlock(display, png, viewer), png);
  EXPECT_TRUE(viewer.running()) << viewer.errors();
  ExpectNoQtWarning(viewer.errors());
}

TEST(ViewerScreen, LiveStreamShowsTheMarkedBlock) {
  if (kQtOwnThreadsReported) GTEST_SKIP() << "Qt's D-Bus thread on an X display is not instrumented";
  VirtualDisplay display;
  TestBroker broker;
  ASSERT_TRUE(broker.Start()) << broker.Output();
  TempDir files("viewer-screen");
  WriteFitsImage(files.file("marked.fits"), MarkedImage());
  const std::string stream = UniqueName("screen");
  ChildProcess publisher(ChildProcess::OutputDir() + "/vyxPublisherSimulator",
                         {"-b", broker.Uri(), "-s", stream, "-v", "200", "-i", files.path()}, broker.Env());
  ASSERT_TRUE(publisher.waitForOutput("Metadata time: ", seconds(60))) << publisher.output() << publisher.errors();
  ViewerEnvironment environment;
  std::vector<std::string> env = environment.Env(display);
  env.push_back(broker.Env().front());  // the transfer configuration
  ChildProcess viewer(ChildProcess::OutputDir() + "/vyxViewer", {"-s", broker.Uri() + " " + stream, "-i", "4"}, env);
  const std::string png = "viewer-screen-stream.png";
  ExpectBlockInPlace(WaitForBlock(display, png, viewer), png);
  EXPECT_TRUE(viewer.running()) << viewer.errors();
  ExpectNoQtWarning(viewer.errors());
  viewer.signal(SIGKILL);
  viewer.wait();
  publisher.stop();
}

std::string FileStart(const std::string& path, std::size_t bytes) {
  std::ifstream in(path, std::ios::binary);
  std::string start(bytes, '\0');
  in.read(&start[0], static_cast<std::streamsize>(bytes));
  return start.substr(0, static_cast<std::size_t>(in.gcount()));
}

// vyxScreenshot writes the format that the file name's suffix asks for, on the display that
// DISPLAY or Qt's -display names; a display that does not answer ends it with its reason.
TEST(ViewerScreen, ScreenshotWritesTheFormatItsNameAsksFor) {
  if (kQtOwnThreadsReported) GTEST_SKIP() << "Qt's D-Bus thread on an X display is not instrumented";
  VirtualDisplay display;
  TempDir files("screenshot-formats");
  const struct {
    std::string name;
    std::string magic;  // the first bytes of the format
    bool display_option;
  } cases[] = {
      {"screen.png", "\x89PNG", false},
      {"screen.jpg", "\xFF\xD8\xFF", false},
      {"screen.JPEG", "\xFF\xD8\xFF", false},
      {"screen.bmp", "BM", true},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.name);
    const std::string file = files.file(c.name);
    std::vector<std::string> arguments{file};
    std::vector<std::string> env{"DISPLAY=" + display.name, "QT_QPA_PLATFORM"};
    if (c.display_option) {
      arguments = {"-display", display.name, file};
      env = {"DISPLAY", "QT_QPA_PLATFORM"};
    }
    ChildProcess grab(ChildProcess::OutputDir() + "/vyxScreenshot", arguments, env);
    ASSERT_EQ(grab.wait(seconds(60)), 0) << grab.errors();
    EXPECT_EQ(FileStart(file, c.magic.size()), c.magic);
    EXPECT_EQ(QImage(QString::fromStdString(file)).size(), QSize(1024, 800));
  }

  int unused = 900;
  while (std::ifstream("/tmp/.X11-unix/X" + std::to_string(unused)) || std::ifstream("/tmp/.X" + std::to_string(unused) + "-lock"))
    ++unused;
  const std::string nobody = ":" + std::to_string(unused);
  ChildProcess grab(ChildProcess::OutputDir() + "/vyxScreenshot", {files.file("nobody.png")},
                    {"DISPLAY=" + nobody, "QT_QPA_PLATFORM"});
  EXPECT_EQ(grab.wait(seconds(60)), 1) << grab.errors();
  EXPECT_NE(grab.errors().find("Error: the window system could not be started (DISPLAY=" + nobody + ")"),
            std::string::npos)
      << grab.errors();
  EXPECT_FALSE(std::ifstream(files.file("nobody.png")));
}

// The window closed while an attach waits for a broker that does not answer: the viewer cancels the
// attach and ends as a closed viewer does, with status 0, no thread of it left to run on after
// main has returned.
TEST(ViewerScreen, WindowClosedWhileAttachingEndsTheViewer) {
  if (kQtOwnThreadsReported) GTEST_SKIP() << "Qt's D-Bus thread on an X display is not instrumented";
  VirtualDisplay display;
  const std::string nowhere = "rux.rr://127.0.0.1:" + std::to_string(FreePort());
  ProgramLogConfig log_config;
  ChildProcess viewer(ChildProcess::OutputDir() + "/vyxViewer", {"-s", nowhere + " stream"},
                      log_config.Env(display.name));
  ASSERT_TRUE(viewer.waitForOutput("VyxDataSubscriber: Remote Broker URI", seconds(60))) << viewer.errors();
  ASSERT_TRUE(WaitUntil([&] { return CloseWindowsOf(display, viewer.pid()) > 0 || !viewer.running(); }, seconds(60)));
  EXPECT_EQ(viewer.wait(seconds(120)), 0) << viewer.errors();
  EXPECT_NE(viewer.errors().find("DataAcquisition: Attach cancelled: " + nowhere + " stream"), std::string::npos)
      << viewer.errors();
}

}  // namespace
}  // namespace test
}  // namespace vyx
