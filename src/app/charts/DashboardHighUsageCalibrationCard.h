#pragma once
// The dashboard's card of the applications drawing the most power and of
// the calibration run: its last date, and either the start button or the
// progress with the stop button.
#include <QProgressBar>
#include <QPushButton>
#include <optional>
#include <utility>
#include <vector>

#include "app/charts/DashboardHistoryCards.h"
#include "app/energy/HighPowerApp.h"

namespace kelvara::app {

class ChargeService;

// The high-usage list's rows, or its empty state: "正在测量…" before the
// first measurement, "没有高功耗的应用程序" after one.
class DashboardHighUsageList final : public QWidget {
public:
    DashboardHighUsageList(int limit, bool compact, QWidget* parent = nullptr);
    void setItems(const std::vector<HighPowerApp>& items, bool measuring);
    // The texts shown, one per line, for tests.
    QStringList shownTexts() const;

private:
    int limit_;
    bool compact_;
    QVBoxLayout* rows_;
    std::optional<std::pair<std::vector<HighPowerApp>, bool>> shown_;
};

class DashboardHighUsageCalibrationCard final : public DashboardCard {
public:
    static constexpr int kListLimit = 4;

    DashboardHighUsageCalibrationCard(const DashboardCardContext& context, ChargeService& chargeService,
                                      QWidget* parent = nullptr);
    void sync(const std::vector<HighPowerApp>& topApps, bool measuring);

    DashboardHighUsageList* list() const { return list_; }
    QPushButton* startButton() const { return start_; }
    QPushButton* stopButton() const { return stop_; }
    QProgressBar* progressBar() const { return bar_; }
    QString lastCalibrationText() const { return last_->text(); }
    QString progressText() const { return progress_->text(); }

private:
    ChargeService& charge_;
    const date::time_zone& zone_;
    DashboardHighUsageList* list_;
    ui::ToneLabel* last_;
    QWidget* running_;
    QProgressBar* bar_;
    ui::ToneLabel* progress_;
    QPushButton* stop_;
    QPushButton* start_;
};

}  // namespace kelvara::app
