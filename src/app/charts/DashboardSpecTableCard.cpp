/*
 * Shows a SpecTableContent as a card: a symbol and title row, then a body widget of label and
 * value rows or a wrapped note. setContent does nothing for content equal to what is already
 * shown. Otherwise it deletes the old body and builds a new one, placed between the title row and
 * the stretch added in the constructor. Each value is a FittedValue, which shrinks its font before
 * it elides the text.
 */
#include "app/charts/DashboardSpecTableCard.h"

#include <QPainter>

namespace kelvara::app {

namespace {

using dashboard::kSecondary;
using dashboard::text;

// A value drawn right-aligned on one line, shrunk down to 80 % of its size
// before it is cut.
class FittedValue final : public QWidget {
public:
    explicit FittedValue(QString value) : value_(std::move(value)) {
        QFont f = font();
        f.setPixelSize(11);
        f.setWeight(QFont::Medium);
        setFont(f);
        setMinimumWidth(20);
        // The fixed vertical policy keeps each value one line high.
        setSizePolicy(QSizePolicy::Preferred, QSizePolicy::Fixed);
    }
    QSize sizeHint() const override {
        const QFontMetrics fm(font());
        // The hint is the full width at the set size, so the layout offers that much width before
        // any shrinking.
        return {fm.horizontalAdvance(value_), fm.height()};
    }

protected:
    void paintEvent(QPaintEvent*) override {
        QPainter p(this);
        QFont f = font();
        const int size = f.pixelSize();
        // This tries each pixel size from the set size down and stops at the first size that fits.
        // At 11 px it tries 11, 10, 9 and 8, since int(8.8) is 8.
        for (int px = size; px >= int(size * 0.8); --px) {
            f.setPixelSize(px);
            if (QFontMetrics(f).horizontalAdvance(value_) <= width()) break;
        }
        p.setFont(f);
        p.setPen(palette().color(QPalette::WindowText));
        // If even the smallest size is too wide, f stays at that size and the text is cut with an
        // ellipsis on the right.
        const QString shown = QFontMetrics(f).elidedText(value_, Qt::ElideRight, width());
        p.drawText(rect(), Qt::AlignRight | Qt::AlignTop, shown);
    }

private:
    QString value_;
};

}  // namespace

DashboardSpecTableCard::DashboardSpecTableCard(const DashboardCardContext& context, QWidget* parent)
    : DashboardCard(context.main, context.reduceMotion, 1.05, Surface::specTable, parent),
      icon_(new dashboard::Symbol("", 11, 1)),
      title_(text("", 12, QFont::DemiBold)) {
    content()->setSpacing(10);
    auto* title = dashboard::row(5);
    title->addWidget(icon_);
    title->addWidget(title_);
    title->addStretch(1);
    content()->addLayout(title);
    content()->addStretch(1);
}

void DashboardSpecTableCard::setContent(const SpecTableContent& next) {
    // After the first fill, a title, icon, rows and note all equal to the shown ones leave the
    // card untouched.
    if (filled_ && next.title == content_.title && next.icon == content_.icon && next.rows == content_.rows &&
        next.note == content_.note) {
        return;
    }
    filled_ = true;
    content_ = next;
    icon_->setName(next.icon);
    title_->setText(QString::fromStdString(next.title));
    // The old body is taken out of the layout before it is deleted, so the layout holds no item
    // for a deleted widget.
    if (body_) {
        content()->removeWidget(body_);
        delete body_;
        body_ = nullptr;
    }
    // With neither rows nor a note, the card shows only its title row.
    if (next.rows.empty() && !next.note) return;
    body_ = new QWidget(this);
    auto* stack = new QVBoxLayout(body_);
    stack->setContentsMargins(0, 0, 0, 0);
    stack->setSpacing(5);
    // Rows take precedence, so the note shows only when there are no rows.
    if (!next.rows.empty()) {
        for (const auto& row : next.rows) {
            auto* line = dashboard::row(8);
            line->addWidget(text(row.label, 11, QFont::Normal, kSecondary), 0, Qt::AlignTop);
            // The value gets stretch factor 1, so it takes the width the label leaves and draws
            // right-aligned within it.
            line->addWidget(new FittedValue(QString::fromStdString(row.value)), 1, Qt::AlignTop);
            stack->addLayout(line);
        }
    } else {
        auto* note = text(*next.note, 11, QFont::Normal, kSecondary);
        note->setWordWrap(true);
        stack->addWidget(note);
    }
    // Index 1 is after the title row and before the stretch, so the body sits under the title with
    // the free space below it.
    content()->insertWidget(1, body_);
}

}  // namespace kelvara::app
