#pragma once
// The dashboard's card of the applications drawing the most power and of
// the calibration run: its last date, and either the start button or the
// progress with the stop button.
#include <QProgressBar>
#include <QPushButton>
#include <vector>

#include "app/charts/DashboardHistoryCards.h"
#include "app/energy/HighPowerApp.h"
#include "app/panel/HighUsageList.h"

namespace kelvara::app {

class ChargeService;

class DashboardHighUsageCalibrationCard final : public DashboardCard {
public:
    static constexpr int kListLimit = 4;

    DashboardHighUsageCalibrationCard(const DashboardCardContext& context, ChargeService& chargeService,
                                      QWidget* parent = nullptr);
    void sync(const std::vector<HighPowerApp>& topApps, bool measuring);

    HighUsageList* list() const { return list_; }
    QPushButton* startButton() const { return start_; }
    QPushButton* stopButton() const { return stop_; }
    QProgressBar* progressBar() const { return bar_; }
    QString lastCalibrationText() const { return last_->text(); }
    QString progressText() const { return progress_->text(); }

private:
    ChargeService& charge_;
    const date::time_zone& zone_;
    HighUsageList* list_;
    ui::ToneLabel* last_;
    QWidget* running_;
    QProgressBar* bar_;
    ui::ToneLabel* progress_;
    QPushButton* stop_;
    QPushButton* start_;
};

}  // namespace kelvara::app
