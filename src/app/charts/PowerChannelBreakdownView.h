#pragma once
// The channel breakdown inside the power-flow details: a heading, a note and
// one collapsible group per category. Nothing at all without channels. The
// open groups are kept by the owner, keyed by category, so they survive the
// details being rebuilt with each new snapshot. While shown, one timer
// re-evaluates when the sample turns stale, so old watts never stay up.
#include <QWidget>
#include <optional>
#include <set>
#include <vector>

#include "app/charts/PowerChannelBreakdown.h"
#include "base/Executor.h"
#include "base/Timer.h"

class QLabel;

namespace kelvara::app {

class PowerChannelBreakdownView final : public QWidget {
    Q_OBJECT
public:
    PowerChannelBreakdownView(Executor& main, std::vector<PowerChannelReading> channels,
                              std::optional<WallTime> sampledAt, std::set<PowerChannelCategory>& openGroups,
                              QWidget* parent = nullptr);

    void toggle(PowerChannelCategory category);
    bool isOpen(PowerChannelCategory category) const { return open_.count(category) > 0; }
    // The texts as shown, for tests.
    std::vector<std::string> headers() const;
    std::vector<std::string> summaries() const;
    std::vector<std::string> rowValues() const;
    bool staleTimerPending() const { return staleTimer_.isActive(); }

protected:
    void showEvent(QShowEvent* event) override;
    void hideEvent(QHideEvent* event) override;

private:
    struct GroupWidgets {
        PowerChannelCategory category;
        QWidget* header;
        QLabel* headerText;
        QLabel* summary;
        QWidget* content;
        std::vector<QLabel*> values;
        std::vector<PowerChannelReading> readings;
    };
    void refresh();
    void scheduleStale();

    Executor& main_;
    std::optional<WallTime> sampledAt_;
    std::set<PowerChannelCategory>& open_;
    std::vector<GroupWidgets> groups_;
    Timer staleTimer_;
};

}  // namespace kelvara::app
