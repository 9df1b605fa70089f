#pragma once
// A settings card: a column padded by 16 points on a rounded rectangle of
// the control background, outlined as its frame says, following light and
// dark appearance.
#include <QVBoxLayout>
#include <QWidget>

#include "app/settings/CardFrame.h"

namespace kelvara::app {

class SettingsCard : public QWidget {
public:
    static constexpr int kPadding = 16;
    static constexpr double kCornerRadius = 12;

    SettingsCard(CardFrame frame, int spacing, QWidget* parent = nullptr);

    QVBoxLayout* column() const { return column_; }
    CardFrame frame() const { return frame_; }

protected:
    void paintEvent(QPaintEvent* event) override;

private:
    CardFrame frame_;
    QVBoxLayout* column_;
};

}  // namespace kelvara::app
