#pragma once
// The start/stop button: as wide as the widest of its texts, so the start area
// does not shift when a run starts or ends, and 5 pixels taller above and
// below than a plain button, with no extra space at the sides.
#include <QPushButton>
#include <QString>
#include <vector>

namespace tarnell::panel {

class StartStopButton final : public QPushButton {
 public:
  // Shows the first of `texts`.
  explicit StartStopButton(std::vector<QString> texts, QWidget* parent = nullptr);
  QSize sizeHint() const override;
  QSize minimumSizeHint() const override;

 private:
  // What a plain button showing `text` asks for.
  QSize PlainHint(const QString& text) const;

  std::vector<QString> texts_;
};

}  // namespace tarnell::panel
