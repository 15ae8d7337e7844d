#pragma once
// The template tool's picture: the capture scaled to fit, keeping its shape,
// a rectangle dragged on it reported in the frame's own pixels, and the boxes
// of a check drawn over it.
#include <QImage>
#include <QString>
#include <QWidget>
#include <functional>
#include <opencv2/core.hpp>
#include <optional>
#include <vector>

namespace tarnell::panel {

// A placement drawn on the picture, in frame pixels.
struct FrameBox {
  cv::Rect area;
  QString label;
  bool accepted = false;  // at or above the threshold: green, else red
};

class FrameView final : public QWidget {
  Q_OBJECT

 public:
  explicit FrameView(QWidget* parent = nullptr);

  // An 8-bit BGR frame; the view keeps its own copy. Clears the boxes.
  void set_frame(const cv::Mat& frame);
  const cv::Mat& frame() const { return frame_; }
  void set_boxes(std::vector<FrameBox> boxes);
  // Called with the dragged rectangle, clipped to the frame; never empty.
  void on_rectangle(std::function<void(const cv::Rect&)> chosen);
  // Called when a drag begins, before the rectangle is known.
  void on_drag_start(std::function<void()> started);

  // The frame pixel under a point of the widget, clipped to the frame's
  // edges (a corner may lie on the far edge). Absent without a frame.
  std::optional<cv::Point> FramePointAt(const QPoint& point) const;
  // Where an area of the frame is drawn in the widget.
  QRectF WidgetRectOf(const cv::Rect& area) const;

  QSize sizeHint() const override;

 protected:
  void paintEvent(QPaintEvent* event) override;
  void mousePressEvent(QMouseEvent* event) override;
  void mouseMoveEvent(QMouseEvent* event) override;
  void mouseReleaseEvent(QMouseEvent* event) override;

 private:
  // Where the frame is drawn and how much it is shrunk or grown.
  struct Placement {
    QPointF offset;
    double scale = 1;
  };
  Placement placement() const;
  std::optional<cv::Rect> DraggedRect() const;

  cv::Mat frame_;
  QImage image_;  // frame_ as Qt draws it
  std::vector<FrameBox> boxes_;
  std::optional<QPoint> drag_start_;
  QPoint drag_end_;
  std::function<void(const cv::Rect&)> chosen_;
  std::function<void()> started_;
};

}  // namespace tarnell::panel
