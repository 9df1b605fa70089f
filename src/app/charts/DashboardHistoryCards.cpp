/*
 * Implements the dashboard's history chart cards: a MetricChartCard base with a fixed-height
 * header above an area chart, plus cards for level, temperature, power, capacity and cycle count.
 * Each card's sync rewrites its header texts from BatteryService on every call. It then builds a
 * key from the history's length, end times and last value, plus extra inputs such as the charge
 * limit or the power window. The DashboardChartSeries is rebuilt only when that key differs from
 * the stored one. The power card also owns a window menu; its choice is saved to user defaults and
 * read back by sync.
 */
#include "app/charts/DashboardHistoryCards.h"

#include <QMenu>
#include <QPainter>
#include <QPainterPath>
#include <QVBoxLayout>
#include <type_traits>

#include "app/charge/ChargeService.h"
#include "app/charts/DashboardCardsModel.h"
#include "app/charts/DashboardPalette.h"
#include "app/model/BatteryService.h"
#include "app/ui/Contrast.h"
#include "app/ui/FocusRing.h"
#include "app/ui/StringTable.h"
#include "app/ui/SymbolIcons.h"

namespace kelvara::app {

namespace {

using dashboard::kSecondary;
using dashboard::Symbol;
using dashboard::text;

QString historyText(const std::string& s) { return QString::fromStdString(s); }

// Zero margins let nested header layouts line up with the card's own content edges.
QVBoxLayout* column(int spacing) {
    auto* c = new QVBoxLayout;
    c->setContentsMargins(0, 0, 0, 0);
    c->setSpacing(spacing);
    return c;
}

// A caption, space, a value and a symbol on one baseline, as the one-row headers are.
QHBoxLayout* captionRow(const char* caption, ui::ToneLabel* value, Symbol* symbol) {
    // The stretch between caption and value pushes the value and symbol to the right edge. Bottom
    // alignment keeps all three on one baseline.
    auto* r = dashboard::row(6);
    r->addWidget(text(ui::localized(caption), 11, QFont::Normal, kSecondary), 0, Qt::AlignBottom);
    r->addStretch(1);
    r->addWidget(value, 0, Qt::AlignBottom);
    r->addWidget(symbol, 0, Qt::AlignBottom);
    return r;
}

// Symbol tints: orange for the temperature flame, purple for the power gauge, pink for the
// capacity heart.
const QColor kHistoryOrange(255, 149, 0);
const QColor kPurple(175, 82, 222);
const QColor kPink(255, 45, 85);

}  // namespace

MetricChartCard::MetricChartCard(const DashboardCardContext& context, QWidget* parent)
    : DashboardCard(context.main, context.reduceMotion, kLiftScale, Surface::card, parent),
      header_(new QWidget(this)),
      chart_(new DashboardAreaChart(context.main, context.reduceMotion, context.zone, this)) {
    // Header and chart both take fixed heights, so every metric card has the same size whatever
    // its header holds.
    content()->setSpacing(8);
    header_->setFixedHeight(kHeaderHeight);
    content()->addWidget(header_);
    chart_->setFixedHeight(kChartHeight);
    content()->addWidget(chart_);
}

// A trailing stretch keeps a short header at the top of the fixed-height header widget. Call this
// once, because QWidget::setLayout does not replace a layout that is already installed.
void MetricChartCard::setHeader(QLayout* layout) {
    auto* frame = column(0);
    frame->addLayout(layout);
    frame->addStretch(1);
    header_->setLayout(frame);
}

// Compares the whole key element by element and stores it when it differs. Callers rebuild the
// series only on true. Doubles compare exactly, so even a tiny change in an end time or the last
// value counts.
bool MetricChartCard::chartInputsChanged(std::vector<double> inputs) {
    if (chartInputs_ == inputs) return false;
    chartInputs_ = std::move(inputs);
    return true;
}

namespace {

// LevelSample keeps its reading in percentage; other sample types use value.
template <class Sample>
double lastValue(const Sample& s) {
    if constexpr (std::is_same_v<Sample, LevelSample>) {
        return s.percentage;
    } else {
        return s.value;
    }
}

// A history as far as a chart of it can change: its length and its ends.
template <class Sample>
std::vector<double> historyKey(const std::vector<Sample>& h) {
    // Example: three samples ending at value 57 give {3, t0, t2, 57}. An empty history gives {0},
    // which its length alone sets apart from any nonempty key.
    if (h.empty()) return {0};
    return {double(h.size()), secondsSinceReferenceDate(h.front().at), secondsSinceReferenceDate(h.back().at),
            lastValue(h.back())};
}

// Appends inputs that change the drawn chart without being part of the history, such as the charge
// limit or window seconds.
std::vector<double> with(std::vector<double> key, std::initializer_list<double> more) {
    key.insert(key.end(), more);
    return key;
}

}  // namespace

// Level ---------------------------------------------------------------------

DashboardLevelChartCard::DashboardLevelChartCard(const DashboardCardContext& context, BatteryService& batteryService,
                                                 ChargeService& chargeService, QWidget* parent)
    : MetricChartCard(context, parent),
      main_(context.main),
      battery_(batteryService),
      charge_(chargeService),
      timeToFull_(text("--", 10, QFont::Medium)),
      level_(text("--", 20, QFont::Bold)),
      symbol_(new Symbol("battery.50", 12, kSecondary)) {
    // Two rows: the caption and time-to-full on top; the large level value and the battery symbol,
    // bottom-aligned, below.
    auto* stack = column(2);
    auto* top = dashboard::row(5);
    top->addWidget(text(ui::localized("电量"), 11, QFont::Normal, kSecondary));
    top->addStretch(1);
    top->addWidget(text(ui::localized("满员时间"), 10, QFont::Normal, kSecondary));
    top->addWidget(timeToFull_);
    stack->addLayout(top);
    auto* bottom = dashboard::row(6);
    bottom->addWidget(level_, 0, Qt::AlignBottom);
    bottom->addStretch(1);
    bottom->addWidget(symbol_, 0, Qt::AlignBottom);
    stack->addLayout(bottom);
    setHeader(stack);
    setToolTip(historyText(ui::localized("最近24小时的电量历史；悬停查看时间与电量")));
    sync();
}

// Header texts refresh on every call. The chart is rebuilt only when the level history or the
// charge limit changed.
void DashboardLevelChartCard::sync() {
    const auto h = levelHeader(battery_.status());
    timeToFull_->setText(historyText(h.timeToFullText));
    level_->setText(historyText(h.levelText));
    symbol_->setName(h.symbol);
    const double limit = static_cast<double>(charge_.chargeLimit());
    // The charge limit joins the key because setSeries draws it alongside the series.
    if (!chartInputsChanged(with(historyKey(battery_.levelHistory()), {limit}))) return;
    // now is read only after the key check, so the last-day window moves forward only when the
    // history or limit changes.
    const WallTime now = main_.wallNow();
    // The fixed 0–100 range stops the axis from rescaling with the data. lastDay(now) becomes the
    // series window, and DashboardChartSeries drops samples outside it.
    chart()->setSeries(DashboardChartSeries(chartSamples(battery_.levelHistory()), DashboardChartMetric::percentage,
                                            ValueRange{0, 100}, lastDay(now)),
                       DashboardPalette::level, limit);
}

// Temperature ---------------------------------------------------------------

DashboardTemperatureChartCard::DashboardTemperatureChartCard(const DashboardCardContext& context,
                                                             BatteryService& batteryService, QWidget* parent)
    : MetricChartCard(context, parent),
      main_(context.main),
      battery_(batteryService),
      value_(text("--", 14, QFont::DemiBold)) {
    setHeader(captionRow("电池温度", value_, new Symbol("flame.fill", 10, 1, kHistoryOrange)));
    setToolTip(historyText(ui::localized("最近24小时的电池温度；悬停查看时间与温度")));
    sync();
}

void DashboardTemperatureChartCard::sync() {
    value_->setText(historyText(temperatureHeaderText(battery_.status().temperature)));
    // No fixed range is passed, so DashboardChartSeries derives the vertical range from the
    // samples.
    if (!chartInputsChanged(historyKey(battery_.temperatureHistory()))) return;
    chart()->setSeries(DashboardChartSeries(chartSamples(battery_.temperatureHistory()),
                                            DashboardChartMetric::temperature, std::nullopt,
                                            lastDay(main_.wallNow())),
                       DashboardPalette::temperature, std::nullopt);
}

// Power ---------------------------------------------------------------------

DashboardWindowMenu::DashboardWindowMenu(std::function<void(double)> choose, QWidget* parent)
    : QToolButton(parent), choose_(std::move(choose)) {
    // InstantPopup opens the menu on any click of the button. The menu's actions are filled by
    // setWindowSeconds.
    setPopupMode(QToolButton::InstantPopup);
    setAutoRaise(true);
    setToolTip(historyText(ui::localized("统计时间窗：平均值与大数值基于该时间段内的功率样本")));
    QFont f = font();
    f.setPixelSize(10);
    f.setWeight(QFont::Medium);
    setFont(f);
    setMenu(new QMenu(this));
    setWindowSeconds(DashboardPowerWindow::kDefaultSeconds);
}

// Rebuilds the menu on every call. clear() deletes the old actions, and their connections go with
// them, so triggers never pile up.
void DashboardWindowMenu::setWindowSeconds(double seconds) {
    setText(historyText(DashboardPowerWindow::label(seconds)));
    const auto checked = DashboardPowerWindow::checkedOption(seconds);
    QMenu* m = menu();
    m->clear();
    const auto& options = DashboardPowerWindow::options();
    for (std::size_t i = 0; i < options.size(); ++i) {
        QAction* action = m->addAction(QString::fromUtf8(options[i].label));
        action->setData(options[i].seconds);
        // Only the option whose index equals checkedOption's result gets a checkmark, drawn at 12
        // pixels inside a transparent 16-pixel pixmap.
        if (checked == i) {
            QPixmap mark(16, 16);
            mark.fill(Qt::transparent);
            QPainter p(&mark);
            p.setRenderHint(QPainter::Antialiasing);
            ui::SymbolIcons::draw(p, QRectF(2, 2, 12, 12), "checkmark", palette().color(QPalette::WindowText));
            // Painting on the pixmap is ended before it is turned into the icon.
            p.end();
            action->setIcon(QIcon(mark));
        }
        const double value = options[i].seconds;
        // value is captured by copy, so each action reports its own option's seconds through
        // choose_.
        connect(action, &QAction::triggered, this, [this, value] { choose_(value); });
    }
    updateGeometry();
    update();
}

// Text width plus 14 leaves 7 pixels on each side of the capsule; height is the font's plus 4.
QSize DashboardWindowMenu::sizeHint() const {
    const QFontMetrics fm(font());
    return {fm.horizontalAdvance(text()) + 14, fm.height() + 4};
}

// Draws a borderless capsule at 7% text-colour opacity with centred text, in place of the tool
// button's style.
void DashboardWindowMenu::paintEvent(QPaintEvent*) {
    QPainter p(this);
    p.setRenderHint(QPainter::Antialiasing);
    QColor fill = palette().color(QPalette::WindowText);
    fill.setAlphaF(0.07f);
    p.setPen(Qt::NoPen);
    p.setBrush(fill);
    const QRectF r(rect());
    p.drawRoundedRect(r, r.height() / 2, r.height() / 2);
    p.setPen(palette().color(QPalette::WindowText));
    p.setFont(font());
    p.drawText(r, Qt::AlignCenter, text());
    // The capsule is the whole button, so the ring runs just inside it.
    ui::drawFocusRingInsideCapsule(p, r, this, ui::composite(fill, palette().color(QPalette::Window)));
}

// menu_'s callback calls setWindowSeconds on this card, which stores the choice and resyncs.
DashboardWattsChartCard::DashboardWattsChartCard(const DashboardCardContext& context, BatteryService& batteryService,
                                                 std::shared_ptr<platform::UserDefaults> defaults, QWidget* parent)
    : MetricChartCard(context, parent),
      main_(context.main),
      battery_(batteryService),
      defaults_(std::move(defaults)),
      remaining_(new QWidget),
      remainingText_(text("--", 10, QFont::Medium)),
      menu_(new DashboardWindowMenu([this](double seconds) { setWindowSeconds(seconds); })),
      average_(text("--", 20, QFont::Bold)) {
    auto* stack = column(2);
    auto* top = dashboard::row(5);
    top->addWidget(text(ui::localized("耗电量"), 11, QFont::Normal, kSecondary));
    top->addStretch(1);
    auto* remaining = dashboard::row(5);
    remaining->addWidget(text(ui::localized("剩余时间"), 10, QFont::Normal, kSecondary));
    remaining->addWidget(new Symbol("clock", 9, kSecondary));
    remaining->addWidget(remainingText_);
    remaining_->setLayout(remaining);
    top->addWidget(remaining_);
    top->addWidget(menu_);
    stack->addLayout(top);
    auto* bottom = dashboard::row(4);
    bottom->addWidget(new Symbol("gauge", 11, 1, kPurple), 0, Qt::AlignBottom);
    bottom->addWidget(average_, 0, Qt::AlignBottom);
    bottom->addStretch(1);
    stack->addLayout(bottom);
    setHeader(stack);
    sync();
}

// Reads the stored window when defaults exist. Otherwise DashboardPowerWindow::windowSeconds
// receives nullopt and picks the value itself.
double DashboardWattsChartCard::windowSeconds() const {
    return DashboardPowerWindow::windowSeconds(defaults_ ? defaults_->object(DashboardPowerWindow::kKey) : std::nullopt);
}

// The choice is written before sync because sync reads it back through windowSeconds. Without
// defaults nothing is stored, and sync reads the window from nullopt as before.
void DashboardWattsChartCard::setWindowSeconds(double seconds) {
    if (defaults_) defaults_->set(DashboardPowerWindow::kKey, platform::PropertyValue::real(seconds));
    sync();
}

// Filters the watts history to the window ending now and averages the result. The filtered
// samples, not the full history, feed both the key and the chart.
void DashboardWattsChartCard::sync() {
    const double window = windowSeconds();
    const auto samples = DashboardPowerWindow::samples(battery_.wattsHistory(), window, main_.wallNow());
    const auto average = DashboardPowerWindow::average(samples);
    const auto remaining = DashboardPowerWindow::timeToEmptyText(battery_.status());
    // The remaining-time group is hidden when timeToEmptyText gives no text.
    remaining_->setVisible(remaining.has_value());
    if (remaining) remainingText_->setText(historyText(*remaining));
    // Calling setWindowSeconds on the menu rebuilds its actions each sync, so its label and check
    // follow the stored window.
    menu_->setWindowSeconds(window);
    average_->setText(historyText(DashboardPowerWindow::averageText(average)));
    // Window seconds join the key, so choosing a new window redraws the chart even when it selects
    // the same samples.
    if (!chartInputsChanged(with(historyKey(samples), {window}))) return;
    // The average is passed so the chart can draw it. No fixed range or window is given, so both
    // come from the samples.
    chart()->setSeries(DashboardChartSeries(samples, DashboardChartMetric::watts), DashboardPalette::watts, average);
}

// Capacity and cycles -------------------------------------------------------

DashboardCapacityChartCard::DashboardCapacityChartCard(const DashboardCardContext& context,
                                                       BatteryService& batteryService, QWidget* parent)
    : MetricChartCard(context, parent), battery_(batteryService), value_(text("--", 14, QFont::DemiBold)) {
    setHeader(captionRow("最大容量", value_, new Symbol("heart.fill", 10, 1, kPink)));
    sync();
}

// No fixed range or window is passed: the vertical range and time span both follow the whole
// capacity history.
void DashboardCapacityChartCard::sync() {
    value_->setText(historyText(capacityHeaderText(battery_.status().healthPercentage)));
    if (!chartInputsChanged(historyKey(battery_.capacityHistory()))) return;
    chart()->setSeries(DashboardChartSeries(chartSamples(battery_.capacityHistory()), DashboardChartMetric::capacity),
                       DashboardPalette::capacity, std::nullopt);
}

DashboardCycleChartCard::DashboardCycleChartCard(const DashboardCardContext& context, BatteryService& batteryService,
                                                 QWidget* parent)
    : MetricChartCard(context, parent), battery_(batteryService), value_(text("--", 14, QFont::DemiBold)) {
    setHeader(captionRow("电池循环", value_, new Symbol("clock.arrow.circlepath", 10, kSecondary)));
    sync();
}

void DashboardCycleChartCard::sync() {
    value_->setText(historyText(cycleHeaderText(battery_.status().cycleCount)));
    // As with capacity, the range and time span both follow the whole cycle history.
    if (!chartInputsChanged(historyKey(battery_.cycleHistory()))) return;
    chart()->setSeries(DashboardChartSeries(chartSamples(battery_.cycleHistory()), DashboardChartMetric::cycles),
                       DashboardPalette::cycle, std::nullopt);
}

}  // namespace kelvara::app
