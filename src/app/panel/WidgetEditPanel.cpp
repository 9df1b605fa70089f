/*
 * Draws the widget edit panel and keeps its two chip rows in step with WidgetEditModel. The
 * constructor stacks a divider, two rows built by addRow and a footer with the drag hint and the
 * done button. Each row is a horizontal layout inside a scroll area with no scroll bars. sync asks
 * the model for both rows' chips and rebuilds them through fillRow only when the shown keys differ
 * from the last rebuild. Chip clicks call tapChip and the done button calls done on the model,
 * which is held by reference and so must outlive the panel.
 */
#include "app/panel/WidgetEditPanel.h"

#include <QFontMetricsF>
#include <QHBoxLayout>
#include <QPainter>
#include <QPainterPath>
#include <QScrollArea>
#include <QVBoxLayout>
#include <cmath>

#include "app/ui/Contrast.h"
#include "app/ui/FocusRing.h"
#include "app/ui/SymbolIcons.h"
#include "app/ui/ToneLabel.h"

namespace kelvara::app {

namespace {


// Sizes are set in pixels, so the metrics used by sizeHint and chipHeight match the painting
// exactly; every call starts from a default QFont, so the family follows the application's.
QFont editPanelFont(int size, QFont::Weight weight) {
    QFont f;
    f.setPixelSize(size);
    f.setWeight(weight);
    return f;
}

// A capsule button is its whole rect, so the keyboard's ring runs just
// inside it, over behind.
void drawInnerFocusRing(QPainter& p, const QWidget* button, const QColor& behind) {
    // With no ring to show, nothing is drawn; otherwise the rect is inset by kFocusRingRoom on
    // every side and given a radius of half its height, so the ring stays a capsule.
    if (!ui::showsFocusRing(button)) return;
    const double room = ui::kFocusRingRoom;
    const QRectF inner = QRectF(button->rect()).adjusted(room, room, -room, -room);
    QPainterPath ringed;
    ringed.addRoundedRect(inner, inner.height() / 2, inner.height() / 2);
    ui::drawFocusRing(p, ringed, button->palette(), behind);
}

// The thin rule at the top of the panel.
class Divider final : public QWidget {
public:
    explicit Divider(QWidget* parent) : QWidget(parent) { setFixedHeight(1); }

protected:
    void paintEvent(QPaintEvent*) override {
        QPainter p(this);
        QColor c = palette().color(QPalette::WindowText);
        // Alpha 0.2 × 0.4 = 0.08 of the text colour, so the rule follows light and dark palettes
        // without a colour of its own.
        c.setAlphaF(0.2f * 0.4f);
        p.fillRect(rect(), c);
    }
};

}  // namespace

// The model's chip is copied, so the button keeps its key, symbol and title after the vector it
// came from is gone; the fixed size keeps the row layout from stretching it.
WidgetChip::WidgetChip(const WidgetEditModel::Chip& chip, QWidget* parent) : QAbstractButton(parent), chip_(chip) {
    setToolTip(QString::fromStdString(chip_.tooltip));
    setAccessibleName(QString::fromStdString(chip_.title));
    setCursor(Qt::PointingHandCursor);
    setFixedSize(sizeHint());
}

// 8 px above and below one line of the 12 px medium font, rounded up; addRow sizes the scroll
// strip from this same value.
int WidgetChip::chipHeight() { return int(std::ceil(8 + QFontMetricsF(editPanelFont(12, QFont::Medium)).height() + 8)); }

QSize WidgetChip::sizeHint() const {
    const QFontMetricsF fm(editPanelFont(12, QFont::Medium));
    // 12 px lead, 11 px symbol, 5 px gap, the title's advance and a 12 px tail; paintEvent uses
    // the same numbers, so a title 40 px wide gives a chip ceil(80) = 80 px wide.
    const double w = 12 + 11 + 5 + fm.horizontalAdvance(QString::fromStdString(chip_.title)) + 12;
    return QSize(int(std::ceil(w)), chipHeight());
}

void WidgetChip::paintEvent(QPaintEvent*) {
    QPainter p(this);
    p.setRenderHint(QPainter::Antialiasing);
    QPainterPath shape;
    // The radius is capped at 18 px, so any chip shorter than 36 px is drawn as a full capsule.
    const double radius = std::min(18.0, height() / 2.0);
    shape.addRoundedRect(QRectF(rect()), radius, radius);
    QColor fill = palette().color(QPalette::Highlight);
    // Only the accent fill takes the chip's opacity; the symbol and title stay opaque white.
    fill.setAlphaF(float(chip_.opacity));
    p.fillPath(shape, fill);
    ui::SymbolIcons::draw(p, QRectF(12, (height() - 11) / 2.0, 11, 11), chip_.symbol, Qt::white);
    p.setFont(editPanelFont(12, QFont::Medium));
    p.setPen(Qt::white);
    // The text area starts at 12 + 11 + 5 = 28, just past the symbol, and stops at the 12 px tail.
    p.drawText(QRectF(12 + 11 + 5, 0, width() - 28 - 12 + 1, height()), Qt::AlignLeft | Qt::AlignVCenter,
               QString::fromStdString(chip_.title));
    // The ring's contrast is judged against the translucent fill laid over the window colour,
    // which is what actually shows behind it.
    drawInnerFocusRing(p, this, ui::composite(fill, palette().color(QPalette::Window)));
}

WidgetEditDoneButton::WidgetEditDoneButton(QWidget* parent) : QAbstractButton(parent) {
    setText(QString::fromUtf8(WidgetEditModel::kDoneTitle));
    setCursor(Qt::PointingHandCursor);
    setFixedSize(sizeHint());
}

// update() repaints with the other fill; the size does not change.
void WidgetEditDoneButton::setReduced(bool reduced) {
    reduced_ = reduced;
    update();
}

QSize WidgetEditDoneButton::sizeHint() const {
    const QFontMetricsF fm(editPanelFont(12, QFont::Medium));
    // 12 px on each side of the text and 6 px above and below, rounded up.
    return QSize(int(std::ceil(12 + fm.horizontalAdvance(text()) + 12)), int(std::ceil(6 + fm.height() + 6)));
}

void WidgetEditDoneButton::paintEvent(QPaintEvent*) {
    QPainter p(this);
    p.setRenderHint(QPainter::Antialiasing);
    // The 0.3 px inset keeps the 0.6 px outline, which is stroked centred on the path, inside the
    // widget's rect.
    const QRectF r = QRectF(rect()).adjusted(0.3, 0.3, -0.3, -0.3);
    QPainterPath shape;
    shape.addRoundedRect(r, r.height() / 2, r.height() / 2);
    // The reduced look is an opaque button fill with no outline; the other is the base colour at
    // 55 % with a faint white edge.
    if (reduced_) {
        p.fillPath(shape, palette().color(QPalette::Button));
    } else {
        // The ultra-thin material, approximated by the base colour half through.
        QColor glass = palette().color(QPalette::Base);
        glass.setAlphaF(0.55f);
        p.fillPath(shape, glass);
        p.setPen(QPen(QColor::fromRgbF(1, 1, 1, 0.25f), 0.6));
        p.drawPath(shape);
    }
    p.setFont(editPanelFont(12, QFont::Medium));
    p.setPen(palette().color(QPalette::WindowText));
    p.drawText(rect(), Qt::AlignCenter, text());
    drawInnerFocusRing(p, this, palette().color(reduced_ ? QPalette::Button : QPalette::Base));
}

// addRow appends through layout(), which is this column, so the rows must be built after it is
// installed and in this order to sit between the divider and the footer.
WidgetEditPanel::WidgetEditPanel(WidgetEditModel& editor, QWidget* parent) : QWidget(parent), editor_(editor) {
    auto* column = new QVBoxLayout(this);
    column->setContentsMargins(0, 0, 0, 0);
    column->setSpacing(10);
    column->addWidget(new Divider(this));
    widgetRow_ = addRow(WidgetEditModel::kWidgetRowTitle);
    graphRow_ = addRow(WidgetEditModel::kGraphRowTitle);

    auto* footer = new QHBoxLayout;
    footer->setContentsMargins(0, 0, 0, 0);
    auto* hint = new ui::ToneLabel(QString::fromUtf8(WidgetEditModel::kFooter), ui::kSecondaryOpacity, this);
    hint->setFont(editPanelFont(10, QFont::Normal));
    footer->addWidget(hint);
    footer->addStretch(1);
    done_ = new WidgetEditDoneButton(this);
    // The panel only forwards the click; leaving edit mode is the model's business.
    connect(done_, &QAbstractButton::clicked, this, [this] { editor_.done(); });
    footer->addWidget(done_);
    column->addLayout(footer);
}

// Returns the strip's horizontal layout, which fillRow empties and refills; the heading and scroll
// area stay for the panel's life.
QHBoxLayout* WidgetEditPanel::addRow(const char* title) {
    auto* box = new QWidget(this);
    auto* l = new QVBoxLayout(box);
    l->setContentsMargins(0, 0, 0, 0);
    l->setSpacing(6);
    auto* heading = new ui::ToneLabel(QString::fromUtf8(title), ui::kSecondaryOpacity, box);
    heading->setFont(editPanelFont(10, QFont::Medium));
    l->addWidget(heading);
    // A sideways-scrolling strip without scroll bars; an empty row keeps
    // its height.
    auto* scroll = new QScrollArea(box);
    scroll->setFrameShape(QFrame::NoFrame);
    scroll->setHorizontalScrollBarPolicy(Qt::ScrollBarAlwaysOff);
    scroll->setVerticalScrollBarPolicy(Qt::ScrollBarAlwaysOff);
    scroll->setWidgetResizable(true);
    // No Tab stop of its own: it scrolls to the control that has the focus.
    scroll->setFocusPolicy(Qt::NoFocus);
    scroll->viewport()->setAutoFillBackground(false);
    auto* strip = new QWidget;
    auto* row = new QHBoxLayout(strip);
    row->setContentsMargins(0, 2, 0, 2);
    row->setSpacing(8);
    // This first stretch is removed by the first fillRow, which adds one back after the chips so
    // they stay left-aligned.
    row->addStretch(1);
    scroll->setWidget(strip);
    strip->setAutoFillBackground(false);
    // One chip plus the row's 2 px top and bottom margins, so chips fit without vertical scrolling
    // and an empty row keeps the same height.
    scroll->setFixedHeight(WidgetChip::chipHeight() + 4);
    l->addWidget(scroll);
    layout()->addWidget(box);
    return row;
}

void WidgetEditPanel::fillRow(QHBoxLayout* row, const std::vector<PopoverWidgetKey>& keys) {
    // Every item goes, the trailing stretch too. Chips are hidden at once but deleted later,
    // because a chip whose click led to this rebuild may still be inside its signal.
    while (row->count() > 0) {
        auto* item = row->takeAt(0);
        if (auto* w = item->widget()) {
            w->hide();
            w->deleteLater();
        }
        delete item;
    }
    // A layout's parentWidget is the widget it manages, here the strip that the new chips join.
    QWidget* strip = row->parentWidget();
    for (const auto& chip : editor_.row(keys)) {
        auto* button = new WidgetChip(chip, strip);
        // The key is copied into the lambda; a reference to the loop's chip would dangle once the
        // loop moves on.
        const auto key = chip.key;
        connect(button, &QAbstractButton::clicked, this, [this, key] { editor_.tapChip(key); });
        row->addWidget(button);
        // A child added to a parent that is already visible stays hidden until shown.
        button->show();
    }
    row->addStretch(1);
}

void WidgetEditPanel::sync(bool reduced) {
    done_->setReduced(reduced);
    std::vector<PopoverWidgetKey> chips;
    for (const auto& c : editor_.row(WidgetEditModel::widgetRowKeys())) chips.push_back(c.key);
    for (const auto& c : editor_.row(WidgetEditModel::graphRowKeys())) chips.push_back(c.key);
    // The reduced look is applied on every call, but rows are rebuilt only when the keys change;
    // the first call always rebuilds because shownChips_ starts empty, and no vector equals an
    // empty optional.
    if (chips == shownChips_) return;
    shownChips_ = chips;
    fillRow(widgetRow_, WidgetEditModel::widgetRowKeys());
    fillRow(graphRow_, WidgetEditModel::graphRowKeys());
}

std::vector<WidgetChip*> WidgetEditPanel::chips() const {
    std::vector<WidgetChip*> out;
    for (auto* row : {widgetRow_, graphRow_}) {
        for (int i = 0; i < row->count(); ++i) {
            // qobject_cast skips the stretch, whose widget() is null.
            if (auto* chip = qobject_cast<WidgetChip*>(row->itemAt(i)->widget())) out.push_back(chip);
        }
    }
    return out;
}

}  // namespace kelvara::app
