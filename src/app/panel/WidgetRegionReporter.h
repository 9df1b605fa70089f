#pragma once
// Keeps one entry of the widget-region registry equal to a widget's
// rectangle in the panel content's coordinates: set when it shows, moved
// with it (or with any ancestor, as when the list scrolls), removed when
// it hides or goes. Without a region identifier it reports the scrolling
// list's visible viewport instead.
#include <QObject>
#include <QPointer>
#include <optional>
#include <string>

class QWidget;

namespace kelvara::app {

class PopoverWidgetRegionRegistry;

class WidgetRegionReporter final : public QObject {
    Q_OBJECT
public:
    // Lives as long as watched; root is the panel content.
    WidgetRegionReporter(QWidget* watched, QWidget* root, PopoverWidgetRegionRegistry& registry,
                         std::optional<std::string> regionID);
    ~WidgetRegionReporter() override;

protected:
    bool eventFilter(QObject* object, QEvent* event) override;

private:
    void report();
    void withdraw();

    QWidget* watched_;
    QPointer<QWidget> root_;
    PopoverWidgetRegionRegistry& registry_;
    std::optional<std::string> regionID_;
    bool reported_ = false;
};

}  // namespace kelvara::app
