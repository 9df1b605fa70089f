#pragma once
// The pill's drawing: a translucent dark rounded body, the battery symbol
// in its tint, the level, and the dashed border of edit mode. Mouse events
// go through FlipDockGestures.
#include <QWidget>

#include "app/shell/FlipDockGestures.h"
#include "app/shell/FlipDockModel.h"

namespace kelvara::app {

class FlipDockContentView final : public QWidget {
public:
    FlipDockContentView(Executor& main, QWidget* parent = nullptr);

    void updateBattery(double percentage, bool isCharging, bool showsPercentage);
    void setEditing(bool editing);
    bool isEditing() const { return isEditing_; }
    const FlipDockContent& shown() const { return content_; }
    FlipDockGestures& gestures() { return gestures_; }

protected:
    void paintEvent(QPaintEvent* event) override;
    void mousePressEvent(QMouseEvent* event) override;
    void mouseMoveEvent(QMouseEvent* event) override;
    void mouseReleaseEvent(QMouseEvent* event) override;

private:
    FlipDockGestures gestures_;
    FlipDockContent content_{FlipDockModel::kStartingSymbol, std::nullopt, "", false};
    bool isEditing_ = false;
};

}  // namespace kelvara::app
