// The image widget: construction and destruction, properties, logger and renderers.
#include "vyx/widgets/vyxImageWidget.hpp"

#include <QCoreApplication>
#include <QDir>
#include <QFileInfo>
#include <QGraphicsScene>
#include <QLabel>
#include <QOpenGLContext>
#include <QOpenGLWidget>
#include <QVBoxLayout>
#include <dlfcn.h>

#include <cstdlib>

#include "Orientation.h"
#include "ReaderBridge.h"
#include "ScaleFactors.h"
#include "StreamAttach.h"
#include "vyx/ImageHandling.h"
#include "vyx/VyxLogger.h"
#include "vyx/vyxOverlayRendering.hpp"
#include "vyx/vyxRenderingPluginHUXImages.hpp"
#include "vyx/widgets/vyxGraphicsView.hpp"

namespace {

// VYX_COLOURMAP_PATH, else the "colourmaps" folder beside this library.
QString colourMapFolder() {
  const char* configured = std::getenv("VYX_COLOURMAP_PATH");
  if (configured != nullptr && *configured != '\0') return QString::fromLocal8Bit(configured);
  Dl_info info;
  if (dladdr(reinterpret_cast<void*>(&colourMapFolder), &info) != 0 && info.dli_fname != nullptr) {
    return QFileInfo(QString::fromLocal8Bit(info.dli_fname)).absolutePath() + "/colourmaps";
  }
  return QStringLiteral("colourmaps");
}

}  // namespace

VyxImageWidget::VyxImageWidget(QWidget* parent)
    : VyxWidget(parent),
      logger(nullptr),
      image_handling(new vyx::ImageHandling),
      bridge(std::make_shared<vyx_widgets::ReaderBridge>()),
      rendered_announcement(0),
      scene(new QGraphicsScene(this)),
      view(new VyxGraphicsView(this)),
      overlay(new VyxOverlayRendering),
      picture_item(nullptr),
      picture(nullptr),
      active_renderer(VYX_RENDERING_PLUGIN_HUX_IMAGES),
      orientation(new vyx_widgets::Orientation),
      scale_factors(new vyx_widgets::ScaleFactorList),
      current_scale(1.0),
      current_scale_label("1"),
      timestamp_display(false),
      magnification(4),
      connection_status(CONNECTION_DETACHED),
      awaiting_first_image(false),
      current_hdu(0),
      use_opengl(false),
      use_antialiasing(false),
      auto_scale(false),
      show_scrollbars(true),
      default_scale("1"),
      scale_factor_list_text(vyx_widgets::ScaleFactorList::DEFAULT_LIST),
      default_colourmap("real"),
      colour_maps_loaded(false),
      default_bias_tried(false),
      state_announced(false) {
  stream_attach.reset(new vyx_widgets::StreamAttach(image_handling.get()));
  renderers[VYX_RENDERING_PLUGIN_HUX_IMAGES].reset(new VyxRenderingPluginHUXImages);
  view->setScene(scene);
  view->setBackgroundBrush(Qt::black);
  auto* layout = new QVBoxLayout(this);
  layout->setContentsMargins(0, 0, 0, 0);
  layout->addWidget(view);
  // Over the picture's upper left corner; shown only when there is something to say.
  stream_note = new QLabel(this);
  stream_note->setObjectName("streamNote");
  stream_note->setTextFormat(Qt::PlainText);
  stream_note->setWordWrap(true);
  stream_note->setStyleSheet("background-color: rgba(0, 0, 0, 170); color: #ffd040; padding: 3px;");
  stream_note->move(4, 4);
  stream_note->hide();
  connect(view, &VyxGraphicsView::SceneMouseMoved, this, &VyxImageWidget::CursorMoved);
  connect(view, &VyxGraphicsView::WheelSteps, this, &VyxImageWidget::WheelZoom);
  connect(view, &VyxGraphicsView::ViewChanged, this, &VyxImageWidget::emitViewChanged);
  connect(view, &VyxGraphicsView::GestureFinished, this, &VyxImageWidget::GestureFinished);
  connect(view, &VyxGraphicsView::SceneClicked, this, &VyxImageWidget::SceneClicked);
  connect(view, &VyxGraphicsView::HandleDragFinished, this, &VyxImageWidget::followDraggedElements);
  connect(view, &VyxGraphicsView::DeleteRequested, this, &VyxImageWidget::deleteSelectedElements);
  connect(view, &VyxGraphicsView::FinishRequested, this, &VyxImageWidget::confirmInteraction);
  connect(view, &VyxGraphicsView::CancelRequested, this, &VyxImageWidget::cancelInteraction);
  connect(this, &QWidget::customContextMenuRequested, this, &VyxImageWidget::ShowContextMenu);
  bridge->widget = this;
  connectFacade();
  loadColourMaps();
}

VyxImageWidget::~VyxImageWidget() {
  disconnect(view, nullptr, this, nullptr);
  // Every command is answered while whoever waits for the reply still exists.
  CloseAllDialogs();
  for (int queued = queued_commands->exchange(0); queued > 0; --queued) reply("ERROR: cancelled");
  answerSourceCommand(source_generation, "ERROR: cancelled");
  // A running attach ends before the image handling goes, which detaches what it attached.
  stream_attach->Wait();
  disconnectFacade();
  if (!current_stream.isEmpty()) image_handling->DetachDataStream(current_stream.toStdString());
  image_handling.reset();
  overlay->GetGraphicalOverlay()->RemoveElementsOfType(VYX_OVERLAY_ALL);
  overlay.reset();
  delete picture_item;
  picture_item = nullptr;
  renderers.clear();
}

void VyxImageWidget::logText(int severity, const QString& text) const {
  vyx::VyxLogger::writeToLogger(logger, severity, text.toStdString());
}

void VyxImageWidget::set_logger(vyx::VyxLogger* const in_logger) {
  logger = in_logger;
  if (attaching()) {
    logger_for_facade = true;  // handed over when the attach has ended
  } else {
    image_handling->set_logger(in_logger);
  }
  for (auto& entry : renderers) entry.second->set_logger(in_logger);
  loadDefaultBias();
}

void VyxImageWidget::showEvent(QShowEvent* event) {
  VyxWidget::showEvent(event);
  loadDefaultBias();
  if (state_announced) return;
  // The controls are connected by now; properties set before that reached none of them.
  state_announced = true;
  emit ScaleFactorListChanged(scale_factors->Labels());
  emit UpdateScaleFactor(current_scale_label);
  emit UpdateAutoScale(auto_scale);
}

void VyxImageWidget::resizeEvent(QResizeEvent* event) {
  VyxWidget::resizeEvent(event);
  fitStreamNote();
}

void VyxImageWidget::RegisterLastSegmentCallback(const std::function<void()>& callback) {
  last_segment_callback = callback;
}

void VyxImageWidget::ActivateTimestampDisplay() { timestamp_display = true; }

// ---- renderers ----

void VyxImageWidget::AddRenderingPlugins(VyxRenderingPlugin* plugin) {
  if (plugin == nullptr) return;
  const int id = plugin->GetRenderingPluginID();
  if (renderers.count(id) != 0) {
    logText(vyx::VyxLogger::VYX_ERROR, QString("VyxImageWidget: Rendering plugin %1 is already registered").arg(id));
    return;
  }
  plugin->set_logger(logger);
  renderers[id].reset(plugin);
}

void VyxImageWidget::SetActiveRenderingPlugin(int id) {
  if (renderers.count(id) == 0) {
    logText(vyx::VyxLogger::VYX_ERROR, QString("VyxImageWidget: Unknown rendering plugin %1").arg(id));
    return;
  }
  active_renderer = id;
  RenderNow();
}

QList<int> VyxImageWidget::GetRenderingPluginIds() const {
  QList<int> ids;
  for (const auto& entry : renderers) ids.append(entry.first);
  return ids;
}

// ---- properties ----

void VyxImageWidget::set_UseOpenGL(bool use) {
  use_opengl = use;
  if (!use) {
    if (qobject_cast<QOpenGLWidget*>(view->viewport()) != nullptr) view->setViewport(new QWidget);
    return;
  }
  QOpenGLContext probe;
  if (!probe.create()) {
    logText(vyx::VyxLogger::VYX_INFO, "VyxImageWidget: No OpenGL context; drawing without OpenGL");
    return;
  }
  view->setViewport(new QOpenGLWidget);
}

void VyxImageWidget::set_UseAntialiasing(bool use) {
  use_antialiasing = use;
  view->setRenderHint(QPainter::Antialiasing, use);
  view->setRenderHint(QPainter::SmoothPixmapTransform, use);
}

void VyxImageWidget::set_AutoScale(bool automatic) {
  setAutoScaleFlag(automatic);
  if (automatic) fitToView();
}

void VyxImageWidget::set_ShowScrollbars(bool show) {
  show_scrollbars = show;
  const Qt::ScrollBarPolicy policy = show ? Qt::ScrollBarAsNeeded : Qt::ScrollBarAlwaysOff;
  view->setHorizontalScrollBarPolicy(policy);
  view->setVerticalScrollBarPolicy(policy);
}

void VyxImageWidget::set_DefaultScale(QString scale) { default_scale = scale; }

void VyxImageWidget::set_ScaleFactorList(QString list) {
  QStringList rejected;
  scale_factors->Set(list, &rejected);
  for (const QString& entry : rejected) {
    logText(vyx::VyxLogger::VYX_WARN, "VyxImageWidget: Scale factor '" + entry + "' dropped");
  }
  scale_factor_list_text = scale_factors->Labels().join(',');
  emit ScaleFactorListChanged(scale_factors->Labels());
}

void VyxImageWidget::set_DefaultColourmap(QString name) {
  default_colourmap = name;
  loadColourMaps();
  RenderNow();
}

void VyxImageWidget::loadColourMaps() {
  const std::string name = default_colourmap.toStdString();
  bool loaded = false;
  if (!colour_maps_loaded) {
    loaded = image_handling->LoadColorMaps(colourMapFolder().toStdString(), name);
    colour_maps_loaded = true;
  } else {
    loaded = image_handling->LoadActualColorMap(name);
  }
  if (!loaded) logText(vyx::VyxLogger::VYX_WARN, "VyxImageWidget: Colour map '" + default_colourmap + "' not found");
}

void VyxImageWidget::set_ListContextMenu(QString list) { list_context_menu = list; }

void VyxImageWidget::set_DefautBiasImage(QString file) {
  default_bias_image = file;
  default_bias_tried = false;
}

void VyxImageWidget::loadDefaultBias() {
  if (default_bias_tried || default_bias_image.isEmpty()) return;
  default_bias_tried = true;
  if (default_bias_image == STANDARD_BIAS_IMAGE && !QFileInfo::exists(default_bias_image)) {
    logText(vyx::VyxLogger::VYX_INFO, "VyxImageWidget: Default bias image '" + default_bias_image + "' not found");
    return;
  }
  const int slot = image_handling->LoadFileAsBias(default_bias_image.toStdString());
  if (slot < 0) {
    logText(vyx::VyxLogger::VYX_WARN, "VyxImageWidget: Default bias image '" + default_bias_image + "' not loaded");
  } else {
    logText(vyx::VyxLogger::VYX_INFO,
            QString("VyxImageWidget: Default bias image '%1' loaded into slot %2").arg(default_bias_image).arg(slot));
  }
}
