// Renders are coalesced: notifications from another thread while the GUI thread is busy give one
// render; no-wait still rebuilds no unchanged picture; a widget destroyed with a render queued is
// clean.
#include <QCoreApplication>
#include <QEvent>
#include <QSignalSpy>
#include <hux/hux.h>

#include <thread>

#include "ImageWidgetFixture.h"
#include "vyx/ImageBuffer.h"
#include "vyx/ImageHandling.h"

namespace {

using vyx::test::ImageWidgetFixture;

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

}  // namespace
