#pragma once
// The shared card decoration: the content padded by 16 points on a rounded
// control-background card with a faint gray outline, following light and
// dark appearance.
#include <QWidget>

namespace kelvara::app {

class CardStyle final : public QWidget {
public:
    static constexpr int kPadding = 16;
    static constexpr double kCornerRadius = 12;
    static constexpr double kOutlineWidth = 1;
    static constexpr double kOutlineOpacity = 0.1;

    // Takes content into the card.
    explicit CardStyle(QWidget* content, QWidget* parent = nullptr);

    QWidget* content() const { return content_; }

protected:
    void paintEvent(QPaintEvent* event) override;

private:
    QWidget* content_;
};

}  // namespace kelvara::app
