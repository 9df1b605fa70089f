#pragma once
// The rules of the panel's content: which widgets show in which order, how
// tall the scrolling list may be, the measured heights that make the host
// resize the window, what feeds the header and the charge bar, and the
// notices and banners under the widgets. Plain C++ over the services; the
// view calls refresh() after the services changed and then draws.
#include <optional>
#include <string>
#include <vector>

#include "app/model/AccentColorChoice.h"
#include "app/model/PopoverWidgetKey.h"
#include "app/panel/BatteryPercentageBarModel.h"
#include "app/panel/ChargeControlHeaderModel.h"
#include "app/panel/HelperBannerModel.h"
#include "app/panel/MenuBarContentServices.h"
#include "app/panel/WidgetEditModel.h"

namespace kelvara::app {

class MenuBarContentModel {
public:
    static constexpr double kWidth = 402;
    static constexpr double kHorizontalPadding = 16;
    static constexpr double kTopPadding = 16;
    static constexpr double kBottomPadding = 18;
    // Header, bar and paddings: what the list leaves of the maximum height.
    static constexpr double kChromeHeight = 129;
    static constexpr double kMinimumListHeight = 120;
    static constexpr double kInitialMeasuredHeight = 180;
    static constexpr double kHeightTolerance = 0.5;
    static constexpr double kListBottomPadding = 12;
    static constexpr double kCardTopPadding = 4;
    static constexpr const char* kCardTooltip = "长按进入编辑模式。";

    struct WidgetInfo {
        std::string title;
        std::string symbol;  // of the edit-mode chip
    };
    static WidgetInfo info(PopoverWidgetKey key);

    struct PowerModeWidget {
        bool lowPowerShown = false;  // from the battery snapshot
        std::string stateText;       // "低电量模式已开启" / "已关闭"
    };
    static constexpr const char* kPowerModeTooltip = "点击切换系统低电量模式";

    explicit MenuBarContentModel(MenuBarContentServices services);
    MenuBarContentModel(const MenuBarContentModel&) = delete;
    MenuBarContentModel& operator=(const MenuBarContentModel&) = delete;

    const MenuBarContentServices& services() const { return services_; }

    // The shown widgets in the user's order: the normalised stored order,
    // each widget whose switch is on.
    static std::vector<PopoverWidgetKey> shownWidgets(const SettingsManager& settings);
    std::vector<PopoverWidgetKey> shownWidgets() const { return shownWidgets(*services_.settings); }

    // min(max(maximum − 129 − edit panel, 120), content).
    static double listHeight(double maximumHeight, double widgetContentHeight, bool editMode, double editPanelHeight);
    double listHeight() const;

    // Measured heights; a change of more than 0.5 pt is stored and reported
    // to the host. Returns whether it was.
    bool reportWidgetHeight(double height);
    bool reportEditHeight(double height);
    double widgetContentHeight() const { return widgetContentHeight_; }
    double editPanelHeight() const { return editPanelHeight_; }

    // Reads the services into the header, the banner and edit-mode tracking;
    // a change of edit mode since the last refresh is reported to the host,
    // and a dragged mark whose card left the list is cleared.
    void refresh();

    int lowerBound() const;
    BatteryPercentageBarInput barInput() const;
    // The charge bar's callbacks.
    void barLimitChanged(int limit);
    void barPreviewChanged(std::optional<int> preview);

    ChargeControlHeaderModel& header() { return header_; }
    const ChargeControlHeaderModel& header() const { return header_; }
    WidgetEditModel& editor() { return editor_; }
    PopoverWidgetRegionRegistry& regions() const { return *regions_; }
    HelperBannerModel& helperBanner() { return helperBanner_; }
    const HelperBannerModel& helperBanner() const { return helperBanner_; }

    std::optional<std::string> nativeLimitNotice() const;
    bool showsHelperBanner() const;
    // The filtered check when the banner shows, none otherwise.
    std::optional<BannerCheckResult> systemCheckBanner() const;
    void openSystemBatterySettings();

    PowerModeWidget powerModeWidget() const;
    static PowerModeWidget powerModeWidget(const BatteryStatus& status);
    void pressPowerMode();

    AccentColorChoice accentColor() const;
    bool editMode() const;
    bool reduceTransparency() const;

private:
    bool acceptHeight(double height, double& stored);
    void contentSizeChanged();

    MenuBarContentServices services_;
    ChargeControlHeaderModel header_;
    HelperBannerModel helperBanner_;
    PopoverWidgetRegionRegistry* regions_;
    WidgetEditModel editor_;
    double widgetContentHeight_ = kInitialMeasuredHeight;
    double editPanelHeight_ = kInitialMeasuredHeight;
    std::optional<bool> lastEditMode_;
};

}  // namespace kelvara::app
