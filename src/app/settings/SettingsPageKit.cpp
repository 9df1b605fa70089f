/*
 * Builds the shared pieces of the settings pages: font, label and slider factories, palette
 * queries, and three self-painted widgets (a pill button, a rounded panel and a segmented
 * control), plus the section-card helper. Each widget keeps its own state and repaints with
 * update() when a setter changes it. Colours come from the widget's current palette at paint time,
 * so a palette change shows on the next repaint. PillButton and SegmentedControl report only
 * through the callback given at construction.
 */
#include "app/settings/SettingsPageKit.h"

#include <QHBoxLayout>
#include <QMouseEvent>
#include <QPushButton>
#include <QVBoxLayout>
#include <QPainter>
#include <QPainterPath>
#include <cmath>

#include "app/settings/SectionHeaderView.h"
#include "app/ui/Contrast.h"
#include "app/ui/ControlStyle.h"
#include "app/ui/FocusRing.h"
#include "app/ui/SymbolIcons.h"

namespace kelvara::app::page {

// The size is used as a pixel size, not a point size, rounded to the nearest integer with halves
// rounded away from zero: 12.5 gives 13 and 11.4 gives 11.
QFont font(double size, QFont::Weight weight) {
    QFont f;
    f.setPixelSize(static_cast<int>(std::lround(size)));
    f.setWeight(weight);
    return f;
}

TintLabel* label(const std::string& text, double size, QFont::Weight weight, Tone tone, QWidget* parent,
                 std::optional<QColor> fixed, bool wraps) {
    // The label is parented to parent, so Qt owns it. The optional fixed colour replaces the
    // tone's colour.
    auto* l = new TintLabel(QString::fromStdString(text), size, weight, tone, parent);
    if (fixed) l->setFixedColor(*fixed);
    l->setWordWrap(wraps);
    return l;
}

QSlider* slider(int from, int to, QWidget* parent) {
    auto* s = new QSlider(Qt::Horizontal, parent);
    ui::applyControlStyle(s);
    // With both single and page steps at 1, keys and clicks on the groove each move the value by
    // exactly one.
    s->setRange(from, to);
    s->setSingleStep(1);
    s->setPageStep(1);
    return s;
}

QColor accent(const QWidget* w) { return w->palette().color(QPalette::Highlight); }

// QColor lightness runs from 0 to 255. A window colour below the midpoint of 128 counts as a dark
// appearance.
bool isDark(const QWidget* w) { return w->palette().color(QPalette::Window).lightness() < 128; }

}  // namespace kelvara::app::page

namespace kelvara::app::page {

PillButton::PillButton(std::string symbol, std::string text, Style style, std::function<void()> action,
                       QWidget* parent)
    : QWidget(parent), symbol_(std::move(symbol)), text_(std::move(text)), style_(style), action_(std::move(action)) {
    setFont(page::font(style_.textSize, QFont::Medium));
    setCursor(Qt::PointingHandCursor);
    // The accessible name follows the visible text. setText keeps the two in step.
    setAccessibleName(QString::fromStdString(text_));
}

void PillButton::setSymbol(std::string symbol) {
    symbol_ = std::move(symbol);
    // updateGeometry lets the layout pick up the new sizeHint, because adding or removing a symbol
    // changes the width.
    updateGeometry();
    update();
}

void PillButton::setText(std::string text) {
    text_ = std::move(text);
    setAccessibleName(QString::fromStdString(text_));
    updateGeometry();
    update();
}

void PillButton::click() {
    // Clicking a disabled button does nothing, and so does a button built without an action.
    if (isEnabled() && action_) action_();
}

QSize PillButton::sizeHint() const {
    const QFontMetrics m(font());
    // The symbol's space is counted only when there is a symbol. With the defaults and a 50 px
    // text, w = 12*2 + (11+6) + 50 = 91, and h = 6*2 + max(font height, 11).
    const double symbol = symbol_.empty() ? 0 : style_.symbolSize + style_.spacing;
    const double w = style_.padX * 2 + symbol + m.horizontalAdvance(QString::fromStdString(text_));
    const double h = style_.padY * 2 + std::max<double>(m.height(), style_.symbolSize);
    // Rounding up means the text never gets clipped by a fraction of a pixel.
    return {static_cast<int>(std::ceil(w)), static_cast<int>(std::ceil(h))};
}

QColor PillButton::tint() const {
    switch (style_.tint) {
        case Style::Tint::accent: return accent(this);
        case Style::Tint::fixed: return style_.fixed;
        // The text tint breaks out of the switch so that it, and any unlisted value, falls through
        // to the palette's window-text colour.
        case Style::Tint::text: break;
    }
    return palette().color(QPalette::WindowText);
}

void PillButton::paintEvent(QPaintEvent*) {
    QPainter p(this);
    p.setRenderHint(QPainter::Antialiasing);
    // The opacity applies to everything painted afterwards: fill, symbol and text.
    if (!isEnabled()) p.setOpacity(0.5);
    const QColor c = tint();
    if (style_.fillOpacity) {
        // The fill uses fillColor if one is set, otherwise the tint. Only its alpha is replaced by
        // fillOpacity, so a fill colour's own alpha is discarded.
        QColor fill = style_.fillColor.value_or(c);
        fill.setAlphaF(static_cast<float>(*style_.fillOpacity));
        p.setPen(Qt::NoPen);
        p.setBrush(fill);
        p.drawRoundedRect(QRectF(rect()), style_.radius, style_.radius);
    }
    // The symbol and text are laid out left to right from padX, and x advances past the symbol and
    // its spacing. The text rectangle fills the rest of the width and is vertically centred.
    double x = style_.padX;
    if (!symbol_.empty()) {
        const double s = style_.symbolSize;
        ui::SymbolIcons::draw(p, QRectF(x, (height() - s) / 2, s, s), symbol_, c);
        x += s + style_.spacing;
    }
    p.setPen(c);
    p.setFont(font());
    p.drawText(QRectF(x, 0, width() - x, height()), Qt::AlignVCenter | Qt::AlignLeft,
               QString::fromStdString(text_));
}

void PillButton::mouseReleaseEvent(QMouseEvent* event) {
    // A click fires only if the left button is released inside the widget, so dragging off the
    // button before release cancels it.
    if (event->button() == Qt::LeftButton && rect().contains(event->position().toPoint())) click();
}

void PillButton::changeEvent(QEvent* event) {
    // The button repaints on enable or disable because paintEvent dims itself at half opacity. The
    // base class still gets the event.
    if (event->type() == QEvent::EnabledChange) update();
    QWidget::changeEvent(event);
}

RoundedPanel::RoundedPanel(double radius, double fillOpacity, QWidget* parent, std::optional<QColor> fill)
    : QWidget(parent), radius_(radius), fillOpacity_(fillOpacity), fill_(fill) {}

void RoundedPanel::setFill(std::optional<QColor> fill, double opacity) {
    fill_ = fill;
    fillOpacity_ = opacity;
    update();
}

void RoundedPanel::setBorder(std::optional<QColor> color, double width) {
    border_ = color;
    borderWidth_ = width;
    update();
}

void RoundedPanel::paintEvent(QPaintEvent*) {
    QPainter p(this);
    p.setRenderHint(QPainter::Antialiasing);
    QColor fill = fill_.value_or(palette().color(QPalette::Base));
    // The opacity multiplies the colour's existing alpha. A fill at alpha 0.5 with opacity 0.4 is
    // drawn at 0.2.
    fill.setAlphaF(static_cast<float>(fill.alphaF() * fillOpacity_));
    // The rectangle is inset by half the border width, so the stroke, which is centred on the
    // path, stays inside the widget. Without a border there is no inset.
    const double inset = border_ ? borderWidth_ / 2 : 0;
    const QRectF r = QRectF(rect()).adjusted(inset, inset, -inset, -inset);
    p.setPen(border_ ? QPen(*border_, borderWidth_) : QPen(Qt::NoPen));
    p.setBrush(fill);
    p.drawRoundedRect(r, radius_, radius_);
}

}  // namespace kelvara::app::page

namespace kelvara::app::page {

SettingsCard* sectionCard(QWidget* parent, int spacing, const std::string& title, const std::string& icon,
                          const std::string& description) {
    // The header is the card's first child, and later children go below it in card->column().
    auto* card = new SettingsCard(CardFrame::grayOutlined, spacing, parent);
    card->column()->addWidget(new SectionHeaderView(title, icon, description, card));
    return card;
}

}  // namespace kelvara::app::page

namespace kelvara::app::page {

namespace {

// One segment, drawn from the palette so that the current choice stands
// apart from the others in either appearance.
class Segment final : public QPushButton {
public:
    enum class Edge { leading, middle, trailing, only };
    Segment(const QString& text, Edge edge, QWidget* parent) : QPushButton(text, parent), edge_(edge) {
        setCheckable(true);
        setCursor(Qt::PointingHandCursor);
    }
    QSize sizeHint() const override {
        const QFontMetrics m(font());
        // The hint is 20 px wider than the text and 10 px taller than a line. The control's layout
        // expands segments beyond it.
        return {m.horizontalAdvance(text()) + 20, m.height() + 10};
    }

protected:
    void paintEvent(QPaintEvent*) override {
        const auto colors = ui::ControlColors::of(palette());
        QPainter p(this);
        p.setRenderHint(QPainter::Antialiasing);
        // The half-pixel inset puts the 1 px outline on pixel centres, so it draws crisp.
        const QRectF r = QRectF(rect()).adjusted(0.5, 0.5, -0.5, -0.5);
        constexpr double kRadius = 6;
        const bool roundLeft = edge_ == Edge::leading || edge_ == Edge::only;
        const bool roundRight = edge_ == Edge::trailing || edge_ == Edge::only;
        // The shape is a rounded rectangle with square rectangles laid over each inner side.
        // Winding fill unites them, and simplified() merges them into one outline so the stroke
        // draws no seam where the pieces overlap.
        const auto shapeIn = [&](const QRectF& box, double radius) {
            QPainterPath shape;
            shape.setFillRule(Qt::WindingFill);
            shape.addRoundedRect(box, radius, radius);
            // Inner sides are square.
            if (!roundLeft) shape.addRect(QRectF(box.left(), box.top(), radius, box.height()));
            if (!roundRight) shape.addRect(QRectF(box.right() - radius, box.top(), radius, box.height()));
            return shape.simplified();
        };
        const QPainterPath shape = shapeIn(r, kRadius);
        QColor fill = isChecked() ? colors.selectedSegment : colors.segmentBackground;
        // Only the fill is dimmed when disabled. The outline and text keep their colours.
        if (!isEnabled()) fill.setAlphaF(0.5f);
        p.fillPath(shape, fill);
        p.setPen(QPen(colors.track, 1));
        p.drawPath(shape);
        p.setPen(isChecked() ? colors.selectedText : colors.segmentText);
        p.setFont(font());
        p.drawText(rect(), Qt::AlignCenter, text());
        // Segments abut, so the ring runs just inside the focused one.
        if (ui::showsFocusRing(this)) {
            // The ring rectangle and its radius shrink by the same amount, so the ring follows the
            // segment's outline at a constant distance.
            const double room = ui::kFocusRingRoom + 0.5;
            ui::drawFocusRing(p, shapeIn(r.adjusted(room, room, -room, -room), kRadius - room), palette(), fill);
        }
    }

private:
    Edge edge_;
};

}  // namespace

SegmentedControl::SegmentedControl(const std::vector<std::string>& labels, std::function<void(std::size_t)> onChoose,
                                   QWidget* parent)
    : QWidget(parent), onChoose_(std::move(onChoose)) {
    auto* row = new QHBoxLayout(this);
    row->setContentsMargins(0, 0, 0, 0);
    row->setSpacing(0);
    for (std::size_t i = 0; i < labels.size(); ++i) {
        // Three labels give leading, middle, trailing. One label gives only, rounded on both
        // sides. An empty list adds no segments.
        const auto edge = labels.size() == 1       ? Segment::Edge::only
                          : i == 0                  ? Segment::Edge::leading
                          : i + 1 == labels.size()  ? Segment::Edge::trailing
                                                    : Segment::Edge::middle;
        auto* segment = new Segment(QString::fromStdString(labels[i]), edge, this);
        segment->setFont(page::font(12));
        // Expanding width shares the row among the segments. Zero spacing makes them touch.
        segment->setSizePolicy(QSizePolicy::Expanding, QSizePolicy::Fixed);
        // clicked, not toggled: a selection shown by the page reports nothing.
        QObject::connect(segment, &QPushButton::clicked, this, [this, i] { choose(i); });
        row->addWidget(segment);
        segments_.push_back(segment);
    }
}

void SegmentedControl::setSelected(std::optional<std::size_t> index) {
    // Comparing the optional with i checks exactly the matching segment. nullopt, or an index past
    // the end, unchecks all of them.
    for (std::size_t i = 0; i < segments_.size(); ++i) segments_[i]->setChecked(index == i);
}

std::optional<std::size_t> SegmentedControl::selected() const {
    for (std::size_t i = 0; i < segments_.size(); ++i) {
        // This returns the first checked segment. setSelected checks at most one, but clicks also
        // toggle a segment's own checked state.
        if (segments_[i]->isChecked()) return i;
    }
    return std::nullopt;
}

void SegmentedControl::choose(std::size_t index) {
    // Calling this from code reports the same way as a click, and does not change which segment is
    // checked.
    if (onChoose_) onChoose_(index);
}

}  // namespace kelvara::app::page
