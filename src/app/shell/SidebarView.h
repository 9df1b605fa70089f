#pragma once
// The settings window's sidebar: the groups of SidebarGroup::all() with their
// titles as headers, one row per page with its symbol. Choosing a row
// reports its section. Rows and headers are inset from the window's edge,
// and everything is drawn in the palette's colours when it paints, so the
// sidebar follows a light or dark switch.
#include <QListWidget>
#include <functional>

#include "app/shell/SidebarSection.h"

namespace kelvara::app {

class SidebarView final : public QListWidget {
public:
    // Insets of the sidebar's own drawing, in points.
    static constexpr int kSideInset = 10;    // selection to the sidebar's edges
    static constexpr int kContentInset = 8;  // symbol or header text to the selection's edge
    static constexpr int kSymbolSize = 16;
    static constexpr int kSymbolGap = 8;

    explicit SidebarView(std::function<void(SidebarSection)> onSelect, QWidget* parent = nullptr);

    // Marks the row of section without reporting it back.
    void setSelectedSection(SidebarSection section);
    std::optional<SidebarSection> sectionAt(int row) const;
    // Where a row draws its symbol, in the viewport's coordinates.
    QRect symbolRect(int row) const;

protected:
    // A click on blank space or on a group header keeps the current page's
    // row highlighted.
    QItemSelectionModel::SelectionFlags selectionCommand(const QModelIndex& index,
                                                         const QEvent* event = nullptr) const override;

private:
    void addHeader(const std::string& title);
    void addRow(SidebarSection section);

    std::function<void(SidebarSection)> onSelect_;
    bool updating_ = false;
};

}  // namespace kelvara::app
