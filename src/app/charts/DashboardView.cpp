/*
 * Builds the dashboard page as one scrolling column: the power-flow card, a row of three
 * figures-table cards, then rows of history, high-usage and calibration cards. Every observed
 * service value leads to scheduleSync. That call posts at most one sync per turn of the main loop,
 * and the posted sync runs only while refresh_ says the page is seen. sync reads each service
 * afresh, pushes the figures into every card and then reapplies the accent tint. The SeenWatcher,
 * fed by show and hide events, moves refresh_ between seen and unseen and forces a sync whenever
 * the page becomes seen.
 */
#include "app/charts/DashboardView.h"

#include <QEvent>
#include <QHBoxLayout>
#include <QVBoxLayout>
#include <algorithm>
#include <cmath>

#include "app/automation/SystemTimeZone.h"
#include "app/charge/ChargeService.h"
#include "app/energy/HighPowerAppService.h"
#include "app/model/BatteryService.h"
#include "app/model/SettingsManager.h"
#include "app/ui/StringTable.h"

namespace kelvara::app {

namespace {

// A horizontal card row with no margins of its own. Top alignment keeps a shorter card at its own
// height instead of stretching it to the tallest card in the row.
QHBoxLayout* cardRow() {
    auto* r = new QHBoxLayout;
    r->setContentsMargins(0, 0, 0, 0);
    r->setSpacing(DashboardView::kCardSpacing);
    r->setAlignment(Qt::AlignTop);
    return r;
}

}  // namespace

// refresh_ is initialised from timer_ and services_, not from the moved-from parameters. This
// works because members are initialised in declaration order, and timer_ and services_ come before
// refresh_.
DashboardView::DashboardView(Executor& main, std::shared_ptr<SettingsPageRefreshTimer> timer,
                             DashboardServices services, QWidget* parent)
    : QScrollArea(parent),
      main_(main),
      timer_(std::move(timer)),
      services_(std::move(services)),
      refresh_(timer_.get(), services_.refreshEnergyList) {
    setObjectName("DashboardView");
    setWindowTitle(QString::fromStdString(ui::localized(kTitle)));
    setAccessibleName(windowTitle());
    setWidgetResizable(true);
    // No Tab stop of its own: it scrolls to the control that has the focus.
    setFocusPolicy(Qt::NoFocus);
    setFrameShape(QFrame::NoFrame);
    setVerticalScrollBarPolicy(Qt::ScrollBarAlwaysOn);
    setHorizontalScrollBarPolicy(Qt::ScrollBarAlwaysOff);

    // One context is shared by every card: the main executor, the reduce-motion source (null from
    // the factory) and the time zone.
    const DashboardCardContext context{main, services_.reduceMotion, services_.zone};
    auto* content = new QWidget;
    auto* stack = new QVBoxLayout(content);
    stack->setContentsMargins(kPadding, kPadding, kPadding, kPadding);
    stack->setSpacing(kRowSpacing);
    // The scroll area shrinks its widget to the viewport unless told the least it may have.
    stack->setSizeConstraint(QLayout::SetMinimumSize);

    powerFlow_ = new DashboardPowerFlowCard(context, content);
    stack->addWidget(powerFlow_);

    auto* specs = cardRow();
    // Three cards with equal stretch. sync fills them by index from DashboardSpecTables::tables.
    for (int i = 0; i < 3; ++i) {
        specTables_.push_back(new DashboardSpecTableCard(context, content));
        specs->addWidget(specTables_.back(), 1);
    }
    stack->addLayout(specs);

    auto* third = cardRow();
    level_ = new DashboardLevelChartCard(context, services_.batteryService, services_.chargeService, content);
    temperature_ = new DashboardTemperatureChartCard(context, services_.batteryService, content);
    highUsage_ = new DashboardHighUsageCalibrationCard(context, services_.chargeService, content);
    third->addWidget(level_, 1);
    third->addWidget(temperature_, 1);
    third->addWidget(highUsage_, 1);
    stack->addLayout(third);

    auto* fourth = cardRow();
    watts_ = new DashboardWattsChartCard(context, services_.batteryService, services_.defaults, content);
    capacity_ = new DashboardCapacityChartCard(context, services_.batteryService, content);
    fourth->addWidget(watts_, 1);
    fourth->addWidget(capacity_, 1);
    stack->addLayout(fourth);

    auto* fifth = cardRow();
    cycle_ = new DashboardCycleChartCard(context, services_.batteryService, content);
    fifth->addWidget(cycle_, 1);
    stack->addLayout(fifth);
    stack->addStretch(1);
    // The last card's shadow, lifted, stays inside the page.
    const double reach = dashboardLiftReachBelow(dashboardHoverLift(true, MetricChartCard::kLiftScale, true, false),
                                                 cycle_->sizeHint().height());
    // The bottom padding grows to cover the lifted shadow, rounded up and never below kPadding. It
    // is computed once, from the cycle card's size hint at construction.
    stack->setContentsMargins(kPadding, kPadding, kPadding, std::max(kPadding, int(std::ceil(reach))));

    setWidget(content);
    // Neither the viewport nor the content fills a background of its own.
    viewport()->setAutoFillBackground(false);
    content->setAutoFillBackground(false);
    // The watcher reports each change of seen state to seenChanged. seen_ is a raw pointer
    // released in the destructor.
    seen_ = new ui::SeenWatcher(this, [this](bool seen) { seenChanged(seen); });
    // Subscriptions come first so that no change is missed. The first sync then draws the current
    // values at once, whether or not the page is seen.
    observe();
    sync();
}

DashboardView::~DashboardView() { delete seen_; }

void DashboardView::observe() {
    // Each subscription ignores the published value, because sync reads every service itself.
    auto changed = [this] { scheduleSync(); };
    auto& battery = services_.batteryService;
    subscriptions_.push_back(battery.status.observeChanges([changed](const BatteryStatus&) { changed(); }));
    subscriptions_.push_back(battery.powerDisplay.observeChanges([changed](const PowerDisplayState&) { changed(); }));
    subscriptions_.push_back(battery.levelHistory.observeChanges([changed](const auto&) { changed(); }));
    for (auto* history : {&battery.temperatureHistory, &battery.wattsHistory, &battery.capacityHistory,
                          &battery.cycleHistory}) {
        subscriptions_.push_back(history->observeChanges([changed](const auto&) { changed(); }));
    }
    subscriptions_.push_back(services_.chargeService.objectWillChange.connect(changed));
    subscriptions_.push_back(services_.settingsManager.objectWillChange.connect(changed));
    // The energy service is optional, so its two values are observed only when it exists.
    if (auto* energy = services_.highPowerAppService) {
        subscriptions_.push_back(energy->topApps.observeChanges([changed](const auto&) { changed(); }));
        subscriptions_.push_back(energy->hasMeasurement.observeChanges([changed](const bool&) { changed(); }));
    }
}

// Published values are stored after their observers ran, so the redraw
// waits for the next turn of the main loop; a page nobody sees waits
// until it is shown.
void DashboardView::scheduleSync() {
    // Coalesces changes: if status and powerDisplay both change in one turn, only one task is
    // posted. The flag is cleared inside the task, before sync, so a change made during sync posts
    // again.
    if (syncPending_) return;
    syncPending_ = true;
    main_.post(weakCapture(this, lifetime_, [](DashboardView& self) {
        self.syncPending_ = false;
        // An unseen page skips the redraw. seenChanged catches up when the page is seen again.
        if (self.refresh_.isVisible()) self.sync();
    }));
}

void DashboardView::sync() {
    const auto& battery = services_.batteryService;
    // The snapshot is taken as a copy so the low-power flag can be merged without touching the
    // service's value.
    BatteryStatus status = battery.status();
    // Telemetry leaves the snapshot's low-power flag unset; the charge
    // engine keeps the system's own state (pmset's) current.
    status.isLowPowerMode = status.isLowPowerMode || services_.chargeService.isLowPowerModeEnabled();
    powerFlow_->sync(battery.powerDisplay());
    const auto tables = DashboardSpecTables::tables(status);
    // Bounded by both sizes, so a mismatch in table count cannot index past either vector.
    for (std::size_t i = 0; i < specTables_.size() && i < tables.size(); ++i) specTables_[i]->setContent(tables[i]);
    level_->sync();
    temperature_->sync();
    if (auto* energy = services_.highPowerAppService) {
        highUsage_->sync(energy->topApps(), !energy->hasMeasurement());
    } else {
        // Without a service, the card gets an empty list, and false is passed where the service
        // would pass !hasMeasurement().
        highUsage_->sync({}, false);
    }
    watts_->sync();
    capacity_->sync();
    cycle_->sync();
    applyTint();
}

void DashboardView::applyTint() {
    QPalette p = palette();
    // The base colour comes from the parent's palette, or from a default palette when there is no
    // parent. It is not read from this widget, which may already carry a black or blue highlight
    // from an earlier choice.
    const QColor base = parentWidget() ? parentWidget()->palette().color(QPalette::Highlight)
                                       : QPalette().color(QPalette::Highlight);
    switch (services_.settingsManager.accentColorChoice()) {
        case AccentColorChoice::system: p.setColor(QPalette::Highlight, base); break;
        // Black uses this widget's own text colour as the highlight.
        case AccentColorChoice::black: p.setColor(QPalette::Highlight, p.color(QPalette::WindowText)); break;
        case AccentColorChoice::blue: p.setColor(QPalette::Highlight, QColor(0, 122, 255)); break;
    }
    // The palette is set only when the highlight actually changes, so repeated syncs do not reset
    // it each time.
    if (p.color(QPalette::Highlight) != palette().color(QPalette::Highlight)) setPalette(p);
}

void DashboardView::showEvent(QShowEvent* event) {
    QScrollArea::showEvent(event);
    seen_->shown();
}

void DashboardView::hideEvent(QHideEvent* event) {
    QScrollArea::hideEvent(event);
    seen_->check();
}

// Seen: shown, in a shown window that is neither minimised nor unexposed.
void DashboardView::seenChanged(bool seen) {
    // Syncs only on the step from unseen to seen, because syncs were skipped while the page was
    // unseen and the cards may be behind.
    const bool was = refresh_.isVisible();
    refresh_.setVisible(seen);
    if (seen && !was) sync();
}

QWidget* makeDashboardView(BatteryService& batteryService, ChargeService& chargeService,
                           SettingsManager& settingsManager, HighPowerAppService* highPowerAppService,
                           std::shared_ptr<SettingsPageRefreshTimer> energyRefreshTimer) {
    // The executor comes from the timer, so energyRefreshTimer must not be null.
    Executor& main = energyRefreshTimer->executor();
    std::function<void()> refresh;
    // When there is no energy service, refresh stays empty.
    if (highPowerAppService) refresh = [highPowerAppService] { highPowerAppService->refreshOnce(); };
    DashboardServices services{batteryService, chargeService, settingsManager, highPowerAppService, std::move(refresh),
                               platform::UserDefaults::standard(), nullptr, systemTimeZone()};
    return new DashboardView(main, std::move(energyRefreshTimer), std::move(services));
}

}  // namespace kelvara::app
