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

#include "ImageWidgetState.h"
#include "Orientation.h"
#include "ReaderBridge.h"
#include "ScaleFactors.h"
#include "StreamAttach.h"
#include "vyx/ImageHandling.h"
#include "vyx/VyxLogger.h"
#include "vyx/dialogs/vyxDialogIds.hpp"
#include "vyx/vyxOverlayRendering.hpp"
#include "vyx/vyxRenderingPluginHUXImages.hpp"
#include "vyx/widgets/vyxGraphicsView.hpp"

namespace {

// VYX_COLOURMAP_PATH, else the "colourmaps" folder beside this library.
QString colourMapFolder() {
  // An unset and an empty variable are treated alike. The path is read in the local 8-bit encoding
  // and returned as it stands, without checking that the folder exists.
  const char* configured = std::getenv("VYX_COLOURMAP_PATH");
  if (configured != nullptr && *configured != '\0') return QString::fromLocal8Bit(configured);
  Dl_info info;
  // dladdr finds the loaded module that contains this function's own address, so the folder is
  // located from the library's file and not from the working directory. It returns 0 on failure,
  // and the relative name below, which does depend on the working directory, is then used.
  if (dladdr(reinterpret_cast<void*>(&colourMapFolder), &info) != 0 && info.dli_fname != nullptr) {
    return QFileInfo(QString::fromLocal8Bit(info.dli_fname)).absolutePath() + "/colourmaps";
  }
  return QStringLiteral("colourmaps");
}

}  // namespace

// Members are initialised in the order the class declares them, not in the order written here.
// render_scheduler is built from bridge, so bridge has to stay declared before it. The scene and
// the view are children of the widget and are deleted by Qt, not by this struct.
VyxImageWidget::Private::Private(VyxImageWidget* widget)
    : logger(nullptr),
      image_handling(std::make_unique<vyx::ImageHandling>()),
      bridge(std::make_shared<vyx_widgets::ReaderBridge>()),
      render_scheduler(std::make_unique<vyx_widgets::RenderScheduler>(bridge)),
      scene(new QGraphicsScene(widget)),
      view(new VyxGraphicsView(widget)),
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
      state_announced(false) {}

VyxImageWidget::Private::~Private() = default;

// Builds the parts in dependency order: the attach helper and the built-in renderer first, then
// the view and its layout, then the connections, and last the facade and the colour maps, which
// need everything before them in place.
VyxImageWidget::VyxImageWidget(QWidget* parent) : VyxWidget(parent), d(new Private(this)) {
  // The helper is handed the image handling by reference, so the image handling must outlive any
  // running attach. The destructor keeps to this by waiting for the attach before it resets
  // image_handling.
  d->stream_attach.reset(new vyx_widgets::StreamAttach(*d->image_handling));
  // This is the id active_renderer starts with, so the active id has an entry in the map from the
  // beginning. SetActiveRenderingPlugin keeps that true by refusing ids that are not registered.
  d->renderers[VYX_RENDERING_PLUGIN_HUX_IMAGES].reset(new VyxRenderingPluginHUXImages);
  d->view->setScene(d->scene);
  d->view->setBackgroundBrush(Qt::black);
  auto* layout = new QVBoxLayout(this);
  layout->setContentsMargins(0, 0, 0, 0);
  layout->addWidget(d->view);
  // Over the picture's upper left corner; shown only when there is something to say.
  d->stream_note = new QLabel(this);
  // The label is a child of the widget but not part of the layout, so it floats over the view and
  // has to be placed and sized by hand. Plain text format keeps characters such as < in a message
  // from being read as markup.
  d->stream_note->setObjectName("streamNote");
  d->stream_note->setTextFormat(Qt::PlainText);
  d->stream_note->setWordWrap(true);
  d->stream_note->setStyleSheet("background-color: rgba(0, 0, 0, 170); color: #ffd040; padding: 3px;");
  d->stream_note->move(4, 4);
  d->stream_note->hide();
  connect(d->view, &VyxGraphicsView::SceneMouseMoved, this, &VyxImageWidget::CursorMoved);
  connect(d->view, &VyxGraphicsView::WheelSteps, this, &VyxImageWidget::WheelZoom);
  connect(d->view, &VyxGraphicsView::ViewChanged, this, &VyxImageWidget::emitViewChanged);
  connect(d->view, &VyxGraphicsView::GestureFinished, this, &VyxImageWidget::GestureFinished);
  connect(d->view, &VyxGraphicsView::SceneClicked, this, &VyxImageWidget::SceneClicked);
  connect(d->view, &VyxGraphicsView::HandleDragFinished, this, &VyxImageWidget::followDraggedElements);
  connect(d->view, &VyxGraphicsView::DeleteRequested, this, &VyxImageWidget::deleteSelectedElements);
  connect(d->view, &VyxGraphicsView::FinishRequested, this, &VyxImageWidget::confirmInteraction);
  connect(d->view, &VyxGraphicsView::CancelRequested, this, &VyxImageWidget::cancelInteraction);
  connect(this, &QWidget::customContextMenuRequested, this, &VyxImageWidget::ShowContextMenu);
  d->bridge->widget = this;
  connectFacade();
  loadColourMaps();
}

// Tears down in a fixed order: signals from the view, waiting commands, the attach thread, the
// facade, the stream, and then the objects drawn in the scene. Moving a step up can leave a later
// one working with something already gone.
VyxImageWidget::~VyxImageWidget() {
  // Cut off first, because the steps below change the scene and the view, and their signals would
  // otherwise call slots of a half dismantled widget.
  disconnect(d->view, nullptr, this, nullptr);
  // Every command is answered while whoever waits for the reply still exists.
  CloseAllDialogs();
  // exchange(0) takes the whole count in one step, so each queued command is answered once: a
  // count of 3 gives three replies, and whoever reads the counter afterwards finds 0.
  for (int queued = d->queued_commands->exchange(0); queued > 0; --queued) reply("ERROR: cancelled");
  answerSourceCommand(d->source_generation, "ERROR: cancelled");
  // A running attach is cancelled and waited for: no thread uses the image handling, the
  // middleware or the logger once the widget has gone.
  d->stream_attach->Cancel();
  d->stream_attach->Wait();
  disconnectFacade();
  // Detaching needs the image handling, so it comes before the reset below; an empty name means
  // that no stream is attached.
  if (!d->current_stream.isEmpty()) d->image_handling->DetachDataStream(d->current_stream.toStdString());
  d->image_handling.reset();
  // The scene is a child of the widget and is deleted only after this body has run. The overlay
  // elements and the picture are therefore removed while their scene still exists.
  d->overlay->GetGraphicalOverlay()->RemoveElementsOfType(VYX_OVERLAY_ALL);
  d->overlay.reset();
  delete d->picture_item;
  d->picture_item = nullptr;
  d->renderers.clear();
}

void VyxImageWidget::logText(int severity, const QString& text) const {
  vyx::VyxLogger::writeToLogger(d->logger, severity, text.toStdString());
}

vyx::VyxLogger* VyxImageWidget::get_logger() const { return d->logger; }

// Stores the caller's logger as a plain pointer, so the caller keeps ownership and must keep it
// alive while it is set here. The image handling gets a separate logger object built on the same
// log4cplus logger and module name; passing null clears both.
void VyxImageWidget::set_logger(vyx::VyxLogger* const in_logger) {
  d->logger = in_logger;
  std::shared_ptr<vyx::VyxLogger> facade_logger;
  if (in_logger != nullptr) {
    facade_logger = std::make_shared<vyx::VyxLogger>(in_logger->get_log4cplus_logger());
    facade_logger->configure(in_logger->get_mod_name());
  }
  // The image handling receives only a raw pointer. Earlier entries stay in the list too, so that
  // a pointer handed over before remains valid after the logger has been changed.
  d->facade_loggers.push_back(facade_logger);
  // While an attach runs, its thread is using the image handling, so the logger is not exchanged
  // under it.
  if (attaching()) {
    d->logger_for_facade = true;  // handed over when the attach has ended
  } else {
    d->image_handling->set_logger(facade_logger.get());
  }
  for (auto& entry : d->renderers) entry.second->set_logger(in_logger);
  // With a logger in place the outcome of loading can be reported. showEvent makes the same call,
  // and whichever comes first does the work.
  loadDefaultBias();
}

// Runs on every show, but both jobs are done once: loadDefaultBias has its own guard, and
// state_announced limits the signals to the first show.
void VyxImageWidget::showEvent(QShowEvent* event) {
  VyxWidget::showEvent(event);
  loadDefaultBias();
  if (d->state_announced) return;
  // The controls are connected by now; properties set before that reached none of them.
  d->state_announced = true;
  emit ScaleFactorListChanged(d->scale_factors->Labels());
  emit UpdateScaleFactor(d->current_scale_label);
  emit UpdateAutoScale(d->auto_scale);
}

void VyxImageWidget::resizeEvent(QResizeEvent* event) {
  VyxWidget::resizeEvent(event);
  // The note is outside the layout, so nothing else adapts it to the new size.
  fitStreamNote();
}

void VyxImageWidget::RegisterLastSegmentCallback(const std::function<void()>& callback) {
  d->last_segment_callback = callback;
}

void VyxImageWidget::ActivateTimestampDisplay() { d->timestamp_display = true; }

// ---- renderers ----

void VyxImageWidget::AddRenderingPlugins(VyxRenderingPlugin* plugin) {
  if (plugin == nullptr) return;
  const int id = plugin->GetRenderingPluginID();
  // A second plugin with the same id is refused, since storing it would delete the registered
  // renderer, possibly the active one. A refused plugin still belongs to the caller; an accepted
  // one belongs to the widget from the reset below.
  if (d->renderers.count(id) != 0) {
    logText(vyx::VyxLogger::VYX_ERROR, QString("VyxImageWidget: Rendering plugin %1 is already registered").arg(id));
    return;
  }
  // set_logger reaches only the renderers registered at that time, so a later one gets the current
  // logger here.
  plugin->set_logger(d->logger);
  d->renderers[id].reset(plugin);
}

void VyxImageWidget::SetActiveRenderingPlugin(int id) {
  // An unknown id leaves the active renderer and the picture as they were.
  if (d->renderers.count(id) == 0) {
    logText(vyx::VyxLogger::VYX_ERROR, QString("VyxImageWidget: Unknown rendering plugin %1").arg(id));
    return;
  }
  d->active_renderer = id;
  RenderNow();
}

QList<int> VyxImageWidget::GetRenderingPluginIds() const {
  QList<int> ids;
  for (const auto& entry : d->renderers) ids.append(entry.first);
  return ids;
}

// ---- properties ----

bool VyxImageWidget::get_UseOpenGL() const { return d->use_opengl; }
bool VyxImageWidget::get_UseAntialiasing() const { return d->use_antialiasing; }
bool VyxImageWidget::get_AutoScale() const { return d->auto_scale; }
bool VyxImageWidget::get_ShowScrollbars() const { return d->show_scrollbars; }
QString VyxImageWidget::get_DefaultScale() const { return d->default_scale; }
QString VyxImageWidget::get_ScaleFactorList() const { return d->scale_factor_list_text; }
QString VyxImageWidget::get_DefaultColourmap() const { return d->default_colourmap; }
QString VyxImageWidget::get_ListContextMenu() const { return d->list_context_menu; }
QString VyxImageWidget::get_DefautBiasImage() const { return d->default_bias_image; }

// The property records what was asked for, even when no context can be created, so get_UseOpenGL
// does not tell which viewport is in use. setViewport takes ownership of the new widget and
// deletes the previous one.
void VyxImageWidget::set_UseOpenGL(bool use) {
  d->use_opengl = use;
  if (!use) {
    // A viewport that is already a plain widget is kept; only an OpenGL one is replaced.
    if (qobject_cast<QOpenGLWidget*>(d->view->viewport()) != nullptr) d->view->setViewport(new QWidget);
    return;
  }
  // A throwaway context shows whether OpenGL works here before the view depends on it. If creation
  // fails, the present viewport stays.
  QOpenGLContext probe;
  if (!probe.create()) {
    logText(vyx::VyxLogger::VYX_INFO, "VyxImageWidget: No OpenGL context; drawing without OpenGL");
    return;
  }
  d->view->setViewport(new QOpenGLWidget);
}

void VyxImageWidget::set_UseAntialiasing(bool use) {
  d->use_antialiasing = use;
  d->view->setRenderHint(QPainter::Antialiasing, use);
  // Antialiasing affects lines and shapes only; this hint is the one that smooths the scaled
  // picture.
  d->view->setRenderHint(QPainter::SmoothPixmapTransform, use);
}

void VyxImageWidget::set_AutoScale(bool automatic) {
  // The flag is set before fitting, and switching it off leaves the current scale alone.
  setAutoScaleFlag(automatic);
  if (automatic) fitToView();
}

void VyxImageWidget::set_ShowScrollbars(bool show) {
  d->show_scrollbars = show;
  const Qt::ScrollBarPolicy policy = show ? Qt::ScrollBarAsNeeded : Qt::ScrollBarAlwaysOff;
  d->view->setHorizontalScrollBarPolicy(policy);
  d->view->setVerticalScrollBarPolicy(policy);
}

void VyxImageWidget::set_DefaultScale(QString scale) { d->default_scale = scale; }

void VyxImageWidget::set_ScaleFactorList(QString list) {
  QStringList rejected;
  d->scale_factors->Set(list, &rejected);
  for (const QString& entry : rejected) {
    logText(vyx::VyxLogger::VYX_WARN, "VyxImageWidget: Scale factor '" + entry + "' dropped");
  }
  // The text is rebuilt from the accepted entries, so get_ScaleFactorList returns the list in
  // effect and not the string passed in. The controls and any open dialog are sent the same
  // labels.
  d->scale_factor_list_text = d->scale_factors->Labels().join(',');
  emit ScaleFactorListChanged(d->scale_factors->Labels());
  emit SetChangedDialogParameter(VYX_DIALOG_PARAM_SCALE_LIST, QStringList(d->scale_factors->Labels()));
}

void VyxImageWidget::set_DefaultColourmap(QString name) {
  d->default_colourmap = name;
  loadColourMaps();
  RenderNow();
}

// The first call reads the folder and selects the default map; later calls only select another map
// by name among those already loaded. If the name is not found, a warning is logged.
void VyxImageWidget::loadColourMaps() {
  const std::string name = d->default_colourmap.toStdString();
  bool loaded = false;
  if (!d->colour_maps_loaded) {
    loaded = d->image_handling->LoadColorMaps(colourMapFolder().toStdString(), name);
    d->colour_maps_loaded = true;
  } else {
    loaded = d->image_handling->LoadActualColorMap(name);
  }
  if (!loaded) logText(vyx::VyxLogger::VYX_WARN, "VyxImageWidget: Colour map '" + d->default_colourmap + "' not found");
}

void VyxImageWidget::set_ListContextMenu(QString list) { d->list_context_menu = list; }

void VyxImageWidget::set_DefautBiasImage(QString file) {
  d->default_bias_image = file;
  // Setting a file loads nothing by itself. It re-arms loadDefaultBias, which runs at the next
  // show or the next set_logger.
  d->default_bias_tried = false;
}

void VyxImageWidget::loadDefaultBias() {
  if (d->default_bias_tried || d->default_bias_image.isEmpty()) return;
  // Marked before loading, so a file that fails is tried and reported once and not at every show.
  d->default_bias_tried = true;
  // The standard file may simply not be installed, which is worth an information only. Any other
  // name was chosen by someone, so it goes on to the load and a failure there is a warning.
  if (d->default_bias_image == STANDARD_BIAS_IMAGE && !QFileInfo::exists(d->default_bias_image)) {
    logText(vyx::VyxLogger::VYX_INFO, "VyxImageWidget: Default bias image '" + d->default_bias_image + "' not found");
    return;
  }
  // A negative slot means that loading failed; zero is a valid slot.
  const int slot = d->image_handling->LoadFileAsBias(d->default_bias_image.toStdString());
  if (slot < 0) {
    logText(vyx::VyxLogger::VYX_WARN, "VyxImageWidget: Default bias image '" + d->default_bias_image + "' not loaded");
  } else {
    logText(
        vyx::VyxLogger::VYX_INFO,
        QString("VyxImageWidget: Default bias image '%1' loaded into slot %2").arg(d->default_bias_image).arg(slot));
  }
}
