#pragma once
// Draws a SpecTable: header, then two top-aligned columns of rows.
#include <QWidget>

#include "app/panel/SpecTable.h"

namespace kelvara::app {

class SpecTableView : public QWidget {
    Q_OBJECT
public:
    explicit SpecTableView(QWidget* parent = nullptr);
    // A table with the same rows repaints only the rows whose text changed.
    void setTable(SpecTable table);
    const SpecTable& table() const { return table_; }
    QSize sizeHint() const override;
    // Where a column's rows start: the two columns share the width equally,
    // so neither moves as the values change.
    double columnLeft(int column) const;

protected:
    void paintEvent(QPaintEvent* event) override;

private:
    double rowsTop() const;
    double rowHeight() const;
    QRect rowRect(int column, std::size_t row) const;

    SpecTable table_;
};

}  // namespace kelvara::app
