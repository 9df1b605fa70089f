/*
 * Builds and refreshes the dashboard card that lists the highest-power applications and drives
 * battery calibration through ChargeService. The constructor stacks a title row, the list, a row
 * with the last calibration date, a running panel (progress bar, progress text and stop button)
 * and the start button. Both buttons only forward clicks to the service. sync refills the list and
 * reads the service's calibration state and progress on each call, showing either the running
 * panel or the start button, never both. The constructor calls sync once so the card shows the
 * service's state before any update arrives.
 */
#include "app/charts/DashboardHighUsageCalibrationCard.h"

#include <QPainter>
#include <QPainterPath>
#include <cmath>

#include "app/charge/ChargeService.h"
#include "app/charts/DashboardCardsModel.h"
#include "app/ui/Contrast.h"
#include "app/ui/FocusRing.h"
#include "app/ui/StringTable.h"
#include "app/ui/SymbolIcons.h"

namespace kelvara::app {

namespace {

using dashboard::kSecondary;
using dashboard::Symbol;
using dashboard::text;

// Texts from the string table and the calibration model arrive as std::string; fromStdString reads
// their bytes as UTF-8.
QString calibrationText(const std::string& s) { return QString::fromStdString(s); }

// The start button: a caption, space and a play symbol in a faint capsule
// that is all hit area.
class CapsuleButton final : public QPushButton {
public:
    // The capsule's radius is half the height, so the minimum height of 30 gives rounded ends of
    // about 15 pixels.
    explicit CapsuleButton(QWidget* parent = nullptr) : QPushButton(parent) {
        setCursor(Qt::PointingHandCursor);
        setFlat(true);
        setMinimumHeight(30);
    }

protected:
    void paintEvent(QPaintEvent*) override {
        QPainter p(this);
        p.setRenderHint(QPainter::Antialiasing);
        // The half-pixel inset puts the one-pixel outline on whole pixels instead of blurring it
        // across two.
        const QRectF r = QRectF(rect()).adjusted(0.5, 0.5, -0.5, -0.5);
        QColor fill = palette().color(QPalette::WindowText);
        QColor outline = fill;
        // Fill and outline take the text colour at low opacity, so they follow light and dark
        // palettes. Pressing doubles the fill's opacity, which is the only press feedback this
        // painting gives.
        fill.setAlphaF(isDown() ? 0.1f : 0.05f);
        outline.setAlphaF(0.08f);
        p.setBrush(fill);
        p.setPen(QPen(outline, 1));
        p.drawRoundedRect(r, r.height() / 2, r.height() / 2);
        QFont f = font();
        f.setPixelSize(12);
        f.setWeight(QFont::Medium);
        p.setFont(f);
        p.setPen(palette().color(QPalette::WindowText));
        // 12 pixels of padding on each side. The caption sits at the left and the 10-pixel play
        // symbol sits flush with the inner right edge, centred vertically.
        const QRectF inner = r.adjusted(12, 0, -12, 0);
        p.drawText(inner, Qt::AlignLeft | Qt::AlignVCenter, text());
        ui::SymbolIcons::draw(p, QRectF(inner.right() - 10, inner.center().y() - 5, 10, 10), "play.fill",
                              palette().color(QPalette::WindowText));
        // The capsule is the whole button, so the ring runs just inside it.
        ui::drawFocusRingInsideCapsule(p, r, this, ui::composite(fill, palette().color(QPalette::Window)));
    }
};

}  // namespace

DashboardHighUsageCalibrationCard::DashboardHighUsageCalibrationCard(const DashboardCardContext& context,
                                                                     ChargeService& chargeService, QWidget* parent)
    : DashboardCard(context.main, context.reduceMotion, MetricChartCard::kLiftScale, Surface::card, parent),
      charge_(chargeService),
      zone_(context.zone),
      list_(new HighUsageList(kListLimit, true)),
      last_(text("-", 11, QFont::Medium)),
      running_(new QWidget),
      bar_(new QProgressBar),
      progress_(text("", 10, QFont::Normal, kSecondary)),
      stop_(new QPushButton(calibrationText(ui::localized("停止校准")))),
      start_(new CapsuleButton) {
    content()->setSpacing(10);
    auto* title = dashboard::row(5);
    title->addWidget(new Symbol("bolt.badge.clock", 11, 1));
    title->addWidget(text(ui::localized("高功耗的应用程序"), 12, QFont::DemiBold));
    title->addStretch(1);
    content()->addLayout(title);
    content()->addWidget(list_);
    content()->addSpacing(4);
    content()->addStretch(1);

    auto* last = dashboard::row(6);
    last->addWidget(text(ui::localized("上一次校准:"), 11, QFont::Normal, kSecondary));
    last->addWidget(last_);
    last->addStretch(1);
    content()->addLayout(last);

    auto* running = new QVBoxLayout(running_);
    running->setContentsMargins(0, 0, 0, 0);
    running->setSpacing(5);
    // The 0–1000 range gives the bar steps of a tenth of a percent; sync scales barFraction by
    // 1000 to match.
    bar_->setRange(0, 1000);
    bar_->setTextVisible(false);
    bar_->setFixedHeight(6);
    running->addWidget(bar_);
    auto* line = dashboard::row(8);
    line->addWidget(progress_);
    line->addStretch(1);
    QFont f = stop_->font();
    f.setPixelSize(11);
    f.setWeight(QFont::Medium);
    stop_->setFont(f);
    line->addWidget(stop_);
    running->addLayout(line);
    content()->addWidget(running_);

    start_->setText(calibrationText(ui::localized("开始校准")));
    start_->setToolTip(calibrationText(ui::localized("校准：充满至 100% 后放电到校准目标，再回充，帮助系统重新估计电量")));
    content()->addWidget(start_);

    // Clicks only ask the service to start or stop. The buttons trade places on the next sync,
    // which reads isCalibrating.
    connect(stop_, &QPushButton::clicked, this, [this] { charge_.stopCalibration(); });
    connect(start_, &QPushButton::clicked, this, [this] { charge_.startCalibration(); });
    // The first fill uses an empty list with measuring false; the calibration parts already show
    // the service's current state.
    sync({}, false);
}

// The card reads ChargeService only here, so sync must run again whenever the calibration state or
// progress changes.
void DashboardHighUsageCalibrationCard::sync(const std::vector<HighPowerApp>& topApps, bool measuring) {
    list_->setInput(topApps, measuring);
    last_->setText(calibrationText(DashboardCalibration::lastCalibrationText(charge_.lastCalibrationDate(), zone_)));
    const bool calibrating = charge_.isCalibrating();
    running_->setVisible(calibrating);
    start_->setVisible(!calibrating);
    const double progress = charge_.calibrationProgress();
    // Example: a barFraction of 0.4235 gives lround(423.5) = 424 on the 0–1000 bar.
    bar_->setValue(int(std::lround(DashboardCalibration::barFraction(progress) * 1000)));
    progress_->setText(calibrationText(DashboardCalibration::progressText(progress)));
}

}  // namespace kelvara::app
