#pragma once
// The battery-care page's own card frames: the plain one (control
// background, radius 12, no outline) and the outlined one (the same with a
// faint outline in the text colour), around a column padded by 16 points.
#include <QVBoxLayout>
#include <QWidget>

#include "app/settings/BatteryCareLayout.h"

namespace kelvara::app {

class CareCardFrame : public QWidget {
public:
    CareCardFrame(CardFrame frame, int spacing, QWidget* parent = nullptr);

    QVBoxLayout* column() const { return column_; }
    CardFrame frame() const { return frame_; }

protected:
    void paintEvent(QPaintEvent* event) override;

private:
    CardFrame frame_;
    QVBoxLayout* column_;
};

}  // namespace kelvara::app
