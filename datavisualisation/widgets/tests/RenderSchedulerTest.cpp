// The render scheduler: announcements from another thread while a render is queued give one
// queued call and one render; a snapshot is taken under the gate and only of a shown image.
#include <gtest/gtest.h>
#include <hux/hux.h>

#include <QCoreApplication>
#include <QObject>

#include <memory>
#include <mutex>
#include <thread>

#include "ReaderBridge.h"
#include "RenderScheduler.h"
#include "vyx/ImageBuffer.h"
#include "vyx/ImageHandling.h"
#include "vyx/vyxImageGraphicsItem.hpp"
#include "vyx/vyxRenderingPluginHUXImages.hpp"

namespace {

// Stands for the widget: the bridge posts RenderPending to it; each call asks the scheduler.
class RenderTarget : public QObject {
  Q_OBJECT

 public:
  // The scheduler is kept as a plain pointer, so it must outlive this object. The fixture ensures
  // that by declaring scheduler before target.
  explicit RenderTarget(vyx_widgets::RenderScheduler* in_scheduler) : scheduler(in_scheduler) {}
  int calls = 0;
  int due = 0;

 public slots:
  // Counts deliveries and due renders separately, so a test can tell a call that arrived from a
  // call that found work.
  void RenderPending() {
    ++calls;
    if (scheduler->TakeDue()) ++due;
  }

 private:
  vyx_widgets::RenderScheduler* scheduler;
};

class RenderSchedulerTest : public ::testing::Test {
 protected:
  // Members are built in declaration order, not in the order written here: bridge first, then the
  // scheduler that shares it, then the target that points to the scheduler. Moving the
  // declarations would hand out unbuilt objects.
  RenderSchedulerTest() : bridge(std::make_shared<vyx_widgets::ReaderBridge>()), scheduler(bridge), target(&scheduler) {
    // The receiver has to be set before the first announcement, since the bridge posts to this
    // pointer.
    bridge->widget = &target;
  }

  // Makes n announcements on a second thread and waits for it. The test's thread is blocked in
  // join and runs no events meanwhile, so all n are made before the first RenderPending can be
  // delivered.
  void AnnounceFromWorker(int n) {
    std::thread worker([this, n] {
      for (int i = 0; i < n; ++i) bridge->Announce();
    });
    worker.join();
  }

  void Show(int width, int height, int value) {
    hux_image* image = hux_image_new(width, height, HUX_TYPE_INT);
    hux_image_fill(image, value);
    image_handling.get_ImageBuffer()->LoadHUXImage(image);
  }

  std::shared_ptr<vyx_widgets::ReaderBridge> bridge;
  vyx_widgets::RenderScheduler scheduler;
  RenderTarget target;
  vyx::ImageHandling image_handling;
  VyxRenderingPluginHUXImages renderer;
};

TEST_F(RenderSchedulerTest, ABurstGivesOneCallAndOneRenderUntilTheNextAnnouncement) {
  Show(6, 4, 7);
  AnnounceFromWorker(50);
  QCoreApplication::processEvents();
  EXPECT_EQ(target.calls, 1) << "the burst coalesces";
  EXPECT_EQ(target.due, 1);

  // Take follows the delivered call, as in a widget. Its success is what settles the 50
  // announcements, which the TakeDue below confirms.
  std::optional<vyx_widgets::RenderSnapshot> snapshot = scheduler.Take(image_handling, renderer);
  ASSERT_TRUE(snapshot.has_value());
  // The item comes as a raw pointer, so the test takes ownership to have it deleted.
  std::unique_ptr<VyxImageGraphicsItem> picture(snapshot->item);
  EXPECT_FALSE(scheduler.TakeDue()) << "the snapshot has rendered every announcement";

  AnnounceFromWorker(1);
  QCoreApplication::processEvents();
  EXPECT_EQ(target.calls, 2);
  // The single new announcement makes a render due again, so both counters go from 1 to 2.
  EXPECT_EQ(target.due, 2);
}

TEST_F(RenderSchedulerTest, WithoutAnImageThereIsNoSnapshotAndTheRenderStaysDue) {
  AnnounceFromWorker(1);
  QCoreApplication::processEvents();
  bool read = false;
  // The third argument is run while a snapshot is taken. With no image it must not run, so read
  // stays false.
  EXPECT_FALSE(scheduler.Take(image_handling, renderer, [&read] { read = true; }).has_value());
  EXPECT_FALSE(read);
  EXPECT_TRUE(scheduler.TakeDue());
}

TEST_F(RenderSchedulerTest, TheSnapshotIsTakenUnderTheGate) {
  Show(5, 3, 9);
  bool gate_held = false;
  std::optional<vyx_widgets::RenderSnapshot> snapshot = scheduler.Take(image_handling, renderer, [this, &gate_held] {
    std::unique_lock<std::mutex> attempt(bridge->gate, std::try_to_lock);
    gate_held = !attempt.owns_lock();
  });
  ASSERT_TRUE(snapshot.has_value());
  std::unique_ptr<VyxImageGraphicsItem> picture(snapshot->item);
  EXPECT_TRUE(gate_held);
  EXPECT_EQ(snapshot->cut_low, image_handling.get_CutLevelMin());
  EXPECT_EQ(snapshot->cut_high, image_handling.get_CutLevelMax());
  ASSERT_NE(picture->GetImage(), nullptr);
  // Width and height differ, so a picture with swapped sides would fail.
  EXPECT_EQ(picture->GetImage()->size(), QSize(5, 3));
  std::unique_lock<std::mutex> after(bridge->gate, std::try_to_lock);
  EXPECT_TRUE(after.owns_lock()) << "the gate is free after the snapshot";
}

}  // namespace

#include "RenderSchedulerTest.moc"
