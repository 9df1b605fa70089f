#pragma once
// The page "菜单栏": what the status item shows beside its icon, a live
// preview whose chips reorder by dragging, the catalogue of items, four
// status chips, and the spacing and update-interval sliders. A thin
// drawing of MenuBarSettingsModel; it redraws shortly after any of its
// three services announces a change.
#include <QScrollArea>
#include <memory>
#include <vector>

#include "app/settings/MenuBarSettingsModel.h"
#include "app/ui/CoalescedRefresh.h"
#include "base/Signal.h"

class QHBoxLayout;
class QSlider;

namespace kelvara::app {

class MenuBarPreviewChip;
class SwitchControl;
class TintLabel;
class MenuBarCatalogChip;
class MenuBarStatusChipView;

class MenuBarSettingsView final : public QScrollArea {
public:
    MenuBarSettingsView(SettingsManager& settings, BatteryService& battery, ChargeService& charge,
                        QWidget* parent = nullptr);
    ~MenuBarSettingsView() override;

    MenuBarSettingsModel& model() { return model_; }
    QWidget* preview() const { return preview_; }
    // The chips the preview shows now, in order.
    std::vector<MenuBarPreviewChip*> previewChips() const;
    std::vector<MenuBarCatalogChip*> catalogChips() const { return catalog_; }
    QSlider* spacingSlider() const { return spacingSlider_; }
    QSlider* intervalSlider() const { return intervalSlider_; }
    // Draws now what a pending redraw would.
    void refresh();

    // A preview chip's drag began and ended (however it ended).
    void beginDrag(const std::string& id);
    void endDrag();

private:
    QWidget* buildHideIconRow(QWidget* parent);
    QWidget* buildSectionTitle(const char* title, const char* help, QWidget* parent);
    QWidget* buildPreview(QWidget* parent);
    QWidget* buildCatalog(QWidget* parent);
    QWidget* buildSliderRow(const char* symbol, const char* title, const char* help, QWidget* parent, bool interval);

    MenuBarSettingsModel model_;
    SwitchControl* hideIcon_ = nullptr;
    TintLabel* dockWarning_ = nullptr;
    QWidget* preview_ = nullptr;
    QHBoxLayout* previewLayout_ = nullptr;
    TintLabel* emptyPreview_ = nullptr;
    std::vector<MenuBarPreviewChip*> chips_;
    std::size_t shownChips_ = 0;
    std::vector<MenuBarCatalogChip*> catalog_;
    std::vector<MenuBarStatusChipView*> statusChips_;
    QSlider* spacingSlider_ = nullptr;
    QSlider* intervalSlider_ = nullptr;
    TintLabel* intervalValue_ = nullptr;
    ui::CoalescedRefresh redraw_{this, [this] { refresh(); }};
    std::vector<Subscription> subscriptions_;
};

}  // namespace kelvara::app
