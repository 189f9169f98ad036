// Renders are coalesced: notifications from another thread while the GUI thread is busy give one
// render; no-wait still rebuilds no unchanged picture; a widget destroyed with a render queued is
// clean; cut levels that another thread's image sets during a render do not mix with its picture.
#include <QCoreApplication>
#include <QEvent>
#include <QSignalSpy>
#include <hux/hux.h>

#include <algorithm>
#include <thread>
#include <utility>
#include <vector>

#include "ImageWidgetFixture.h"
#include "vyx/ImageBuffer.h"
#include "vyx/ImageHandling.h"
#include "vyx/testsupport/FitsTestWriter.h"
#include "vyx/vyxRenderingPluginHUXImages.hpp"

namespace {

using vyx::test::ImageWidgetFixture;
using vyx::test::Ramp;
using vyx::test::Render;

// Shows n images of value 1 .. n through the widget's image handling, on a thread of its own;
// returns when all were processed (the GUI thread handles no event meanwhile).
void FeedFromWorker(VyxImageWidget* widget, int n) {
  vyx::ImageHandling* facade = ImageWidgetTestAccess::Facade(widget);
  std::thread worker([facade, n] {
    for (int i = 1; i <= n; ++i) {
      hux_image* image = hux_image_new(8, 6, HUX_TYPE_INT);
      hux_image_fill(image, i);
      facade->get_ImageBuffer()->LoadHUXImage(image);
    }
  });
  worker.join();
}

// Counts the queued calls that reach an object.
class QueuedCallCounter : public QObject {
 public:
  bool eventFilter(QObject*, QEvent* event) override {
    if (event->type() == QEvent::MetaCall) ++calls;
    return false;
  }
  int calls = 0;
};

class ImageWidgetCoalescing : public ImageWidgetFixture, public ::testing::WithParamInterface<bool> {};

TEST_P(ImageWidgetCoalescing, BurstFromAnotherThreadGivesOneRender) {
  const bool no_wait = GetParam();
  widget->SetNoWaitNewData(no_wait);
  QueuedCallCounter queued;
  widget->installEventFilter(&queued);
  QSignalSpy images(widget.get(), &VyxImageWidget::UpdatedImage);
  QSignalSpy cuts(widget.get(), &VyxImageWidget::CurrentCutValues);
  FeedFromWorker(widget.get(), 100);
  EXPECT_EQ(images.count(), 0) << "no render off the GUI thread";
  QCoreApplication::processEvents();
  QCoreApplication::processEvents();
  if (no_wait) {
    EXPECT_GE(queued.calls, 100) << "every notification posts its own render";
  } else {
    EXPECT_EQ(queued.calls, 1) << "one queued render per burst";
  }
  EXPECT_EQ(images.count(), 1) << "no unchanged picture is rebuilt";
  ASSERT_EQ(cuts.count(), 1);
  EXPECT_EQ(cuts.last().at(1).toDouble(), 100) << "the render shows the last image";
}

INSTANTIATE_TEST_SUITE_P(NoWait, ImageWidgetCoalescing, ::testing::Bool());

class ImageWidgetLifetime : public ImageWidgetFixture {};

TEST_F(ImageWidgetLifetime, DestroyedWithARenderQueued) {
  FeedFromWorker(widget.get(), 3);
  widget.reset();
  QCoreApplication::processEvents();
}

// The default renderer, except that during its first render another thread hands the image
// handling a new 8 x 6 image whose own min/max cut levels are set before the render goes on.
class LevelsChangingRenderer : public VyxRenderingPluginHUXImages {
 public:
  LevelsChangingRenderer(vyx::ImageHandling* image_handling, std::vector<double> next_values)
      : facade(image_handling), values(std::move(next_values)) {}
  ~LevelsChangingRenderer() override {
    if (worker.joinable()) worker.join();
  }

  using VyxRenderingPluginHUXImages::CreateGraphicsItem;
  int GetRenderingPluginID() override { return VYX_RENDERING_PLUGIN_HUX_RESERVED_1; }

  VyxImageGraphicsItem* CreateGraphicsItem(hux_image* image, vyx::colorMapARGB_t* colours,
                                           vyx::scalingLut_t* lut) override {
    if (!started) {
      started = true;
      worker = std::thread([this] {
        hux_image* next = hux_image_new(8, 6, HUX_TYPE_INT);
        for (int i = 0; i < 48; ++i) hux_image_set(next, i % 8 + 1, i / 8 + 1, values[static_cast<std::size_t>(i)]);
        facade->set_CutLevelType(vyx::ImageHandling::MINMAX);
        facade->get_ImageBuffer()->LoadHUXImage(next);  // its notification waits for this render
      });
      while (facade->get_CutLevelMax() != *std::max_element(values.begin(), values.end())) std::this_thread::yield();
    }
    return VyxRenderingPluginHUXImages::CreateGraphicsItem(image, colours, lut);
  }

  vyx::ImageHandling* const facade;
  const std::vector<double> values;
  bool started = false;
  std::thread worker;
};

class ImageWidgetRenderLevels : public ImageWidgetFixture {};

TEST_F(ImageWidgetRenderLevels, LevelsSetDuringARenderDoNotMixWithItsPicture) {
  const std::vector<double> first = Ramp(48, 0, 1);
  const std::vector<double> second = Ramp(48, 94, -2);  // other levels, and no scaled copy of the first
  widget->AttachDataFile(QString::fromStdString(WriteImage("ramp.fits", 8, 6, first)));
  auto* renderer = new LevelsChangingRenderer(ImageWidgetTestAccess::Facade(widget.get()), second);
  widget->AddRenderingPlugins(renderer);
  std::vector<Render> renders;
  RecordRenders(&renders);
  widget->SetActiveRenderingPlugin(VYX_RENDERING_PLUGIN_HUX_RESERVED_1);
  renderer->worker.join();
  QCoreApplication::processEvents();  // the second image's render
  ASSERT_EQ(renders.size(), 2u);
  for (std::size_t i = 0; i < renders.size(); ++i) {
    EXPECT_EQ(renders[i].cut_emissions, 1);
    EXPECT_TRUE(ShowsThrough(renders[i], first, 8, 6) || ShowsThrough(renders[i], second, 8, 6))
        << "render " << i << " with levels " << renders[i].low << " " << renders[i].high;
  }
  EXPECT_EQ(renders.back().high, 94);
  EXPECT_TRUE(ShowsThrough(renders.back(), second, 8, 6));
}

}  // namespace
