#pragma once
// Draws one small history graph: a header line (symbol, title, caption)
// over a 44 pt area with the filled line, or its placeholder below two
// samples.
#include <QWidget>

#include "app/panel/PopoverGraphModel.h"

namespace kelvara::app {

class PopoverGraphView : public QWidget {
    Q_OBJECT
public:
    explicit PopoverGraphView(QWidget* parent = nullptr);
    void setGraph(PopoverGraph graph);
    const PopoverGraph& graph() const { return graph_; }
    QSize sizeHint() const override;

protected:
    void paintEvent(QPaintEvent* event) override;

private:
    PopoverGraph graph_;
};

}  // namespace kelvara::app
