/*
 * Builds the channel breakdown's widgets once per snapshot. The constructor lays out a heading, a
 * note and, for each group, a clickable header and a collapsible list of rows. refresh fills the
 * summary and value labels from PowerChannelBreakdown using one staleness check. While the view is
 * visible, refresh also arms staleTimer_ for the moment the sample expires. The open groups live
 * in the owner's set, which toggle edits directly.
 */
#include "app/charts/PowerChannelBreakdownView.h"

#include <QHBoxLayout>
#include <QMouseEvent>
#include <QPainter>
#include <QVBoxLayout>

#include "app/charts/DetailsWidgets.h"
#include "app/ui/StringTable.h"

namespace kelvara::app {

namespace {

// A group's header row: a disclosure triangle, the title and count, and the
// summary; a click opens or closes the group.
class GroupHeader final : public QWidget {
public:
    // The open state is read through a callback at paint time, so update() after a toggle is
    // enough to turn the triangle.
    GroupHeader(std::function<void()> onClick, std::function<bool()> isOpen, QWidget* parent)
        : QWidget(parent), onClick_(std::move(onClick)), isOpen_(std::move(isOpen)) {
        setCursor(Qt::PointingHandCursor);
    }

protected:
    void mouseReleaseEvent(QMouseEvent* e) override {
        // Acts only on a left-button release inside the header, so dragging off the header cancels
        // the click.
        if (e->button() == Qt::LeftButton && rect().contains(e->position().toPoint())) onClick_();
    }
    void paintEvent(QPaintEvent*) override {
        QPainter p(this);
        p.setRenderHint(QPainter::Antialiasing);
        QColor c = palette().color(QPalette::WindowText);
        c.setAlphaF(0.55f);
        p.setPen(Qt::NoPen);
        p.setBrush(c);
        const double cy = height() / 2.0;
        QPolygonF triangle;
        // When open, the triangle points down, 7 px wide. When closed, it points right, 7 px tall.
        if (isOpen_()) {
            triangle << QPointF(1, cy - 2) << QPointF(8, cy - 2) << QPointF(4.5, cy + 2.5);
        } else {
            triangle << QPointF(2.5, cy - 3.5) << QPointF(7, cy) << QPointF(2.5, cy + 3.5);
        }
        p.drawPolygon(triangle);
    }

private:
    std::function<void()> onClick_;
    std::function<bool()> isOpen_;
};

}  // namespace

PowerChannelBreakdownView::PowerChannelBreakdownView(Executor& main, std::vector<PowerChannelReading> channels,
                                                     std::optional<WallTime> sampledAt,
                                                     std::set<PowerChannelCategory>& openGroups, QWidget* parent)
    : QWidget(parent), main_(main), sampledAt_(sampledAt), open_(openGroups), staleTimer_(main) {
    auto* column = new QVBoxLayout(this);
    column->setContentsMargins(0, 0, 0, 0);
    column->setSpacing(6);
    // With no channels there are no groups, so a later refresh has nothing to fill and arms no
    // timer.
    if (channels.empty()) {
        // Renders nothing at all.
        setFixedHeight(0);
        return;
    }
    column->addWidget(details::label(ui::localized(PowerChannelBreakdown::kHeading), 11, QFont::DemiBold, 1, this));
    column->addWidget(details::label(ui::localized(PowerChannelBreakdown::kNote), 10, QFont::Normal,
                                     details::kSecondary, this, true));

    for (auto& group : PowerChannelBreakdown::groups(channels)) {
        const auto category = group.category;
        // The readings are copied into GroupWidgets, because refresh needs them after the local
        // groups are gone.
        GroupWidgets w{category, nullptr, nullptr, nullptr, nullptr, {}, group.readings};
        auto* header = new GroupHeader([this, category] { toggle(category); },
                                       [this, category] { return isOpen(category); }, this);
        auto* row = new QHBoxLayout(header);
        row->setContentsMargins(12, 0, 0, 0);
        w.headerText = details::label(group.header, 11, QFont::Normal, 1, header);
        row->addWidget(w.headerText);
        row->addStretch(1);
        w.summary = details::label("", 11, QFont::Normal, details::kSecondary, header);
        row->addWidget(w.summary);
        w.header = header;
        column->addWidget(header);

        w.content = new QWidget(this);
        auto* rows = new QVBoxLayout(w.content);
        rows->setContentsMargins(12, 3, 0, 3);
        rows->setSpacing(5);
        for (const auto& r : group.readings) {
            auto* cell = new QWidget(w.content);
            auto* lines = new QVBoxLayout(cell);
            lines->setContentsMargins(0, 0, 0, 0);
            lines->setSpacing(1);
            auto* top = new QHBoxLayout;
            auto* name = details::label(r.name, 10, QFont::Normal, 1, cell);
            // An ignored horizontal policy lets a long name shrink instead of widening the row and
            // pushing the value out.
            name->setSizePolicy(QSizePolicy::Ignored, QSizePolicy::Preferred);
            top->addWidget(name, 1);
            auto* value = details::label("", 10, QFont::Normal, 1, cell);
            top->addWidget(value);
            lines->addLayout(top);
            lines->addWidget(details::label(r.selectionNote, 10, QFont::Normal, details::kSecondary, cell, true));
            cell->setAccessibleName(QString::fromStdString(r.name));
            rows->addWidget(cell);
            // values stays parallel to readings: value i belongs to reading i, which refresh
            // relies on.
            w.values.push_back(value);
        }
        // The initial visibility comes from the owner's set, so a rebuilt view reopens the same
        // groups.
        w.content->setVisible(isOpen(category));
        column->addWidget(w.content);
        groups_.push_back(std::move(w));
    }
    refresh();
}

void PowerChannelBreakdownView::toggle(PowerChannelCategory category) {
    // Flips the state: if erase removes nothing, the category was closed and is inserted.
    if (!open_.erase(category)) open_.insert(category);
    for (auto& g : groups_) {
        if (g.category != category) continue;
        g.content->setVisible(isOpen(category));
        // Repaints the header so its triangle follows the new state.
        g.header->update();
    }
}

void PowerChannelBreakdownView::refresh() {
    // Staleness is evaluated once, so every group and row in one refresh agrees.
    const bool stale = PowerChannelBreakdown::isStale(sampledAt_, main_.wallNow());
    for (auto& g : groups_) {
        g.summary->setText(QString::fromStdString(PowerChannelBreakdown::summary(g.readings, stale)));
        for (std::size_t i = 0; i < g.readings.size(); ++i) {
            g.values[i]->setText(QString::fromStdString(PowerChannelBreakdown::rowValue(g.readings[i], stale)));
        }
    }
    // The timer is armed only while visible. showEvent runs refresh again when the view appears.
    if (isVisible()) scheduleStale();
}

void PowerChannelBreakdownView::scheduleStale() {
    // Cancels any earlier deadline before computing a new one.
    staleTimer_.stop();
    if (groups_.empty()) return;
    const WallTime now = main_.wallNow();
    const auto at = PowerChannelBreakdown::staleAt(sampledAt_, now);
    // An already stale sample gets no timer, because its text cannot change any more.
    if (!at) return;
    // Just past the boundary: a sample exactly 3.0 s old is still current.
    const Duration wait = Duration(*at - now) + seconds(0.001);
    // For example, a sample 1.2 s old waits 1.801 s. On firing, refresh finds the sample stale and
    // scheduleStale arms nothing further.
    staleTimer_.start(wait, false, [this] { refresh(); });
}

void PowerChannelBreakdownView::showEvent(QShowEvent* e) {
    QWidget::showEvent(e);
    // Brings the text up to the current staleness and arms the timer.
    refresh();
}

void PowerChannelBreakdownView::hideEvent(QHideEvent* e) {
    QWidget::hideEvent(e);
    // No deadline is kept while hidden.
    staleTimer_.stop();
}

std::vector<std::string> PowerChannelBreakdownView::headers() const {
    std::vector<std::string> out;
    for (const auto& g : groups_) out.push_back(g.headerText->text().toStdString());
    return out;
}

std::vector<std::string> PowerChannelBreakdownView::summaries() const {
    std::vector<std::string> out;
    for (const auto& g : groups_) out.push_back(g.summary->text().toStdString());
    return out;
}

std::vector<std::string> PowerChannelBreakdownView::rowValues() const {
    std::vector<std::string> out;
    for (const auto& g : groups_) {
        for (auto* v : g.values) out.push_back(v->text().toStdString());
    }
    return out;
}

}  // namespace kelvara::app
