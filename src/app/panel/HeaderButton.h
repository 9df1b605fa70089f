#pragma once
// One capsule (or circle) of the panel's header: an optional title and an
// optional symbol on the header glass, or on a near-white capsule when active.
#include <QAbstractButton>
#include <string>

namespace kelvara::app {

class HeaderButton final : public QAbstractButton {
    Q_OBJECT
public:
    explicit HeaderButton(QWidget* parent = nullptr);

    // title may be empty (symbol only: a 30 pt circle).
    void setContent(const std::string& title, const std::string& symbol, double symbolSize, double fontSize);
    void setActive(bool active);
    void setOpacity(double opacity);
    void setReduced(bool reduced);
    bool isActive() const { return active_; }
    QSize sizeHint() const override;

protected:
    void paintEvent(QPaintEvent* event) override;

private:
    std::string title_;
    std::string symbol_;
    double symbolSize_ = 20;
    double fontSize_ = 14;
    bool active_ = false;
    bool reduced_ = false;
    double opacity_ = 1;
};

}  // namespace kelvara::app
