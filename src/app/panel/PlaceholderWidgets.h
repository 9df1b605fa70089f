#pragma once
// PLACEHOLDERS for the panel widgets that are not built yet. Each takes the
// inputs its finished view will take, so the panel passes them already and
// the finished view replaces the placeholder in MenuBarContentView's widget
// table without other changes. Each draws a plain card body with its title.
#include <QWidget>
#include <string>

#include "app/energy/PowerDataFreshness.h"
#include "app/model/BatteryStatus.h"

namespace kelvara::app {

// Draws "title" and a short "not yet" line at a fixed height.
class PlaceholderWidget : public QWidget {
    Q_OBJECT
public:
    PlaceholderWidget(std::string title, double height, QWidget* parent);
    const std::string& title() const { return title_; }
    QSize sizeHint() const override;

protected:
    void paintEvent(QPaintEvent* event) override;

private:
    std::string title_;
    double height_;
};

// The list of applications that draw the most power.
class HighUsageListPlaceholder final : public PlaceholderWidget {
    Q_OBJECT
public:
    HighUsageListPlaceholder(int limit, bool compact, bool measuring, QWidget* parent = nullptr);
};

}  // namespace kelvara::app
