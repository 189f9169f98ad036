#ifndef VYX_WIDGETS_IMAGE_WIDGET_STATE_H
#define VYX_WIDGETS_IMAGE_WIDGET_STATE_H

// The image widget's state, shared by its implementation files.
#include <QPointer>
#include <boost/signals2/connection.hpp>

#include <atomic>
#include <functional>
#include <map>
#include <optional>
#include <utility>
#include <vector>

#include "InteractionMode.h"
#include "Orientation.h"
#include "RenderScheduler.h"
#include "vyx/widgets/vyxImageWidget.hpp"

namespace vyx_widgets {

// What the scale, rotate and cut dialog changes: orientation, scale and cut levels.
struct DisplayState {
  Orientation orientation;
  double scale = 1.0;
  QString scale_label;
  bool auto_scale = false;
  int cut_type = 0;  // vyx::ImageHandling::CutLevelType
  double cut_low = 0.0;
  double cut_high = 0.0;
};

}  // namespace vyx_widgets

struct VyxImageWidget::Private {
  explicit Private(VyxImageWidget* widget);
  ~Private();

  // Not owned; null logs nothing.
  vyx::VyxLogger* logger;

  std::unique_ptr<vyx::ImageHandling> image_handling;
  // The loggers made for the image handling: wrappers of the widget's logger that live as long as
  // the image handling (a running attach logs through the one it started with); the last one is
  // the current one.
  std::vector<std::shared_ptr<vyx::VyxLogger>> facade_loggers;
  std::shared_ptr<vyx_widgets::ReaderBridge> bridge;
  boost::signals2::connection image_connection;
  boost::signals2::connection cut_connection;
  boost::signals2::connection stream_event_connection;
  std::unique_ptr<vyx_widgets::RenderScheduler> render_scheduler;

  QGraphicsScene* scene;
  VyxGraphicsView* view;
  std::unique_ptr<VyxOverlayRendering> overlay;
  VyxImageGraphicsItem* picture_item;
  QImage* picture;
  std::map<int, std::unique_ptr<VyxRenderingPlugin>> renderers;
  int active_renderer;

  std::unique_ptr<vyx_widgets::Orientation> orientation;
  int applied_quarters = 0;  // the quarter turns applyOrientation gave the image handling last
  std::unique_ptr<vyx_widgets::ScaleFactorList> scale_factors;
  double current_scale;
  QString current_scale_label;

  // Guarded: a dialog deleted elsewhere (Python's shiboken2.delete) reads as null.
  QMap<QString, QPointer<VyxDialog>> dialogs;
  QString hdu_file;
  // The histogram dialog's range of values; none: the whole range of the image's values.
  std::optional<std::pair<double, double>> histogram_range;
  QString last_folder;

  // What a mode does with the view's gestures: a click (a press released where it was) and a
  // finished drag (released elsewhere); null does nothing. Drawing modes and no mode are the
  // widget's own: they add and select overlay elements.
  struct ModeHandlers {
    void (*click)(VyxImageWidget& widget, QPointF point) = nullptr;
    void (*drag)(VyxImageWidget& widget, QPointF start, QPointF end) = nullptr;
  };
  static ModeHandlers HandlersOf(vyx_widgets::InteractionMode mode);

  // A dialog or menu entry (a name of vyxDialogIds.hpp): its menu text, what choosing it does
  // (null: shows the dialog), the state the dialog is shown with (null: none), and how a Cancel of
  // the dialog goes back to what it was shown with (null: it does not): called when the widget
  // shows the dialog, it returns the step that restores the state of that moment.
  using DialogState = QList<QPair<QString, QVariant>>;
  using Undo = std::function<void()>;
  struct DialogEntry {
    const QString* name;
    const char* menu_text;
    void (*open)(VyxImageWidget& widget);
    void (*state)(const VyxImageWidget& widget, DialogState& state);
    Undo (*undo)(VyxImageWidget& widget) = nullptr;
  };
  // Null for a name without an entry.
  static const DialogEntry* DialogEntryOf(const QString& name);

  // The interactive mode (the view's draw mode) and what the user gave in it.
  vyx_widgets::InteractionMode interaction_mode = vyx_widgets::InteractionMode::None;
  // The marks placed on the image (image coordinates): they follow its turns and flips and go
  // with it when another image is loaded.
  std::optional<QRect> statistic_window;  // image pixels, lower left and upper right
  QVariantMap placed_slit;                // image coordinates
  std::optional<QLineF> measured_line;    // image coordinates, distance or reference line
  QPointF clicked_point;
  bool clicked = false;
  QList<QPointF> marked_points;  // image coordinates
  QStringList mark_crosses;      // the ids of the crosses drawn at the marked points, in their order
  int pick_size = 9;
  bool pick_cursor = false;  // cursor pick (the value) instead of object pick
  int pick_magnification = 4;
  int pick_samples = 1;  // picks averaged per result
  QList<QVariantMap> picks;
  QVariantMap pick_result;
  int tabular_size = 5;
  // What a Cancel of a dialog shown by the widget restores, by dialog name, until the dialog ends.
  QMap<QString, Undo> cancel_undo;

  // Remote commands: each command takes the next generation; the interactive one waiting for the
  // user keeps its own in pending_generation (0: none waits).
  std::uint64_t remote_generation = 0;
  std::uint64_t pending_generation = 0;
  std::string pending_word;
  // The dialog the pending command showed: only it answers the command ("" when it showed none;
  // then the view's Return and Esc do).
  QString pending_dialog;
  std::shared_ptr<std::atomic<int>> queued_commands = std::make_shared<std::atomic<int>>(0);

  std::function<void()> last_segment_callback;
  // The metadata time of the image in the picture.
  std::string shown_timestamp;
  bool timestamp_display;

  int magnification;
  QPointF last_cursor;

  QString current_stream;
  ConnectionStatus connection_status;
  bool awaiting_first_image;
  // Stream samples counted when the status last went to ATTACHED: RECEIVING needs a newer one.
  std::uint64_t samples_at_attached = 0;
  // Stream samples counted at the last render.
  std::uint64_t samples_rendered = 0;
  std::unique_ptr<vyx_widgets::StreamAttach> stream_attach;
  QString attaching_stream;
  std::uint64_t attach_generation = 0;
  bool attach_abandoned = false;
  bool logger_for_facade = false;  // set_logger came while an attach ran
  std::unique_ptr<vyx_widgets::SourceRequest> queued_source;
  // The remote command (attach, or a load that waits for an attach) whose reply comes with the
  // outcome; 0 when none waits.
  std::uint64_t source_generation = 0;
  QLabel* stream_note;
  QString current_file;
  int current_hdu;

  bool use_opengl;
  bool use_antialiasing;
  bool auto_scale;
  bool show_scrollbars;
  QString default_scale;
  QString scale_factor_list_text;
  QString default_colourmap;
  bool colour_maps_loaded;
  QString list_context_menu;
  QString default_bias_image;
  bool default_bias_tried;
  bool state_announced;
};

#endif
