/*
 * Supplies one shared proxy over Qt's Fusion style that repaints primary push buttons, check
 * boxes, push-button menu arrows and horizontal sliders from ControlColors, and passes every other
 * element to Fusion. A dynamic property set in applyPrimaryButtonStyle marks a primary button, and
 * both sizing and drawing read that property. Qt consults pixelMetric and sizeFromContents for
 * layout and hit areas. The draw overrides use the same constants, so the knob is drawn within the
 * room reserved for it.
 */
#include "app/ui/ControlStyle.h"

#include <QApplication>
#include <QPainter>
#include <QPainterPath>
#include <QProxyStyle>
#include <QPushButton>
#include <QSlider>
#include <QStyleFactory>
#include <QStyleOptionSlider>
#include <algorithm>

#include "app/ui/Contrast.h"
#include "app/ui/FocusRing.h"

namespace kelvara::ui {

namespace {

// Name of the dynamic property that marks a primary button; sizeFromContents and drawControl both
// test it.
constexpr const char* kPrimary = "kelvaraPrimary";
// Diameter of the slider knob in pixels; the slider's thickness is this plus 2.
constexpr int kKnob = 18;
constexpr double kGroove = 4;

// The icon's shape filled with color: a symbol on a filled button takes
// exactly its label's colour, whatever colour the icon was made in.
void paintShapeOf(QPainter* p, const QIcon& icon, const QRect& rect, const QColor& color) {
    // The pixmap is requested at the painter's device pixel ratio, so the tint stays sharp on
    // high-density screens.
    QPixmap shape = icon.pixmap(rect.size(), p->device()->devicePixelRatioF());
    QPainter tint(&shape);
    // SourceIn keeps the pixmap's alpha and replaces its colour, so only the icon's shape is
    // filled.
    tint.setCompositionMode(QPainter::CompositionMode_SourceIn);
    // The fill uses the device-independent size because the painter on a scaled pixmap works in
    // logical coordinates.
    tint.fillRect(QRectF(QPointF(0, 0), shape.deviceIndependentSize()), color);
    tint.end();
    p->drawPixmap(rect, shape);
}

class ControlStyle final : public QProxyStyle {
public:
    // The Fusion instance is the base style that every element not handled below falls through to.
    ControlStyle() : QProxyStyle(QStyleFactory::create(QStringLiteral("Fusion"))) {}

    QSize sizeFromContents(ContentsType type, const QStyleOption* option, const QSize& size,
                           const QWidget* widget) const override {
        QSize s = QProxyStyle::sizeFromContents(type, option, size, widget);
        // As large as before the focus ring's room was kept around the fill.
        if (type == CT_PushButton && widget && widget->property(kPrimary).toBool()) {
            // With kFocusRingRoom at 3, grow is 2 × (3 − 1) = 4 pixels in each direction.
            const int grow = 2 * (int(kFocusRingRoom) - 1);
            s += QSize(grow, grow);
        }
        return s;
    }

    int pixelMetric(PixelMetric metric, const QStyleOption* option, const QWidget* widget) const override {
        // Thickness is 2 pixels more than the knob, whose outline is drawn slightly below the
        // rect's centre.
        if (metric == PM_SliderThickness || metric == PM_SliderControlThickness) return kKnob + 2;
        if (metric == PM_SliderLength) return kKnob;
        return QProxyStyle::pixelMetric(metric, option, widget);
    }

    void drawControl(ControlElement element, const QStyleOption* option, QPainter* p,
                     const QWidget* widget) const override {
        const auto* button = qstyleoption_cast<const QStyleOptionButton*>(option);
        // The cast also rejects an option of another type, so button can be dereferenced only past
        // this test.
        if (element != CE_PushButton || !button || !widget || !widget->property(kPrimary).toBool()) {
            QProxyStyle::drawControl(element, option, p, widget);
            // Fusion shows no focus on a flat button; the ring runs just inside its edge.
            if (element == CE_PushButton && button && (button->features & QStyleOptionButton::Flat) &&
                (option->state & State_HasFocus) && (option->state & State_KeyboardFocusChange)) {
                // The ring's band reaches kFocusRingRoom outside its shape, so an inset of that
                // plus half a pixel keeps the whole ring within the button.
                const double inset = kFocusRingRoom + 0.5;
                QPainterPath inner;
                inner.addRoundedRect(QRectF(option->rect).adjusted(inset, inset, -inset, -inset), 4, 4);
                drawFocusRing(*p, inner, option->palette, option->palette.color(QPalette::Window));
            }
            return;
        }
        // The colours are derived from the palette on each paint, so a change of appearance shows
        // at the next repaint.
        const auto colors = ControlColors::of(option->palette);
        p->save();
        p->setRenderHint(QPainter::Antialiasing);
        if (!(option->state & State_Enabled)) p->setOpacity(0.5);
        QColor fill = colors.selectedSegment;
        // darker(112) divides the fill's brightness by 1.12 while the button is pressed.
        if (option->state & State_Sunken) fill = fill.darker(112);
        // The fill keeps the focus ring's room around it.
        QPainterPath shape;
        shape.addRoundedRect(QRectF(option->rect).adjusted(kFocusRingRoom, kFocusRingRoom, -kFocusRingRoom,
                                                           -kFocusRingRoom),
                             6, 6);
        p->fillPath(shape, fill);
        // Both flags are needed: HasFocus alone would also ring a button that was focused by a
        // click.
        if ((option->state & State_HasFocus) && (option->state & State_KeyboardFocusChange)) {
            drawFocusRing(*p, shape, option->palette, colors.background);
        }
        // The label in the colour that reads on the fill, the icon before it.
        const QFontMetrics metrics(option->fontMetrics);
        // Icon, gap and text are laid out by hand as one centred block; with a 16-pixel icon and
        // 50 pixels of text, the width is 16 + 6 + 50 = 72, and the block starts 36 pixels left of
        // centre.
        const int gap = button->icon.isNull() ? 0 : 6;
        const int iconWidth = button->icon.isNull() ? 0 : button->iconSize.width();
        const int width = iconWidth + gap + metrics.horizontalAdvance(button->text);
        int x = option->rect.center().x() - width / 2;
        if (iconWidth > 0) {
            // The +1 sets the icon a pixel below the vertical centre.
            const QRect iconRect(x, option->rect.center().y() - button->iconSize.height() / 2 + 1, iconWidth,
                                 button->iconSize.height());
            paintShapeOf(p, button->icon, iconRect, colors.selectedText);
            x += iconWidth + gap;
        }
        p->setPen(colors.selectedText);
        // The text box spans exactly the text's advance; TextShowMnemonic underlines the shortcut
        // letter instead of drawing the ampersand.
        p->drawText(QRect(x, option->rect.top(), width - iconWidth - gap, option->rect.height()),
                    Qt::AlignLeft | Qt::AlignVCenter | Qt::TextShowMnemonic, button->text);
        p->restore();
    }

    void drawPrimitive(PrimitiveElement element, const QStyleOption* option, QPainter* p,
                       const QWidget* widget) const override {
        // A button's menu arrow in its label's colour.
        if (element == PE_IndicatorArrowDown && qobject_cast<const QPushButton*>(widget)) {
            const QRectF r(option->rect);
            const double w = std::min(r.width(), 8.0);
            const QPointF c = r.center();
            const QPointF arrow[] = {
                {c.x() - w / 2, c.y() - w / 4}, {c.x() + w / 2, c.y() - w / 4}, {c.x(), c.y() + w / 4}};
            p->save();
            p->setRenderHint(QPainter::Antialiasing);
            p->setPen(Qt::NoPen);
            p->setBrush(option->palette.color(QPalette::ButtonText));
            p->drawPolygon(arrow, 3);
            p->restore();
            return;
        }
        // Only check boxes are redrawn below; every other primitive is Fusion's.
        if (element != PE_IndicatorCheckBox) {
            QProxyStyle::drawPrimitive(element, option, p, widget);
            return;
        }
        const auto colors = ControlColors::of(option->palette);
        const bool on = option->state & State_On;
        // The one-pixel inset keeps the outline pen, up to 1.2 pixels wide, inside the option
        // rect.
        const QRectF box = QRectF(option->rect).adjusted(1, 1, -1, -1);
        p->save();
        p->setRenderHint(QPainter::Antialiasing);
        if (!(option->state & State_Enabled)) p->setOpacity(0.5);
        p->setPen(on ? QPen(colors.trackFill, 1) : QPen(colors.track, 1.2));
        // Unchecked, the box is filled with the segment background and outlined in the track
        // colour; checked, both fill and outline are trackFill.
        p->setBrush(on ? colors.trackFill : colors.segmentBackground);
        p->drawRoundedRect(box, 3.5, 3.5);
        if (on) {
            // The tick is white in either appearance, and its three points are fractions of the
            // box, so it scales with the indicator.
            QPen tick(Qt::white, 1.8);
            tick.setCapStyle(Qt::RoundCap);
            tick.setJoinStyle(Qt::RoundJoin);
            p->setPen(tick);
            const QPointF points[] = {{box.left() + box.width() * 0.25, box.top() + box.height() * 0.52},
                                      {box.left() + box.width() * 0.43, box.top() + box.height() * 0.70},
                                      {box.left() + box.width() * 0.76, box.top() + box.height() * 0.32}};
            p->drawPolyline(points, 3);
        }
        p->restore();
    }

    void drawComplexControl(ComplexControl control, const QStyleOptionComplex* option, QPainter* p,
                            const QWidget* widget) const override {
        const auto* slider = qstyleoption_cast<const QStyleOptionSlider*>(option);
        // Vertical sliders and other complex controls are left to Fusion.
        if (control != CC_Slider || !slider || slider->orientation != Qt::Horizontal) {
            QProxyStyle::drawComplexControl(control, option, p, widget);
            return;
        }
        const auto colors = ControlColors::of(slider->palette);
        const bool enabled = slider->state & State_Enabled;
        // The handle rect comes from subControlRect, which sizes it by the pixel metrics above, so
        // the knob is drawn where the handle lies for input.
        const QRect handle = subControlRect(CC_Slider, slider, SC_SliderHandle, widget);
        p->save();
        p->setRenderHint(QPainter::Antialiasing);
        p->setPen(Qt::NoPen);
        // The groove and the knob both centre on rect.center().y() + 0.5.
        const double y = slider->rect.center().y() + 0.5 - kGroove / 2;
        const QRectF groove(slider->rect.left() + 2, y, slider->rect.width() - 4, kGroove);
        QColor empty = colors.track;
        QColor filled = colors.trackFill;
        // When disabled, both parts take the track colour at half alpha, so nothing marks the
        // filled part.
        if (!enabled) {
            empty.setAlphaF(0.5f);
            filled = empty;
        }
        p->setBrush(empty);
        p->drawRoundedRect(groove, kGroove / 2, kGroove / 2);
        QRectF done = groove;
        // The filled part runs from the groove's left end to the handle's centre.
        done.setRight(handle.center().x());
        p->setBrush(filled);
        p->drawRoundedRect(done, kGroove / 2, kGroove / 2);
        // The knob is kKnob − 1 pixels across, centred on the handle's centre and half a pixel
        // down, like the groove.
        const QRectF knob = QRectF(handle.center().x() - kKnob / 2.0 + 0.5, slider->rect.center().y() - kKnob / 2.0 + 1,
                                   kKnob - 1, kKnob - 1);
        p->setBrush(colors.handle);
        p->setPen(QPen(colors.handleBorder, 1));
        p->drawEllipse(knob);
        // Unlike the buttons, the slider shows this halo for any focus, whether it came from a
        // click or the keyboard.
        if (slider->state & State_HasFocus) {
            QColor ring = colors.trackFill;
            ring.setAlphaF(0.6f);
            p->setBrush(Qt::NoBrush);
            p->setPen(QPen(ring, 2));
            p->drawEllipse(knob.adjusted(-1.5, -1.5, 1.5, 1.5));
        }
        p->restore();
    }
};

QStyle* controlStyle() {
    // Created on first use and parented to the application, so it is deleted with it; every styled
    // widget shares this one instance.
    static QStyle* style = [] {
        auto* s = new ControlStyle;
        s->setParent(qApp);
        return s;
    }();
    return style;
}

}  // namespace

void applyPrimaryButtonStyle(QPushButton* button) {
    // The property set here is what makes the shared style size and draw this button as primary.
    button->setProperty(kPrimary, true);
    QFont font = button->font();
    font.setWeight(QFont::DemiBold);
    button->setFont(font);
    // setDefault lets Return press this button in its dialog.
    button->setDefault(true);
    button->setStyle(controlStyle());
}

void applyControlStyle(QWidget* control) {
    control->setStyle(controlStyle());
}

}  // namespace kelvara::ui
