/*
 * Shows task-run records in a QListView whose model only counts rows and whose delegate draws each
 * visible row itself. The model keeps a borrowed pointer to the caller's vector, so that vector
 * must outlive the view or be replaced through setRecords. data() returns nothing; every paint
 * builds a HistoryRowModel from the record. The delegate counts its paints and setRecords resets
 * the count, which paintedRows reports.
 */
#include "app/settings/HistoryListView.h"

#include <QAbstractListModel>
#include <QPainter>
#include <QPainterPath>
#include <QStyledItemDelegate>

#include "app/settings/HistoryRowModel.h"
#include "app/settings/QtTone.h"
#include "app/ui/SymbolIcons.h"

namespace kelvara::app {

namespace {

class RecordsModel final : public QAbstractListModel {
public:
    const std::vector<TaskExecutionRecord>* records = nullptr;
    int rowCount(const QModelIndex& parent) const override {
        // A flat list: a valid parent index or a null records pointer both give zero rows.
        return parent.isValid() || !records ? 0 : static_cast<int>(records->size());
    }
    QVariant data(const QModelIndex&, int) const override { return {}; }
    // The pointer swap is wrapped in begin/endResetModel so the view drops its cached rows and
    // asks rowCount again.
    void reset(const std::vector<TaskExecutionRecord>* r) {
        beginResetModel();
        records = r;
        endResetModel();
    }
};

class RowDelegate final : public QStyledItemDelegate {
public:
    RowDelegate(RecordsModel& model, std::function<const date::time_zone&()> zone, QObject* parent)
        : QStyledItemDelegate(parent), model_(model), zone_(std::move(zone)) {}
    // mutable because paint is const yet must count.
    mutable int painted = 0;

    QSize sizeHint(const QStyleOptionViewItem& option, const QModelIndex&) const override {
        // Every row is kRowHeight + kRowSpacing = 58 px tall; paint cuts the 6 px of spacing off
        // the bottom.
        return {option.rect.width(), HistoryListView::kRowHeight + HistoryListView::kRowSpacing};
    }

    void paint(QPainter* p, const QStyleOptionViewItem& option, const QModelIndex& index) const override {
        // Skips indexes past the vector's end, for example when the vector shrank without a
        // setRecords call.
        if (!model_.records || index.row() >= static_cast<int>(model_.records->size())) return;
        ++painted;
        // The row model is rebuilt on every paint, and zone_ is called each time.
        const auto m = HistoryRowModel::make((*model_.records)[static_cast<std::size_t>(index.row())], zone_());
        const QPalette& pal = option.palette;
        const QRectF row = QRectF(option.rect).adjusted(0, 0, 0, -HistoryListView::kRowSpacing);
        p->save();
        p->setRenderHint(QPainter::Antialiasing);
        QPainterPath bg;
        bg.addRoundedRect(row, 8, 8);
        p->fillPath(bg, toQColor(Tone(Tint::controlBackground, 0.5), pal));
        const QColor result = toQColor(m.resultTone, pal);
        // A 28 px circle, 10 px in from the left and centered vertically; the icon inset by 7 on
        // each side is 14 px.
        const QRectF badge(row.left() + 10, row.center().y() - 14, 28, 28);
        p->setPen(Qt::NoPen);
        p->setBrush(toQColor(m.resultTone.at(0.1), pal));
        p->drawEllipse(badge);
        ui::SymbolIcons::draw(*p, badge.adjusted(7, 7, -7, -7), m.symbol, result);

        const double textLeft = badge.right() + 12;
        const double trailing = row.right() - 10;
        QFont small = p->font();
        small.setPointSizeF(11);
        const QFontMetricsF timeMetrics(small);
        // The time column's width comes from the 11 pt time text plus 4 px, and the result text on
        // the second line is drawn into that same width.
        const double timeWidth = timeMetrics.horizontalAdvance(QString::fromStdString(m.timeText)) + 4;
        QFont name = p->font();
        name.setPointSizeF(12);
        name.setWeight(QFont::Medium);
        p->setFont(name);
        p->setPen(toQColor(Tint::primary, pal));
        // The name gets the room from textLeft up to 12 px before the time column. For a 400 px
        // row at x 0: trailing 390, badge right 38, textLeft 50, so with timeWidth 70 the width is
        // 390 - 70 - 12 - 50 = 258.
        const QRectF textRect(textLeft, row.top() + 8, trailing - timeWidth - 12 - textLeft, 18);
        p->drawText(textRect, Qt::AlignLeft | Qt::AlignVCenter | Qt::TextSingleLine,
                    QFontMetricsF(name).elidedText(QString::fromStdString(m.taskName), Qt::ElideRight, textRect.width()));
        QFont message = p->font();
        message.setPointSizeF(10);
        message.setWeight(QFont::Normal);
        p->setFont(message);
        p->setPen(toQColor(Tint::secondary, pal));
        // The message line reuses the name's width and is elided the same way.
        const QRectF messageRect(textLeft, row.top() + 27, textRect.width(), 18);
        p->drawText(messageRect, Qt::AlignLeft | Qt::AlignVCenter | Qt::TextSingleLine,
                    QFontMetricsF(message).elidedText(QString::fromStdString(m.message), Qt::ElideRight,
                                                      messageRect.width()));
        p->setFont(small);
        p->drawText(QRectF(trailing - timeWidth, row.top() + 8, timeWidth, 18), Qt::AlignRight | Qt::AlignVCenter,
                    QString::fromStdString(m.timeText));
        p->setFont(message);
        p->setPen(result);
        p->drawText(QRectF(trailing - timeWidth, row.top() + 27, timeWidth, 18), Qt::AlignRight | Qt::AlignVCenter,
                    QString::fromStdString(m.resultText));
        // Undoes the font, pen, brush and render hint set above, so later rows start clean.
        p->restore();
    }

private:
    RecordsModel& model_;
    std::function<const date::time_zone&()> zone_;
};

}  // namespace

HistoryListView::HistoryListView(std::function<const date::time_zone&()> zone, QWidget* parent) : QListView(parent) {
    auto* model = new RecordsModel;
    // Parented to the view so that it is deleted with it.
    model->setParent(this);
    setModel(model);
    setItemDelegate(new RowDelegate(*model, std::move(zone), this));
    // Uniform sizes let the view take one sizeHint for all rows instead of asking each one.
    setUniformItemSizes(true);
    setFrameShape(QFrame::NoFrame);
    setSelectionMode(QAbstractItemView::NoSelection);
    setVerticalScrollMode(QAbstractItemView::ScrollPerPixel);
    setViewportMargins(0, 0, 0, 0);
    viewport()->setAutoFillBackground(false);
}

void HistoryListView::setRecords(const std::vector<TaskExecutionRecord>* records) {
    // Both casts rely on the constructor having installed exactly this model and delegate.
    static_cast<RecordsModel*>(model())->reset(records);
    static_cast<RowDelegate*>(itemDelegate())->painted = 0;
}

int HistoryListView::paintedRows() const { return static_cast<RowDelegate*>(itemDelegate())->painted; }

}  // namespace kelvara::app
