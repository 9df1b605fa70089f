#pragma once
// The whole content of the drop-down panel: the charge-control header, the
// charge bar, and a scrolling list with the power-flow card, the widgets the
// user has switched on in the user's order, and the notices and banners. A
// thin drawing of MenuBarContentModel; it redraws shortly after any service
// it shows announces a change.
#include <QImage>
#include <QWidget>
#include <map>
#include <memory>
#include <optional>
#include <vector>

#include "app/panel/MenuBarContentModel.h"
#include "app/panel/PopoverCard.h"
#include "app/ui/CoalescedRefresh.h"
#include "base/Signal.h"

class QScrollArea;
class QVBoxLayout;
class QLabel;

namespace kelvara::app {

class BatteryPercentageBar;
class MenuGlassAppearanceBridge;
class ChargeControlHeader;
class HelperBannerView;
class WidgetEditPanel;
class SystemCheckBannerView;

class MenuBarContentView final : public QWidget {
    Q_OBJECT
public:
    explicit MenuBarContentView(MenuBarContentServices services, QWidget* parent = nullptr);
    ~MenuBarContentView() override;

    // The size the host should give the panel window for the current content.
    QSize preferredSize() const;
    QSize sizeHint() const override { return preferredSize(); }
    // The height is fixed by the height rule, whatever the width.
    bool hasHeightForWidth() const override { return false; }

    // Reads the services and redraws now (otherwise done on the next turn of
    // the event loop after a change).
    void refresh();

    MenuBarContentModel& model() { return *model_; }
    ChargeControlHeader* header() const { return header_; }
    BatteryPercentageBar* chargeBar() const { return bar_; }
    QScrollArea* widgetList() const { return scroll_; }
    // The card of a shown widget, or null.
    PopoverCard* card(PopoverWidgetKey key) const;
    HelperBannerView* helperBanner() const { return helperBanner_; }
    SystemCheckBannerView* systemCheckBanner() const { return systemCheckBanner_; }
    // Where the widget edit panel goes; empty and hidden until it exists.
    QWidget* editPanelSlot() const { return editPanelSlot_; }
    WidgetEditPanel* editPanel() const { return editPanel_; }
    // Tells the glass surface whether transparency is reduced; only on glass.
    MenuGlassAppearanceBridge* glassBridge() const { return glassBridge_; }

protected:
    void paintEvent(QPaintEvent* event) override;
    bool eventFilter(QObject* watched, QEvent* event) override;

private:
    void rebuildList();
    PopoverCard* makeCard(PopoverWidgetKey key);
    std::optional<PopoverWidgetKey> cardKeyOf(QWidget* widget) const;
    QWidget* widgetBody(PopoverWidgetKey key);
    QWidget* powerModeWidget();
    QWidget* highUsageWidget();
    void measure();
    bool dark() const;

    std::unique_ptr<MenuBarContentModel> model_;
    ChargeControlHeader* header_ = nullptr;
    BatteryPercentageBar* bar_ = nullptr;
    QScrollArea* scroll_ = nullptr;
    QWidget* list_ = nullptr;
    QVBoxLayout* listLayout_ = nullptr;
    QWidget* editPanelSlot_ = nullptr;
    QLabel* notice_ = nullptr;
    HelperBannerView* helperBanner_ = nullptr;
    SystemCheckBannerView* systemCheckBanner_ = nullptr;
    WidgetEditPanel* editPanel_ = nullptr;
    MenuGlassAppearanceBridge* glassBridge_ = nullptr;
    std::map<PopoverWidgetKey, PopoverCard*> cards_;
    std::optional<PopoverWidgetKey> dragged_;  // the card a press in edit mode started on
    std::vector<PopoverWidgetKey> shownKeys_;
    std::vector<bool> shownExtras_;
    QWidget* flow_ = nullptr;
    std::vector<Subscription> subscriptions_;
    ui::CoalescedRefresh redraw_{this, [this] { refresh(); }};
    std::optional<bool> paintedReduced_;  // the transparency the background was painted with
    // The panel's surface as last painted, and what it was painted for.
    struct Surface {
        QSize size;
        double ratio = 1;
        QRgb base = 0;
        bool dark = false;
        bool reduced = false;
        bool operator==(const Surface&) const = default;
    };
    std::optional<QImage> surface_;
    Surface surfaceKey_;
};

}  // namespace kelvara::app
