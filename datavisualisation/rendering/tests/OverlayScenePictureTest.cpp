// What a person sees: a rendered picture with one overlay element of each kind and a timestamp,
// painted offscreen at a zoom of 2 and kept as "overlay-scene.png" in the test's folder.
#include <gtest/gtest.h>

#include <QDir>
#include <QGraphicsScene>
#include <QGraphicsView>
#include <QPainter>
#include <hux/hux.h>

#include <cmath>
#include <cstdio>
#include <memory>

#include "HuxTestImages.h"
#include "vyx/testsupport/TempDir.h"
#include "vyx/vyxGraphicalElementCompass.hpp"
#include "vyx/vyxGraphicalElementCross.hpp"
#include "vyx/vyxGraphicalElementEllipse.hpp"
#include "vyx/vyxGraphicalElementImage.hpp"
#include "vyx/vyxGraphicalElementLine.hpp"
#include "vyx/vyxGraphicalElementRectangle.hpp"
#include "vyx/vyxGraphicalElementRefLine.hpp"
#include "vyx/vyxGraphicalElementSlit.hpp"
#include "vyx/vyxGraphicalElementStatRectangle.hpp"
#include "vyx/vyxGraphicalElementText.hpp"
#include "vyx/vyxOverlayRendering.hpp"
#include "vyx/vyxRenderingPluginHUXImages.hpp"

namespace {

VyxGraphicalElementProperties coloured(QColor colour) {
  VyxGraphicalElementProperties p;
  p.line_colour = colour;
  return p;
}

// A 200 x 150 image: a diagonal ramp with a bright spot, through a blue-to-yellow map.
std::unique_ptr<VyxImageGraphicsItem> pictureItem() {
  vyx::test::ImagePtr image(hux_image_new(200, 150, HUX_TYPE_FLOAT));
  for (int y = 1; y <= 150; ++y) {
    for (int x = 1; x <= 200; ++x) {
      const double spot = 400.0 * std::exp(-((x - 150.0) * (x - 150.0) + (y - 40.0) * (y - 40.0)) / 200.0);
      hux_image_set(image.get(), x, y, x + y + spot);
    }
  }
  vyx::colorMapARGB_t colours;
  for (std::uint32_t k = 0; k < 256; ++k) colours[k] = 0xFF000000u | k << 16 | k << 8 | (255 - k);
  vyx::scalingLut_t lut;
  lut.offset = 0;
  lut.factor = 65535.0 / 750.0;
  for (std::size_t i = 0; i < lut.lut.size(); ++i) lut.lut[i] = static_cast<std::uint32_t>(i * 256 / 65536);
  VyxRenderingPluginHUXImages renderer;
  return std::unique_ptr<VyxImageGraphicsItem>(renderer.CreateGraphicsItem(image.get(), &colours, &lut));
}

TEST(OverlayScenePicture, EveryKindOverAPicture) {
  vyx::test::TempDir dir;
  const QString png = QString::fromStdString(dir.file("mark.png"));
  QImage mark(16, 16, QImage::Format_ARGB32);
  mark.fill(Qt::transparent);
  QPainter(&mark).fillRect(QRect(4, 4, 8, 8), Qt::magenta);
  ASSERT_TRUE(mark.save(png, "PNG"));

  QGraphicsScene scene;
  std::unique_ptr<VyxImageGraphicsItem> picture = pictureItem();
  picture->setZValue(-1);
  scene.addItem(picture.get());
  scene.setSceneRect(picture->boundingRect());

  VyxOverlayRendering rendering;
  VyxGraphicalOverlay* overlay = rendering.GetGraphicalOverlay();
  VyxGraphicalElementProperties filled = coloured(Qt::cyan);
  filled.fill_colour = QBrush(QColor(0, 0, 0, 160));
  rendering.AddGraphicalElement(coloured(Qt::red), 20, 20, 45, 35, "ellipse", "");
  rendering.AddGraphicalElement(coloured(Qt::green), 60, 15, 95, 40, "rectangle", "");
  rendering.AddGraphicalElement(coloured(Qt::white), 120, 30, 130, 30, "cross", "");
  rendering.AddGraphicalElement(coloured(Qt::yellow), 10, 60, 60, 100, "line", "");
  rendering.AddGraphicalElement(filled, 70, 60, 0, 0, "text", "Text element");
  rendering.AddGraphicalElement(coloured(Qt::white), 160, 100, 24, 24, "image", png);
  VyxGraphicalElementProperties turned = coloured(Qt::magenta);
  turned.rotation_deg = 30;
  overlay->AddGraphicalElement(new VyxGraphicalElementSlit(turned, 40, 125, 40, 8));
  overlay->AddGraphicalElement(new VyxGraphicalElementCompass(coloured(Qt::white), 110, 110, 40, 40));
  overlay->AddGraphicalElement(new VyxGraphicalElementRefLine(coloured(Qt::red), 140, 70, 190, 80));
  overlay->AddGraphicalElement(new VyxGraphicalElementStatRectangle(coloured(Qt::green), 150, 125, 190, 145));
  rendering.RedrawOverlay(&scene, "2026-12-17 07:30:00 UTC");
  EXPECT_EQ(rendering.GetListOfElementIDs().size(), 10);
  // The cross is selected, as a click on it would do.
  QGraphicsView view(&scene);
  rendering.SelectGraphicalElements(120, 38, &view);  // below the timestamp's scene rectangle

  const double zoom = 2.0;
  QImage shot(int(200 * zoom), int(150 * zoom), QImage::Format_ARGB32);
  shot.fill(Qt::black);
  {
    QPainter painter(&shot);
    scene.render(&painter, shot.rect(), scene.sceneRect());
  }
  const QString path = QDir::current().absoluteFilePath("overlay-scene.png");
  ASSERT_TRUE(shot.save(path, "PNG"));
  std::printf("overlay scene picture: %s\n", path.toUtf8().constData());

  // The picture under the overlay (bottom-left pixel is image pixel (1, 1): value 2, colour 0).
  EXPECT_EQ(shot.pixel(0, shot.height() - 1), 0xFF0000FFu);
  // A few marks where they belong (scene point times the zoom).
  EXPECT_EQ(shot.pixel(int(45 * zoom), int(20 * zoom)), qRgb(255, 0, 0));      // ellipse right edge
  EXPECT_EQ(shot.pixel(int(60 * zoom), int(27 * zoom)), qRgb(0, 255, 0));      // rectangle left edge
  EXPECT_EQ(shot.pixel(int(35 * zoom), int(80 * zoom)), qRgb(255, 255, 0));    // line middle
  EXPECT_EQ(shot.pixel(int(168 * zoom), int(108 * zoom)), qRgb(255, 0, 255));  // picture element
  int hatch = 0;  // green hatch over the selected cross's box (110, 20)-(130, 40)
  for (int y = int(20 * zoom) + 2; y < int(40 * zoom) - 2; ++y) {
    for (int x = int(110 * zoom) + 2; x < int(130 * zoom) - 2; ++x) hatch += shot.pixel(x, y) == qRgb(0, 255, 0);
  }
  EXPECT_GT(hatch, 20);
  EXPECT_EQ(rendering.GetGraphicalOverlay()->GetListOfGraphicalElements()->at(2)->isSelected(), true);
  scene.removeItem(picture.get());
  rendering.RemoveGraphicalElements("all");
}

}  // namespace
