#pragma once
// The settings window's sidebar: the groups of SidebarGroup::all() with their
// titles as headers, one row per page. Choosing a row reports its section.
#include <QListWidget>
#include <functional>

#include "app/shell/SidebarSection.h"

namespace kelvara::app {

class SidebarView final : public QListWidget {
public:
    explicit SidebarView(std::function<void(SidebarSection)> onSelect, QWidget* parent = nullptr);

    // Marks the row of section without reporting it back.
    void setSelectedSection(SidebarSection section);
    std::optional<SidebarSection> sectionAt(int row) const;

protected:
    void changeEvent(QEvent* event) override;

private:
    void applyColors();
    void addHeader(const std::string& title);
    void addRow(SidebarSection section);

    std::function<void(SidebarSection)> onSelect_;
    bool updating_ = false;
};

}  // namespace kelvara::app
