#pragma once
// The capsules of the menu-bar page's catalogue: a switch chip that toggles
// one preference when clicked, and a read-only status chip with its dot.
#include <QWidget>
#include <functional>
#include <string>

namespace kelvara::app {

class MenuBarCatalogChip final : public QWidget {
public:
    MenuBarCatalogChip(std::string symbol, std::string title, std::function<void()> action, QWidget* parent);
    void setOn(bool on);
    bool isOn() const { return on_; }
    const std::string& title() const { return title_; }
    void click() { action_(); }
    QSize sizeHint() const override;
    QSize minimumSizeHint() const override { return sizeHint(); }

protected:
    void paintEvent(QPaintEvent* event) override;
    void mouseReleaseEvent(QMouseEvent* event) override;

private:
    std::string symbol_;
    std::string title_;
    std::function<void()> action_;
    bool on_ = false;
};

class MenuBarStatusChipView final : public QWidget {
public:
    MenuBarStatusChipView(std::string symbol, std::string title, QWidget* parent);
    void setActive(bool active, const std::string& help);
    bool isActive() const { return active_; }
    QSize sizeHint() const override;
    QSize minimumSizeHint() const override { return sizeHint(); }

protected:
    void paintEvent(QPaintEvent* event) override;

private:
    std::string symbol_;
    std::string title_;
    bool active_ = false;
};

}  // namespace kelvara::app
