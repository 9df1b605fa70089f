#pragma once
// The list of the applications drawing the most power, as the panel, the
// dashboard and the energy-use page show it: the first rows up to a limit,
// or one line saying the list is still being measured or empty. Stateless
// apart from its inputs; setInput redraws only when they change what shows.
#include <QWidget>
#include <vector>

#include "app/panel/HighUsageListModel.h"

class QVBoxLayout;

namespace kelvara::app {

class HighUsageRow;

class HighUsageList final : public QWidget {
    Q_OBJECT
public:
    HighUsageList(int limit, bool compact, QWidget* parent = nullptr);

    void setInput(const std::vector<HighPowerApp>& items, bool measuring);
    const HighUsageListModel& model() const { return model_; }
    std::vector<HighUsageRow*> rows() const;
    // The empty-list line, or null while rows show.
    QWidget* emptyLabel() const { return empty_; }

private:
    void rebuild();

    int limit_;
    bool compact_;
    HighUsageListModel model_;
    bool built_ = false;
    QVBoxLayout* layout_ = nullptr;
    QWidget* empty_ = nullptr;
};

}  // namespace kelvara::app
