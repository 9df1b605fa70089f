#pragma once
// A thin capsule of equal cells, each filled with its own Tone: the sailing
// band and the temperature scale.
#include <QWidget>
#include <vector>

#include "app/settings/Tone.h"

namespace kelvara::app {

class SegmentBar final : public QWidget {
public:
    explicit SegmentBar(int height = 4, QWidget* parent = nullptr);

    void setCells(std::vector<Tone> cells);
    const std::vector<Tone>& cells() const { return cells_; }

protected:
    void paintEvent(QPaintEvent* event) override;

private:
    std::vector<Tone> cells_;
};

}  // namespace kelvara::app
