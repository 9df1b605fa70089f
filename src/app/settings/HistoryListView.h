#pragma once
// The run history as a list view over the scheduler's records: a row is
// painted only when it scrolls into view, so a month of runs costs nothing
// until it is looked at.
#include <QListView>
#include <functional>
#include <vector>

#include <date/tz.h>

#include "app/automation/TaskExecutionRecord.h"

namespace kelvara::app {

class HistoryListView final : public QListView {
public:
    static constexpr int kRowHeight = 52;
    static constexpr int kRowSpacing = 6;

    HistoryListView(std::function<const date::time_zone&()> zone, QWidget* parent = nullptr);
    void setRecords(const std::vector<TaskExecutionRecord>* records);
    // Rows the delegate has painted since the last reset (for tests).
    int paintedRows() const;
};

}  // namespace kelvara::app
