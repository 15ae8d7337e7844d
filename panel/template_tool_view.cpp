/*
 * Shows a frame scaled to fit the widget, centred on a dark ground, and turns mouse drags into
 * rectangles in frame pixels. Painting and mouse handling go through the same placement, worked
 * out afresh from the current widget size, so what is drawn and what is picked agree after a
 * resize. A drag lives in drag_start_ from press to release; drag_end_ means something only while
 * drag_start_ is set. The two callbacks are optional and run inside the mouse events, so they
 * belong to the UI thread.
 */
#include "panel/template_tool_view.h"

#include <QMouseEvent>
#include <QPainter>
#include <algorithm>
#include <cmath>

namespace tarnell::panel {

FrameView::FrameView(QWidget* parent) : QWidget(parent) {
  setObjectName("frame_view");
  setMinimumSize(225, 400);
  setCursor(Qt::CrossCursor);
}

void FrameView::set_frame(const cv::Mat& frame) {
  frame_ = frame.clone();
  // The inner QImage merely points at the pixels of frame_; copy() gives image_ its own, so it
  // does not depend on that buffer's lifetime.
  image_ = frame_.empty() ? QImage()
                          : QImage(frame_.data, frame_.cols, frame_.rows, static_cast<qsizetype>(frame_.step),
                                   QImage::Format_BGR888)
                                .copy();
  boxes_.clear();
  // Ends a drag in progress: its points were taken over the old frame, and the release that
  // follows then reports nothing.
  drag_start_.reset();
  update();
}

void FrameView::set_boxes(std::vector<FrameBox> boxes) {
  boxes_ = std::move(boxes);
  update();
}

void FrameView::on_rectangle(std::function<void(const cv::Rect&)> chosen) { chosen_ = std::move(chosen); }

void FrameView::on_drag_start(std::function<void()> started) { started_ = std::move(started); }

QSize FrameView::sizeHint() const { return {450, 800}; }

FrameView::Placement FrameView::placement() const {
  if (frame_.empty()) return {};
  // The tighter side decides. A 900x1600 frame in a 500x800 widget gets min(0.556, 0.5) = 0.5, is
  // drawn 450 wide and starts at x = (500 - 450) / 2 = 25.
  const double scale = std::min(width() / double(frame_.cols), height() / double(frame_.rows));
  return {QPointF((width() - frame_.cols * scale) / 2, (height() - frame_.rows * scale) / 2), scale};
}

std::optional<cv::Point> FrameView::FramePointAt(const QPoint& point) const {
  if (frame_.empty()) return std::nullopt;
  const Placement at = placement();
  const auto frame_coordinate = [&](double widget, double offset, int size) {
    // The upper bound is size, not size - 1, because a rectangle's far corner is exclusive: with
    // scale 0.5 and offset 25, widget x 475 gives 900, so the last column can be included.
    return std::clamp(static_cast<int>(std::lround((widget - offset) / at.scale)), 0, size);
  };
  return cv::Point(frame_coordinate(point.x(), at.offset.x(), frame_.cols),
                   frame_coordinate(point.y(), at.offset.y(), frame_.rows));
}

QRectF FrameView::WidgetRectOf(const cv::Rect& area) const {
  const Placement at = placement();
  return {at.offset.x() + area.x * at.scale, at.offset.y() + area.y * at.scale, area.width * at.scale,
          area.height * at.scale};
}

std::optional<cv::Rect> FrameView::DraggedRect() const {
  if (!drag_start_) return std::nullopt;
  const auto start = FramePointAt(*drag_start_);
  const auto end = FramePointAt(drag_end_);
  if (!start || !end) return std::nullopt;
  const cv::Rect area(cv::Point(std::min(start->x, end->x), std::min(start->y, end->y)),
                      cv::Point(std::max(start->x, end->x), std::max(start->y, end->y)));
  // A plain click, or a drag straight along one axis, has no area and counts as no rectangle.
  if (area.empty()) return std::nullopt;
  return area;
}

void FrameView::paintEvent(QPaintEvent*) {
  QPainter painter(this);
  painter.fillRect(rect(), QColor("#303030"));
  if (image_.isNull()) {
    painter.setPen(Qt::white);
    painter.drawText(rect(), Qt::AlignCenter, "尚无画面");
    return;
  }
  painter.setRenderHint(QPainter::SmoothPixmapTransform);
  painter.drawImage(WidgetRectOf(cv::Rect(0, 0, frame_.cols, frame_.rows)), image_);
  for (const FrameBox& box : boxes_) {
    const QColor colour = box.accepted ? QColor(0, 220, 0) : QColor(240, 40, 40);
    painter.setPen(QPen(colour, 2));
    const QRectF area = WidgetRectOf(box.area);
    painter.drawRect(area);
    // On a dark plate: a capture may have any colour under the label.
    const QRectF plate =
        painter.fontMetrics()
            .boundingRect(box.label)
            .adjusted(-2, -1, 2, 1)
            .translated(area.bottomLeft().toPoint() + QPoint(2, painter.fontMetrics().ascent() + 3));
    painter.fillRect(plate, QColor(0, 0, 0, 190));
    painter.drawText(plate, Qt::AlignCenter, box.label);
  }
  if (const auto dragged = DraggedRect()) {
    painter.setPen(QPen(QColor(255, 220, 0), 1, Qt::DashLine));
    painter.drawRect(WidgetRectOf(*dragged));
  }
}

void FrameView::mousePressEvent(QMouseEvent* event) {
  if (event->button() != Qt::LeftButton || frame_.empty()) return;
  drag_start_ = event->position().toPoint();
  // Without this, a repaint before the first move would draw a rectangle to the end of the
  // previous drag.
  drag_end_ = *drag_start_;
  if (started_) started_();
}

// The press alone marks a drag: a move carries no button state on every platform.
void FrameView::mouseMoveEvent(QMouseEvent* event) {
  if (!drag_start_) return;
  drag_end_ = event->position().toPoint();
  update();
}

void FrameView::mouseReleaseEvent(QMouseEvent* event) {
  if (event->button() != Qt::LeftButton || !drag_start_) return;
  drag_end_ = event->position().toPoint();
  // Taken before the reset, since DraggedRect needs drag_start_. The callback comes last, so a
  // dialog it opens does not leave the dashed rectangle on the picture.
  const std::optional<cv::Rect> dragged = DraggedRect();
  drag_start_.reset();
  update();
  if (dragged && chosen_) chosen_(*dragged);
}

}  // namespace tarnell::panel
