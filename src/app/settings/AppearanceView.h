#pragma once
// The general settings page ("其他"): eighteen cards in one scrolling
// column. A thin drawing of AppearanceModel; it redraws shortly after the
// preferences, the engine, the helper link or the model announce a change,
// and presents the reset and uninstall confirmations while the model asks.
#include <QScrollArea>
#include <map>
#include <memory>
#include <string>
#include <vector>

#include "app/settings/AppearanceModel.h"
#include "app/settings/BoolBinding.h"
#include "app/ui/CoalescedRefresh.h"

class QSlider;
class QComboBox;

namespace kelvara::ui {
class QtMainExecutor;
}  // namespace kelvara::ui

namespace kelvara::app {

class DestructiveConfirmation;
class ToggleRow;
class SwitchControl;
class FlipDockSection;
namespace page {
class SegmentedControl;
class PillButton;
class RoundedPanel;
}  // namespace page

class AppearanceView final : public QScrollArea {
public:
    explicit AppearanceView(AppearanceServices services, QWidget* parent = nullptr);
    ~AppearanceView() override;

    AppearanceModel& model() { return *model_; }
    // The card of a member name ("privilegedHelperSection", ...).
    QWidget* card(const std::string& member) const;
    QSlider* updateIntervalSlider() const { return intervalSlider_; }
    QSlider* itemSpacingSlider() const { return spacingSlider_; }
    void refresh();
    // The reset and uninstall questions while they are open.
    DestructiveConfirmation* resetDialog() const { return resetDialog_; }
    DestructiveConfirmation* uninstallAlert() const { return uninstallAlert_; }

private:
    QWidget* buildCard(const AppearanceCard& card, QWidget* parent);
    // A switch row that the page shows again on each refresh.
    ToggleRow* toggleRow(const std::string& title, const std::string& subtitle, BoolBinding isOn, QWidget* parent);
    QWidget* helperCard(QWidget* parent);
    QWidget* systemIntegrationCard(QWidget* parent);
    QWidget* visualEffectsCard(QWidget* parent);
    QWidget* magSafeCard(QWidget* parent);
    QWidget* displayCard(const DisplayCard& card, QWidget* parent);
    QWidget* menuBarLayoutCard(QWidget* parent);
    QWidget* rightClickCard(QWidget* parent);
    QWidget* quickActionsCard(QWidget* parent);
    QWidget* shortcutsCard(QWidget* parent);
    QWidget* desktopGraphCard(QWidget* parent);
    QWidget* accentCard(QWidget* parent);
    QWidget* softwareUpdateCard(QWidget* parent);
    QWidget* supportCard(QWidget* parent);
    void presentDialogs();

    // The model's posts to the main thread run on this page's event loop.
    std::unique_ptr<ui::QtMainExecutor> main_;
    std::unique_ptr<AppearanceModel> model_;
    std::map<std::string, QWidget*> cards_;
    std::vector<ToggleRow*> rows_;
    std::vector<std::function<void()>> refreshers_;
    QSlider* intervalSlider_ = nullptr;
    QSlider* spacingSlider_ = nullptr;
    DestructiveConfirmation* resetDialog_ = nullptr;
    DestructiveConfirmation* uninstallAlert_ = nullptr;
    ui::CoalescedRefresh redraw_{this, [this] { refresh(); }};
    std::vector<Subscription> subscriptions_;
};

}  // namespace kelvara::app
