#ifndef VYX_IMAGE_WIDGET_HPP
#define VYX_IMAGE_WIDGET_HPP

#include <QImage>
#include <QLineF>
#include <QList>
#include <QPair>
#include <QRect>
#include <QStringList>
#include <QVariantList>
#include <QPointF>
#include <QMap>
#include <QRectF>
#include <QRgb>
#include <QString>
#include <QTransform>
#include <QVariant>
#include <QVector>
#include <boost/signals2/signal.hpp>

#include <cstdint>
#include <functional>
#include <memory>
#include <string>
#include <vector>

#include "vyx/vyxGraphicalElementProperties.hpp"
#include "vyx/widgets/vyxWidget.hpp"

namespace vyx {
class ImageHandling;
class VyxLogger;
}  // namespace vyx

namespace vyx_widgets {
struct ReaderBridge;
class Orientation;
class ScaleFactorList;
class StreamAttach;
struct SourceRequest;
struct DisplayState;
enum class InteractionMode : int;
}  // namespace vyx_widgets

class QGraphicsScene;
class QLabel;
class VyxDialog;
class VyxGraphicsView;
class VyxImageGraphicsItem;
class VyxOverlayRendering;
class VyxRenderingPlugin;

// Shows one image source (a data stream or a FITS file) through its image handling, a renderer and
// the overlay. Everything runs on the GUI thread; the image handling's notifications arrive on the
// stream's reader thread and only schedule a render, at most one at a time unless no-wait is set.
// An attach to a stream runs on a thread of its own (the broker may not answer for many seconds):
// its outcome is shown and replied when it is known, and a load or another attach asked for
// meanwhile follows it. A note over the picture says what is going on with the stream.
class VyxImageWidget : public VyxWidget {
  Q_OBJECT
  Q_PROPERTY(bool UseOpenGL READ get_UseOpenGL WRITE set_UseOpenGL)
  Q_PROPERTY(bool UseAntialiasing READ get_UseAntialiasing WRITE set_UseAntialiasing)
  Q_PROPERTY(bool AutoScale READ get_AutoScale WRITE set_AutoScale)
  Q_PROPERTY(bool ShowScrollbars READ get_ShowScrollbars WRITE set_ShowScrollbars)
  Q_PROPERTY(QString DefaultScale READ get_DefaultScale WRITE set_DefaultScale)
  Q_PROPERTY(QString ScaleFactorList READ get_ScaleFactorList WRITE set_ScaleFactorList)
  Q_PROPERTY(QString DefaultColourmap READ get_DefaultColourmap WRITE set_DefaultColourmap)
  Q_PROPERTY(QString ListContextMenu READ get_ListContextMenu WRITE set_ListContextMenu)
  Q_PROPERTY(QString DefautBiasImage READ get_DefautBiasImage WRITE set_DefautBiasImage)

 public:
  explicit VyxImageWidget(QWidget* parent = nullptr);
  ~VyxImageWidget() override;

  // Not owned; null logs nothing. Also given to the image handling and the renderers.
  void set_logger(vyx::VyxLogger* const in_logger);
  vyx::VyxLogger* get_logger() const;

  // Adopts the renderer; a null one is ignored, a duplicate id refused (the caller keeps it).
  void AddRenderingPlugins(VyxRenderingPlugin* plugin);
  // An unknown id is logged and the current renderer stays; a known one renders at once.
  void SetActiveRenderingPlugin(int id);
  QList<int> GetRenderingPluginIds() const;

  // Called after the render of an image that ends a segmented transfer.
  void RegisterLastSegmentCallback(const std::function<void()>& callback);
  // Shows the image's timestamp as a text over the picture from the next render on.
  void ActivateTimestampDisplay();

  // Takes the dialogs over (they stay windows of their own and are deleted with the widget) and
  // wires each one's ParameterChanged to DialogParameterChanged and SetChangedDialogParameter to
  // its SetChangedParameter. A null entry is skipped.
  void InitializeDialogMap(const QMap<QString, VyxDialog*> dialogs);
  // Hides every dialog; a pending interactive remote command is answered "ERROR: cancelled".
  void CloseAllDialogs();

  // Runs one remote command (command word and its arguments). Exactly one reply goes out through
  // remote_response_signal, on the GUI thread: before the call returns when called on the GUI
  // thread, later when called from another thread or when the command waits for the user.
  void ProcessRemoteCommand(const std::string& command, const std::vector<std::string>& arguments);
  // Sent once with the reply to every remote command.
  boost::signals2::signal<void(const std::string&)> remote_response_signal;

  // Lays the picture file over the whole image as an overlay element and redraws.
  void SetOverlayImageFile(QString file);
  // The properties that new overlay elements get.
  VyxGraphicalElementProperties get_overlay_properties() const;

  bool get_UseOpenGL() const;
  void set_UseOpenGL(bool use);
  bool get_UseAntialiasing() const;
  void set_UseAntialiasing(bool use);
  bool get_AutoScale() const;
  void set_AutoScale(bool automatic);
  bool get_ShowScrollbars() const;
  void set_ShowScrollbars(bool show);
  QString get_DefaultScale() const;
  void set_DefaultScale(QString scale);
  QString get_ScaleFactorList() const;
  void set_ScaleFactorList(QString list);
  QString get_DefaultColourmap() const;
  void set_DefaultColourmap(QString name);
  QString get_ListContextMenu() const;
  void set_ListContextMenu(QString list);
  QString get_DefautBiasImage() const;
  void set_DefautBiasImage(QString file);
  // The viewers' default bias image, their forms' "DefautBiasImage": nobody asked for it, so its
  // absence is logged once as information. Any other file that is not loaded is an error.
  static constexpr const char* STANDARD_BIAS_IMAGE = "/data/fitsimages/default_bias_image.fits";

 public slots:
  // Returns at once; the outcome follows as CurrentConnectStatus (ATTACHED, or DETACHED with the
  // reason in the note over the picture).
  void AttachDataStream(QString data_stream);
  void DetachDataStream(QString data_stream);
  void DetachStream();
  // "path" or "path[n]" (HDU n); a failure is logged and the old picture stays.
  void AttachDataFile(QString file);
  void RotateImage(int angle);
  void FlipImage(bool horizontal, bool vertical);
  void UpdatePosition(double x, double y);
  // "2", "4" or "8".
  void SetMagnificationFactor(QString factor);
  void DecrementLayer(const int step);
  void IncrementLayer(const int step);
  void IncrementScale();
  void DecrementScale();
  void SetToDefaultScale();
  // A list text, a positive rational ("1/10", "[1/10]") or "fit".
  void SelectNewScale(QString scale);
  void SetImageScale(const QString scale);
  void SetAutoScaleState(bool automatic);
  void SetCutValues(double low, double high);
  void SetAutoCuts();
  void SetMinMaxCuts();
  void SetNoWaitNewData(const bool no_wait);
  // A dialog's request: acts on it and answers SetChangedDialogParameter where there is news.
  void DialogParameterChanged(QString dialog_name, QString key, QVariant value);
  // Drops the pending interactive remote command without a reply and ends its mode.
  void CancelRemoteCommand();

 signals:
  // The status of the widget's stream and its name: empty when none is attached (also after an
  // attach that failed); it changes only when another stream is attached or the stream detached.
  void CurrentConnectStatus(QString data_stream, ConnectionStatus status);
  void UpdateFlipStatus(bool horizontal, bool vertical);
  void Swap();
  void UpdatedImage(const QImage* const image, const QTransform& transform, const bool flipped, const double angle);
  void ImageWidgetViewChanged(QRectF visible, int width, int height);
  void MagnifiedImage(QImage image);
  void CurrentLayer(const int layer, const int layers);
  void ScaleFactorListChanged(QList<QString> scales);
  void UpdateScaleFactor(QString scale);
  void UpdateAutoScale(bool automatic);
  void CursorInfo(double x, double y, double value, QString ra, QString dec);
  void CurrentCutValues(double low, double high);
  void SetCurrentColourmap(QVector<QRgb> colours);
  // The colours pixels of evenly spaced values get, from the low to the high cut level (both
  // included), through the colour map and the scaling: what the colour bar shows along its axis.
  void UpdateColourbarColours(QVector<QRgb> colours);
  void UpdateColourbarAxis(double min, double max, int ticks);
  void SetChangedDialogParameter(QString key, QVariant value);

 protected:
  void showEvent(QShowEvent* event) override;
  void resizeEvent(QResizeEvent* event) override;
  void contextMenuEvent(QContextMenuEvent* event) override;

 private slots:
  // Queued from the notification handler: renders when a new image was announced since the last.
  void RenderPending();
  // Queued from the subscriber's threads: an event (vyx::StreamEvent) of the stream numbered serial.
  void StreamEventArrived(int event, quint64 serial);
  // The mouse over the scene: emits CursorInfo and MagnifiedImage.
  void CursorMoved(QPointF scene_point);
  // Wheel steps move through the scale list, anchored under the mouse.
  void WheelZoom(int steps, QPointF scene_point);
  // The context menu of ListContextMenu at a point of this widget.
  void ShowContextMenu(const QPoint& position);
  // The view's gestures, clicks and keys.
  void GestureFinished(QString mode_name, QPointF start, QPointF end);
  void SceneClicked(QPointF point);

 private:
  friend class ImageWidgetTestAccess;

  void connectFacade();
  void disconnectFacade();
  // Renders the facade's current image on the GUI thread (see RenderPending). values_changed false:
  // only the orientation changed; unless a stream sample came meanwhile, the open dialogs' values
  // stay as they are.
  void RenderNow(bool values_changed = true);
  void replacePicture(VyxImageGraphicsItem* item);
  void emitViewChanged();
  void applyScale(double value, const QString& label);
  void fitToView();
  void setAutoScaleFlag(bool automatic);
  // Gives the orientation to the image handling and shows it; Swap when the image's axes turned
  // across the screen's.
  void applyOrientation();
  // Orientation, scale and cut levels, and going back to them.
  vyx_widgets::DisplayState displayState() const;
  void restoreDisplay(const vyx_widgets::DisplayState& state);
  void stepLayer(int delta);
  void loadColourMaps();
  void loadDefaultBias();
  // Loads "path" or "path[n]"; the empty text, or the reply "ERROR: ..." that tells why not.
  std::string loadFile(const QString& file);
  // The status of the widget's stream, with its name (empty when none is attached).
  void setConnectionStatus(ConnectionStatus status);
  // The stream shown (empty for none); the data-stream dialog is told when it changes.
  void setCurrentStream(const QString& data_stream);
  // Sources while an attach runs (generation: the remote command waiting for the outcome, 0 for
  // none). An attach or a load asked for meanwhile waits until the running attach has ended.
  void requestAttach(const QString& data_stream, std::uint64_t generation);
  void startAttach(const QString& data_stream, std::uint64_t generation);
  void attachEnded(bool attached, const std::string& failure);
  // The running attach is dropped and cancelled: a stream it attached all the same is detached
  // when it ends.
  void abandonAttach();
  void queueSource(const vyx_widgets::SourceRequest& request);
  void runQueuedSource();
  bool attaching() const;
  // Replies to the remote command numbered generation when it waits for a source change.
  void answerSourceCommand(std::uint64_t generation, const std::string& text);
  // The note over the picture; empty hides it.
  void showStreamNote(const QString& text);
  // Its lines wrapped to the widget's width.
  void fitStreamNote();

  // Dialogs (ImageWidgetDialogs.cpp).
  void showDialog(const QString& name);
  QList<QPair<QString, QVariant>> dialogState(const QString& name) const;
  bool handleDisplayParameter(const QString& key, const QVariant& value);
  bool handleOverlayParameter(const QString& dialog_name, const QString& key, const QVariant& value);
  bool handleVisibilityParameter(const QString& key, const QVariant& value);
  // The graphics control's state: every element's id, those shown, and whether each kind is shown.
  void visibilityState(QList<QPair<QString, QVariant>>& state) const;
  bool handleBiasParameter(const QString& key, const QVariant& value);
  bool handleAnalysisParameter(const QString& dialog_name, const QString& key, const QVariant& value);
  // The dialog ended with result (accepted, rejected, or quit): answers the pending remote command
  // it showed; with no command pending, it ends the dialog's own interactive mode unless it quit.
  void dialogEnded(const QString& name, int result);
  // The values of the open dialogs that show the image's state, read with each render's snapshot.
  QList<QPair<QString, QVariant>> openDialogsValues() const;
  QStringList biasSlotNames() const;
  // The FITS table dialog's state: the binary table of the loaded HDU, or a cleared view.
  QPair<QString, QVariant> tableState() const;
  // After a file load: shows the FITS table dialog with the table of a table HDU.
  void showLoadedTable();
  void answerHduList(const QString& file);
  void loadAllExtensions(const QString& file);
  void runMenuEntry(const QString& name);
  bool saveImage(const QString& file);
  // The histogram dialog's histogram over its own range.
  QVariantMap histogramValues() const;

  // Drawing and interactive modes (ImageWidgetInteraction.cpp).
  void setDrawMode(vyx_widgets::InteractionMode mode);
  // A dialog's or menu entry's request for a mode: refused while a pending remote command waits in
  // its mode and the request does not come from the command's dialog.
  void requestDrawMode(const QString& requester, vyx_widgets::InteractionMode mode);
  // Shows the dialog of the analysis mode unless it is open.
  void showModeDialog();
  void deleteSelectedElements();
  void redrawOverlay();
  QPointF sceneToImage(const QPointF& scene_point) const;
  QPointF imageToScene(const QPointF& image_point) const;
  // The image pixel (whole coordinates) shown in the scene pixel whose top-left corner is cell.
  QPointF cellPixel(const QPointF& cell) const;
  // The image pixel drawn at a scene point. A point on the border of two scene pixels (a reduced
  // view's screen pixel centre) shows the one left of or above it.
  QPointF pixelAt(const QPointF& scene_point) const;
  // The pixels under a drawn rectangle (image coordinates, lower left and upper right).
  QRect imageWindow(const QPointF& start, const QPointF& end) const;
  // Analysis results of the shown image for the dialogs (payloads of dialogs/DialogPayloads.h).
  // The statistics rectangle (pixels, corners included), drawn at scene_box or at its pixels.
  void placeStatistic(const QRect& window, const QRectF& scene_box = QRectF());
  // The slit {x, y, width, height, angle} in image coordinates.
  void placeSlit(const QVariantMap& slit);
  void placeLine(vyx_widgets::InteractionMode mode, const QPointF& start, const QPointF& end);
  // The elements of the marks alone, in place of the kind's earlier one; the overlay is redrawn by
  // the caller.
  void drawStatisticBox(const QRect& window, const QRectF& scene_box);
  void drawSlitBox(const QVariantMap& slit);
  void drawLineElement(const QPointF& start, const QPointF& end);
  // -1 while the picture is mirrored (an odd number of flips), so that an angle on the image turns
  // the other way on the screen; else 1.
  double screenTurnSense() const;
  // The distance or the reference line's profile along the line (image coordinates).
  void measureLine(vyx_widgets::InteractionMode mode, const QLineF& line);
  // After a drag handle was moved: the results of the statistics rectangle or the measured line as
  // they lie now.
  void followDraggedElements();
  // The marks placed on the image drawn where they lie on it now (after a turn or a flip).
  void placeMarks();
  // The marks of the image and their results go (another image was loaded).
  void clearMarks();
  void removeSlit();
  // The cross of a marked point (image coordinates), drawn where the point lies now; its id.
  QString drawMarkCross(const QPointF& image_point);
  // Removes the overlay element of the id; false when there is none (deleted meanwhile).
  bool removeElement(const QString& id);
  void pickAt(const QPointF& point);
  QVariantMap statisticValues() const;
  QVariantMap distanceValues() const;
  // The tabular region around the pixel under the scene point (dialogs/DialogPayloads.h): cells off
  // the image hold NaN and stay out of its statistics.
  QVariantMap tabularRegion(const QPointF& point) const;

  // Remote commands (ImageWidgetRemote.cpp).
  void runRemoteCommand(const std::string& command, const std::vector<std::string>& arguments);
  // The reply of a command that replies at once; empty for one that waits for the user.
  std::string immediateReply(const std::string& command, const std::vector<std::string>& arguments);
  void reply(const std::string& text);
  // Ends the pending interactive command with the reply, unless generation is no longer pending.
  void completePendingCommand(std::uint64_t generation, const std::string& text);
  void cancelPendingCommand(const std::string& text);
  // The result of the current interactive mode as the reply "OK: ..." or "ERROR: ...".
  std::string interactionResult();
  // Confirming or cancelling the interactive mode: answers the pending command, or leaves the mode.
  void confirmInteraction();
  void cancelInteraction();
  void logText(int severity, const QString& text) const;
  // The crop around the point, factor times enlarged, side x side pixels.
  QImage magnifiedAround(QPointF scene_point, int factor, int side) const;

  // The widget's state (ImageWidgetState.h).
  struct Private;
  std::unique_ptr<Private> d;
};

#endif
