/*
 * Builds the ports widget from PortsWidgetModel: a header row with a glyph, a title, a MiniSwitch
 * and a tappable label, then a content area. That area holds a no-ports label, one detailed card
 * per model card, or a single concise table. The details flag lives in SettingsManager. Both the
 * switch and the label flip it, and the setting's observer then calls sync. A new display status
 * also calls sync. sync makes a fresh model and rebuilds the content only when it differs from the
 * last one built, so a repeated identical status costs only a comparison.
 */
#include "app/panel/PortsWidgetView.h"

#include <QHBoxLayout>
#include <QMouseEvent>
#include <QPainter>
#include <QPainterPath>
#include <QVBoxLayout>
#include <cmath>

#include "app/model/SettingsManager.h"
#include "app/ui/Contrast.h"
#include "app/ui/ElidedLabel.h"
#include "app/ui/FocusRing.h"
#include "app/ui/QtGeometry.h"
#include "app/ui/StringTable.h"
#include "app/ui/SymbolIcons.h"
#include "app/ui/ToneLabel.h"

namespace kelvara::app {

namespace {

const QColor kPortsGreen = QColor::fromRgbF(0.204f, 0.78f, 0.349f);

QFont portsFont(double size, QFont::Weight weight = QFont::Normal) {
    QFont f;
    f.setPixelSize(std::max(1, int(std::lround(size))));
    f.setWeight(weight);
    return f;
}

QString portsText(const std::string& s) { return QString::fromStdString(s); }
// Looks up the localized text for a string-table key and converts it to a QString.
QString portsKey(const char* k) { return portsText(ui::localized(k)); }

// A wrapping plain-text label, secondary unless opacity says otherwise.
ui::ToneLabel* portsLabel(const QString& s, double size, QFont::Weight weight, double opacity, QWidget* parent) {
    auto* l = new ui::ToneLabel(s, opacity, parent);
    l->setFont(portsFont(size, weight));
    return l;
}

// None: the secondary colour at 55 %.
std::optional<QColor> roleColor(PortsWidgetModel::Role role) {
    // A role without a model colour stays nullopt, so the Glyph it is passed to falls back to the
    // palette tone.
    if (auto c = PortsWidgetModel::indicatorColor(role)) return ui::toQt(*c);
    return std::nullopt;
}

// A symbol, or a filled dot, in a fixed square; without a colour, the
// palette's text colour at an opacity, read when it paints.
class Glyph final : public QWidget {
public:
    Glyph(std::string symbol, double size, std::optional<QColor> color, QWidget* parent,
          double opacity = ui::kSecondaryOpacity)
        : QWidget(parent), symbol_(std::move(symbol)), color_(color), opacity_(opacity) {
        // The square is rounded up, so a size of 9.5 gives a 10×10 widget.
        setFixedSize(int(std::ceil(size)), int(std::ceil(size)));
    }

protected:
    void paintEvent(QPaintEvent*) override {
        QPainter p(this);
        p.setRenderHint(QPainter::Antialiasing);
        // The palette is read on each paint, so a theme change shows at the next repaint without a
        // rebuild.
        QColor c = color_ ? *color_ : palette().color(QPalette::WindowText);
        // Only the palette fallback takes the opacity; a given colour is drawn exactly as passed.
        if (!color_) c.setAlphaF(float(opacity_));
        // An empty symbol means a filled circle covering the whole square. The concise table uses
        // this as its status dot.
        if (symbol_.empty()) {
            p.setPen(Qt::NoPen);
            p.setBrush(c);
            p.drawEllipse(QRectF(rect()));
            return;
        }
        ui::SymbolIcons::draw(p, QRectF(rect()), symbol_, c);
    }

private:
    std::string symbol_;
    std::optional<QColor> color_;
    double opacity_;
};

// Plain text on the light green of a highlight.
class Banner final : public QWidget {
public:
    Banner(const QString& s, QWidget* parent) : QWidget(parent) {
        auto* l = new QHBoxLayout(this);
        l->setContentsMargins(6, 4, 6, 4);
        auto* t = portsLabel(s, 9, QFont::Normal, 1, this);
        // The text colour is fixed rather than toned from the palette, so it reads the same on any
        // theme.
        t->setFixedColor(QColor::fromRgbF(0.15f, 0.45f, 0.25f));
        t->setWordWrap(true);
        l->addWidget(t);
    }

protected:
    void paintEvent(QPaintEvent*) override {
        QPainter p(this);
        p.setRenderHint(QPainter::Antialiasing);
        QPainterPath shape;
        shape.addRoundedRect(QRectF(rect()), 4, 4);
        QColor fill = kPortsGreen;
        // Only the rounded shape is filled, with kPortsGreen at 14 % alpha, and there is no
        // border.
        fill.setAlphaF(0.14f);
        p.fillPath(shape, fill);
    }
};

// A label that flips the details switch on a click.
class TapLabel final : public QWidget {
public:
    TapLabel(const QString& s, std::function<void()> onTap, QWidget* parent)
        : QWidget(parent), onTap_(std::move(onTap)) {
        auto* l = new QHBoxLayout(this);
        l->setContentsMargins(0, 0, 0, 0);
        l->addWidget(portsLabel(s, 9, QFont::Normal, ui::kSecondaryOpacity, this));
        setCursor(Qt::PointingHandCursor);
        setAccessibleName(s);
    }

protected:
    void mouseReleaseEvent(QMouseEvent* e) override {
        // Fires only for a left-button release that ends inside the widget, so pressing and then
        // dragging off does nothing. An empty callback is also ignored.
        if (e->button() == Qt::LeftButton && rect().contains(e->position().toPoint()) && onTap_) onTap_();
    }

private:
    std::function<void()> onTap_;
};

QHBoxLayout* row(int spacing, QWidget* parent = nullptr) {
    // With a parent, the layout installs itself on that widget. Without one, the caller must nest
    // it in another layout.
    auto* l = parent ? new QHBoxLayout(parent) : new QHBoxLayout;
    l->setContentsMargins(0, 0, 0, 0);
    l->setSpacing(spacing);
    return l;
}

}  // namespace

MiniSwitch::MiniSwitch(QWidget* parent) : QAbstractButton(parent) {
    setCheckable(true);
    // Fixed to the 26×15 hint, so layouts never stretch the capsule.
    setFixedSize(sizeHint());
    setCursor(Qt::PointingHandCursor);
}

void MiniSwitch::paintEvent(QPaintEvent*) {
    QPainter p(this);
    p.setRenderHint(QPainter::Antialiasing);
    // Inset by half a pixel so the antialiased edge stays inside the widget. The 15 px high rect
    // gives a 14 px track.
    const QRectF track = QRectF(rect()).adjusted(0.5, 0.5, -0.5, -0.5);
    QColor off = palette().color(QPalette::WindowText);
    off.setAlphaF(0.18f);
    p.setPen(Qt::NoPen);
    // On, the track uses the palette's highlight. Off, it uses window text at 18 % alpha.
    const QColor trackColor = isChecked() ? palette().color(QPalette::Highlight) : off;
    p.setBrush(trackColor);
    p.drawRoundedRect(track, track.height() / 2, track.height() / 2);
    // Too small for room around it: the keyboard's ring runs along the inside
    // of the track, under the knob.
    if (ui::showsFocusRing(this)) {
        const double room = ui::kFocusRingRoom;
        const QRectF inner = track.adjusted(room, room, -room, -room);
        QPainterPath ringed;
        ringed.addRoundedRect(inner, inner.height() / 2, inner.height() / 2);
        // The off track is translucent, so the ring's contrast is judged against the track
        // composited over the window colour.
        ui::drawFocusRing(p, ringed, palette(), ui::composite(trackColor, palette().color(QPalette::Window)));
    }
    // The knob leaves 1.5 px on each side. On a 14 px track it is 11 px, sitting at the left edge
    // when off and the right edge when on.
    const double d = track.height() - 3;
    const double x = isChecked() ? track.right() - 1.5 - d : track.left() + 1.5;
    p.setBrush(Qt::white);
    p.drawEllipse(QRectF(x, track.top() + 1.5, d, d));
}

PortsWidgetView::PortsWidgetView(SettingsManager& settings, QWidget* parent) : QWidget(parent), settings_(settings) {
    // Takes all the width offered. The height follows the content's hint.
    setSizePolicy(QSizePolicy::Expanding, QSizePolicy::Preferred);
    auto* column = new QVBoxLayout(this);
    column->setContentsMargins(0, 0, 0, 0);
    column->setSpacing(6);

    auto* header = row(4);
    header->addWidget(new Glyph("cable.connector", 9, std::nullopt, this));
    header->addWidget(portsLabel(portsKey("ports.title"), 10, QFont::Medium, ui::kSecondaryOpacity, this));
    header->addStretch(1);
    header->addSpacing(4);
    switch_ = new MiniSwitch(this);
    switch_->setAccessibleName(portsKey("ports.technicalDetails"));
    // A click toggles the button itself first. sync then sets it again from the value the setting
    // delivers, so the switch and the setting cannot drift apart.
    connect(switch_, &QAbstractButton::clicked, this, [this] { flipDetails(); });
    header->addWidget(switch_);
    // A second target for the same flip, so clicking the text works like clicking the switch.
    detailsLabel_ = new TapLabel(portsKey("ports.technicalDetails"), [this] { flipDetails(); }, this);
    header->addWidget(detailsLabel_);
    column->addLayout(header);

    content_ = new QWidget(this);
    contentLayout_ = new QVBoxLayout(content_);
    contentLayout_->setContentsMargins(0, 0, 0, 0);
    // The cards are items of the widget's own column.
    contentLayout_->setSpacing(6);
    column->addWidget(content_);

    // Heard before the value is stored: draw the one delivered.
    detailsSubscription_ = settings_.showPortsTechnicalDetails.observeChanges([this](bool on) { sync(on); });
    // The first build uses the default status_ until one is fed. Because built_ is still false, it
    // builds even if that model equals model_.
    sync(settings_.showPortsTechnicalDetails());
}

// Only writes the setting; the view changes later, through the observer in the constructor.
void PortsWidgetView::flipDetails() { settings_.showPortsTechnicalDetails = !settings_.showPortsTechnicalDetails(); }

void PortsWidgetView::setDisplayStatus(const BatteryStatus& status) {
    status_ = status;
    // Keeps the current mode by passing model_.details instead of reading the setting again.
    sync(model_.details);
}

void PortsWidgetView::follow(Published<PowerDisplayState>& display) {
    // Both overloads assign the same member, so following one source replaces the subscription
    // stored for the other.
    statusSubscription_ = display.subscribe([this](const PowerDisplayState& d) { setDisplayStatus(d.status); });
}

void PortsWidgetView::follow(Published<BatteryStatus>& status) {
    statusSubscription_ = status.subscribe([this](const BatteryStatus& s) { setDisplayStatus(s); });
}

void PortsWidgetView::sync(bool details) {
    // Set even when the model turns out unchanged, so the switch always shows the delivered value.
    switch_->setChecked(details);
    auto next = PortsWidgetModel::make(status_, details);
    // built_ forces the first build even when the new model equals the default-constructed model_.
    if (built_ && next == model_) return;
    model_ = std::move(next);
    built_ = true;
    rebuild();
}

void PortsWidgetView::rebuild() {
    // Empties the layout. Each widget is hidden at once, so it leaves the layout and the screen,
    // and is deleted on a later event-loop turn. The layout item itself is deleted here.
    while (auto* item = contentLayout_->takeAt(0)) {
        if (auto* w = item->widget()) {
            w->hide();
            w->deleteLater();
        }
        delete item;
    }
    // Exactly one of three contents: the empty label when no port is shown, every card in details
    // mode, otherwise one table.
    if (model_.empty) {
        contentLayout_->addWidget(portsLabel(portsKey("ports.noConnectedPorts"), 11, QFont::Normal, ui::kSecondaryOpacity, content_));
    } else if (model_.details) {
        for (const auto& card : model_.cards) contentLayout_->addWidget(detailedCard(card));
    } else {
        contentLayout_->addWidget(conciseTable());
    }
    // Shown now rather than on the next turn, so a measure right after
    // counts them.
    for (int i = 0; i < contentLayout_->count(); ++i) contentLayout_->itemAt(i)->widget()->show();
    // The content's height changes with the card and row counts, so the parent layout is told to
    // ask for a new size hint.
    updateGeometry();
}

QWidget* PortsWidgetView::conciseTable() {
    auto* table = new QWidget(content_);
    auto* column = new QVBoxLayout(table);
    column->setContentsMargins(0, 0, 0, 0);
    column->setSpacing(0);
    // A positive width fixes the cell and gives it no stretch. A width of 0 gives stretch 1, so
    // the protocol column takes whatever width is left.
    const auto cell = [](QWidget* w, double width, QHBoxLayout* l) {
        if (width > 0) w->setFixedWidth(int(width));
        l->addWidget(w, width > 0 ? 0 : 1);
    };

    auto* headings = new QWidget(table);
    auto* h = row(8, headings);
    // The heading row keeps 4 px below it, before the first port row.
    h->setContentsMargins(0, 0, 0, 4);
    const QFont headingFont = portsFont(10);
    cell(new ui::ElidedLabel(portsKey("ports.column.port"), headingFont, ui::kSecondaryOpacity, headings),
         PortsWidgetModel::kPortColumn, h);
    cell(new ui::ElidedLabel(portsKey("ports.power"), headingFont, ui::kSecondaryOpacity, headings),
         PortsWidgetModel::kPowerColumn, h);
    cell(new ui::ElidedLabel(portsKey("ports.data"), headingFont, ui::kSecondaryOpacity, headings),
         PortsWidgetModel::kDataColumn, h);
    cell(new ui::ElidedLabel(portsKey("ports.protocol"), headingFont, ui::kSecondaryOpacity, headings), 0, h);
    column->addWidget(headings);

    const QFont cellFont = portsFont(11, QFont::Medium);
    for (const auto& r : model_.rows) {
        auto* line = new QWidget(table);
        auto* l = row(8, line);
        l->setContentsMargins(0, 5, 0, 5);
        auto* portCell = new QWidget(line);
        auto* p = row(5, portCell);
        // A 6 px dot. Without a role colour it falls back to the secondary opacity times 0.55.
        p->addWidget(new Glyph("", 6, roleColor(r.role), portCell, ui::kSecondaryOpacity * 0.55));
        // Stretch 1 inside the fixed 108 px port cell, so a long name elides at the column edge
        // instead of widening it.
        p->addWidget(new ui::ElidedLabel(portsText(r.name), cellFont, 1, portCell), 1);
        cell(portCell, PortsWidgetModel::kPortColumn, l);
        auto* power = new ui::ElidedLabel(portsText(r.power), cellFont, 1, line);
        // Named so the cell can be found by object name, for example with findChild.
        power->setObjectName("power");
        // The help text is a key that is its own text.
        power->setToolTip(portsKey("正号表示电力流入Mac；负号表示Mac向外供电。没有独立读数时显示--。"));
        cell(power, PortsWidgetModel::kPowerColumn, l);
        cell(new ui::ElidedLabel(portsText(r.data), cellFont, 1, line), PortsWidgetModel::kDataColumn, l);
        auto* protocol = new ui::ElidedLabel(portsText(r.protocol), cellFont, 1, line);
        protocol->setObjectName("protocol");
        protocol->setMinimumScale(PortsWidgetModel::kProtocolMinimumScale);
        cell(protocol, 0, l);
        column->addWidget(line);
    }
    return table;
}

QWidget* PortsWidgetView::detailedCard(const PortsWidgetModel::Card& c) {
    auto* card = new QWidget(content_);
    // Assistive tools announce the card by its port name.
    card->setAccessibleName(portsText(c.name));
    auto* column = new QVBoxLayout(card);
    column->setContentsMargins(0, 0, 0, 4);
    column->setSpacing(4);

    auto* header = row(4);
    // The same Glyph as the table's dot, but drawing the card's symbol at 10 px with the same
    // fallback opacity.
    header->addWidget(new Glyph(c.symbol, 10, roleColor(c.role), card, ui::kSecondaryOpacity * 0.55));
    header->addWidget(portsLabel(portsText(c.name), 9.5, QFont::Medium, 1, card));
    header->addStretch(1);
    column->addLayout(header);
    column->addWidget(portsLabel(portsText(c.headline), 10, QFont::DemiBold, 1, card));
    auto* subtitle = portsLabel(portsText(c.subtitle), 9, QFont::Normal, ui::kSecondaryOpacity, card);
    subtitle->setWordWrap(true);
    column->addWidget(subtitle);
    // Only a card whose model sets a banner shows the highlighted box.
    if (c.banner) column->addWidget(new Banner(portsText(*c.banner), card));

    // A section heading: demi-bold secondary text with 2 px above it.
    const auto section = [&](const char* k) {
        auto* s = portsLabel(portsKey(k), 9, QFont::DemiBold, ui::kSecondaryOpacity, card);
        s->setContentsMargins(0, 2, 0, 0);
        column->addWidget(s);
    };
    const auto bullet = [&](const std::string& s) {
        auto* line = row(4);
        line->setAlignment(Qt::AlignTop);
        // The mark is aligned to the top so it stays beside the first line when the text after it
        // wraps.
        line->addWidget(portsLabel(portsKey("•"), 9.5, QFont::Normal, ui::kSecondaryOpacity, card), 0, Qt::AlignTop);
        auto* t = portsLabel(portsText(s), 9.5, QFont::Normal, 1, card);
        t->setWordWrap(true);
        line->addWidget(t, 1);
        column->addLayout(line);
    };
    // The measured heading is always added, even when the card has no measured bullets.
    section("ports.section.measured");
    for (const auto& m : c.measured) bullet(m);
    if (c.known) {
        section("ports.section.known");
        bullet(*c.known);
    }
    if (c.charger) {
        section("ports.section.charger");
        bullet(*c.charger);
    }
    if (!c.profiles.empty()) {
        section("ports.section.pdProfiles");
        for (const auto& profile : c.profiles) {
            auto* line = row(4);
            // The current profile gets a filled check in kPortsGreen. The others get an outline
            // circle at the secondary opacity times 0.45.
            line->addWidget(new Glyph(profile.current ? "checkmark.circle.fill" : "circle", 9,
                                      profile.current ? std::optional<QColor>(kPortsGreen) : std::nullopt, card,
                                      ui::kSecondaryOpacity * 0.45));
            line->addWidget(portsLabel(portsText(profile.text), 9.5, QFont::Normal, 1, card));
            if (profile.current) {
                auto* current = portsLabel(portsKey("ports.current"), 9, QFont::Medium, 1, card);
                current->setFixedColor(kPortsGreen);
                line->addWidget(current);
            }
            // The trailing stretch keeps the profile text and its current tag packed to the left.
            line->addStretch(1);
            column->addLayout(line);
        }
    }
    // The note only appears when the card's noEmarker flag is set.
    if (c.noEmarker) {
        auto* note = portsLabel(portsKey("ports.noEmarker"), 9, QFont::Normal, ui::kSecondaryOpacity, card);
        note->setWordWrap(true);
        note->setContentsMargins(0, 1, 0, 0);
        column->addWidget(note);
    }
    return card;
}

}  // namespace kelvara::app
