/*
 * Draws the power-flow diagram as a Qt widget over a PowerFlowSankeyModel, turning each change the
 * model reports into a scene rebuild, an eased transition, a repaint of only the changed labels, a
 * popup update or a repaint of just the streak's area. A settled scene is cached as an under layer
 * (tracks), an over layer (band labels, tiles, captions, notice) and one image copy per band and
 * per icon. Each paint draws the under layer, then the flows through the sweep mask, then the over
 * layer, then the icon copies through the mask. During a transition nothing is cached and every
 * part is painted from the interpolated scene. A SeenWatcher reports when the widget is really
 * seen, which settles any transition and tells the model to appear or disappear.
 */
#include "app/charts/PowerFlowSankeyView.h"

#include <QGuiApplication>
#include <QHelpEvent>
#include <QLinearGradient>
#include <QMouseEvent>
#include <QPainter>
#include <QScreen>
#include <QToolTip>
#include <algorithm>
#include <cmath>

#include "app/charts/FlowTileShape.h"
#include "app/charts/PowerFlowDetailsPopup.h"
#include "app/charts/PowerFlowNodeStyle.h"
#include "app/charts/PowerFlowTileMetrics.h"
#include "app/ui/PowerPlugGlyph.h"
#include "app/ui/QtGeometry.h"
#include "app/ui/SeenWatcher.h"
#include "app/ui/SymbolIcons.h"

namespace kelvara::app {

namespace {

// Length passed to the eased transition when the labelled flow values changed; 152 is the one used
// whenever the battery node comes or goes.
constexpr double kFlowAnimation = 0.8;
constexpr double kBatteryNodeAnimation = 0.35;

QColor sankeyColor(const ui::Color& c) { return ui::toQt(c); }

// Replaces the alpha rather than scaling it: a colour at 0.5 alpha given 0.92 comes out at 0.92.
QColor withAlpha(QColor c, double alpha) {
    c.setAlphaF(float(alpha));
    return c;
}

// The size is rounded and kept at least 1 pixel: 12.6 gives 13, 0.4 gives 1.
QFont pixelFont(double pixelSize, QFont::Weight weight) {
    QFont f;
    f.setPixelSize(std::max(1, int(std::lround(pixelSize))));
    f.setWeight(weight);
    return f;
}

// The shift offsets the whole box, which paintTiles uses to draw a shadow copy 0.4 lower; eliding
// happens only when the layout marked the label as too long for its width.
void drawLabel(QPainter& p, const PowerFlowLabel& l, QPointF shift = {}) {
    const QFont f = pixelFont(l.pixelSize, QFont::DemiBold);
    p.setFont(f);
    const QFontMetricsF m(f);
    const QString text = QString::fromStdString(l.text);
    const QRectF box(l.left() + shift.x(), l.top() + shift.y(), l.width, l.height);
    p.drawText(box, Qt::AlignCenter, l.elided ? m.elidedText(text, Qt::ElideRight, l.width) : text);
}

// Edges that move less than this are not worth a transition.
constexpr double kStillDistance = 1;

// The tile's height comes from its metrics (taller when it shows a power text) and is centred on
// centerY: a frame height of 40 at centerY 30 gives top 10.
QRectF tileFrame(const PowerFlowTileItem& t) {
    const double h = PowerFlowTileMetrics::of(t.height, t.powerText.has_value()).frameHeight;
    return {t.x, t.centerY - h / 2, t.width, h};
}

// The icon's own frame (the highlighted copy's mask covers it).
QRectF iconFrame(const PowerFlowTileItem& t) {
    const auto m = PowerFlowTileMetrics::of(t.height, t.powerText.has_value());
    const QPointF c(t.x + t.width / 2, t.centerY + m.iconOffset);
    // Symbols get a square of symbolPointSize, the plug glyph its own width and height; both are
    // centred horizontally on the tile and shifted vertically by iconOffset.
    if (t.symbol) return {c.x() - m.symbolPointSize / 2, c.y() - m.symbolPointSize / 2, m.symbolPointSize,
                          m.symbolPointSize};
    return {c.x() - m.glyphWidth / 2, c.y() - m.glyphHeight / 2, m.glyphWidth, m.glyphHeight};
}

void drawIcon(QPainter& p, const PowerFlowTileItem& t, const QColor& color) {
    const QRectF r = iconFrame(t);
    if (t.symbol) {
        ui::SymbolIcons::draw(p, r, *t.symbol, color);
        return;
    }
    // The glyph is built y-up in its own box and flipped there, once.
    const QPainterPath plug =
        ui::toQt(ui::PowerPlugGlyph::path({0, 0, r.width(), r.height()}), r.height()).translated(r.topLeft());
    // Save and restore keep the caller's pen, brush and hints, since the same painter goes on to
    // draw captions and further tiles.
    p.save();
    p.setRenderHint(QPainter::Antialiasing);
    p.setPen(Qt::NoPen);
    p.setBrush(color);
    p.drawPath(plug);
    p.restore();
}

// A band's flow in full colour: the streak decides how much of it shows.
void paintFlow(QPainter& q, const PowerFlowBandItem& b) {
    // The gradient runs across the band in canvas x, holding the first colour for the first 18%
    // before blending into the second; the band's path is built at x 0 and moved to b.x.
    QLinearGradient flow(QPointF(b.x, 0), QPointF(b.x + b.width, 0));
    flow.setColorAt(0, sankeyColor(b.colors[0]));
    flow.setColorAt(0.18, sankeyColor(b.colors[0]));
    flow.setColorAt(1, sankeyColor(b.colors[1]));
    q.fillPath(b.shape.path(b.width).translated(b.x, 0), flow);
}

}  // namespace

// The fixed height is the geometry's height plus padding above and below and room for the notice,
// rounded up, so a sum of 84.2 gives 85.
PowerFlowSankeyView::PowerFlowSankeyView(Executor& main, PowerFlowGeometry geometry, QWidget* parent)
    : QWidget(parent), main_(main), model_(main, geometry), animator_(main) {
    setAttribute(Qt::WA_TranslucentBackground);
    setMouseTracking(false);
    setSizePolicy(QSizePolicy::Expanding, QSizePolicy::Fixed);
    setFixedHeight(int(std::ceil(geometry.height + 2 * kPadding + kNoticeRoom)));
    setAccessibleName(QString::fromUtf8("功率流向"));
    model_.onChange = [this](PowerFlowSankeyModel::Change c) { changed(c); };
    // Starting from the model's current key means the first content change animates only if a
    // labelled value really differs.
    lastKey_ = model_.animationKey();
    seen_ = new ui::SeenWatcher(this, [this](bool seen) { seenChanged(seen); });
}

// The model's callback is cleared because model_ outlives this body, and the popup's onClosed is
// cleared so deleting it cannot call back into closeDetails or reset popup_.
PowerFlowSankeyView::~PowerFlowSankeyView() {
    delete seen_;
    model_.onChange = nullptr;
    if (popup_) {
        popup_->onClosed = nullptr;
        delete popup_;
    }
}

QSize PowerFlowSankeyView::sizeHint() const {
    return {400, int(std::ceil(model_.geometry().height + 2 * kPadding + kNoticeRoom))};
}

QSize PowerFlowSankeyView::minimumSizeHint() const { return {0, sizeHint().height()}; }

// Padding comes off both sides and the result never goes below 0; a zero width passed to the model
// stops its frame tick.
double PowerFlowSankeyView::canvasWidth() const { return std::max(0.0, width() - 2 * kPadding); }

// Dark when the window background's lightness is below the middle of Qt's 0–255 range.
bool PowerFlowSankeyView::dark() const { return palette().color(QPalette::Window).lightness() < 128; }

void PowerFlowSankeyView::setDisplay(const PowerDisplayState& display) { model_.setDisplay(display); }

void PowerFlowSankeyView::setReduceMotion(bool on) { model_.setReduceMotion(on); }

void PowerFlowSankeyView::changed(PowerFlowSankeyModel::Change change) {
    using Change = PowerFlowSankeyModel::Change;
    switch (change) {
        case Change::content: {
            const auto key = model_.animationKey();
            // Left empty when the labelled values are unchanged, so the new scene replaces the old
            // one without a transition.
            std::optional<double> duration;
            if (key != lastKey_) {
                lastKey_ = key;
                duration = kFlowAnimation;
            }
            // An open popup follows every content change, even one with no visible difference on
            // the diagram.
            if (popup_) popup_->setComponents(model_.components());
            retarget(duration);
            return;
        }
        // Battery node changes always animate, whatever the key says.
        case Change::batteryNode: retarget(kBatteryNodeAnimation); return;
        case Change::details: syncDetails(); return;
        case Change::sweepFrame: {
            // Only where the streak was and is now needs painting again.
            // One rectangle: a clip of many makes every layer's blend under
            // it take Qt's slow, thread-pooled path.
            const QRect now = litRect();
            update(now.united(lastLit_));
            lastLit_ = now;
            return;
        }
    }
}

// A scene within kStillDistance of the current one keeps the old geometry and only its labels are
// repainted; in that case the duration is ignored and text changes appear without a transition.
void PowerFlowSankeyView::retarget(std::optional<double> duration) {
    PowerFlowScene next = PowerFlowScene::build(model_, canvasWidth());
    if (PowerFlowScene::sameLayout(target_, next, kStillDistance)) {
        next.keepGeometryOf(target_);
        relabel(std::move(next));
        return;
    }
    // The animation must start before target_ is replaced, since animate takes its starting scene
    // from the old target.
    if (duration) animate(*duration);
    target_ = std::move(next);
    // The cached layers belong to the old layout; paintEvent rebuilds them once the scene is
    // settled.
    cache_.reset();
    update();
}

// Only the labels whose text or place changed are painted again, in the
// cached layer and on screen.
void PowerFlowSankeyView::relabel(PowerFlowScene next) {
    const auto before = labels(target_);
    const auto after = labels(next);
    target_ = std::move(next);
    QRegion dirty;
    // Labels pair up across the two scenes by kind and owner; a label counts as changed when it
    // has no partner or its partner differs in any field.
    const auto same = [](const PowerFlowLabel& a, const PowerFlowLabel& b) {
        return a.kind == b.kind && a.owner == b.owner;
    };
    // The old places of changed or removed labels are dirtied so stale text is erased.
    for (const auto& a : before) {
        const auto it = std::find_if(after.begin(), after.end(), [&](const auto& b) { return same(a, b); });
        if (it == after.end() || !(*it == a)) dirty += labelRect(a);
    }
    // The new places of changed or added labels are dirtied so the new text is drawn.
    for (const auto& b : after) {
        const auto it = std::find_if(before.begin(), before.end(), [&](const auto& a) { return same(a, b); });
        if (it == before.end() || !(*it == b)) dirty += labelRect(b);
    }
    if (dirty.isEmpty()) return;
    // The clip is set before the padding translate, so it is in widget coordinates like labelRect;
    // the dirty area is cleared to transparent, then tiles and labels are repainted inside it
    // only. Without a cache, update alone is enough because paintEvent paints everything.
    if (cache_) {
        QPainter p(&cache_->over);
        p.setClipRegion(dirty);
        p.setCompositionMode(QPainter::CompositionMode_Clear);
        p.fillRect(rect(), Qt::transparent);
        p.setCompositionMode(QPainter::CompositionMode_SourceOver);
        p.setRenderHint(QPainter::Antialiasing);
        p.setRenderHint(QPainter::TextAntialiasing);
        p.translate(kPadding, kPadding);
        paintTiles(p, target_, after);
    }
    update(dirty);
}

// Placement measures with measureText, so the widths it works with match the font drawLabel uses.
std::vector<PowerFlowLabel> PowerFlowSankeyView::labels(const PowerFlowScene& scene) const {
    return PowerFlowLabelLayout::place(scene, &PowerFlowSankeyView::measureText);
}

QRect PowerFlowSankeyView::labelRect(const PowerFlowLabel& l) const {
    // A pixel round the box for antialiasing and the label's shadow.
    return QRectF(l.left() + kPadding - 1, l.top() + kPadding - 1, l.width + 2, l.height + 2).toAlignedRect();
}

// Uses the same DemiBold pixel font as drawLabel; the height is the font's line height, not the
// text's ink.
PowerFlowTextSize PowerFlowSankeyView::measureText(const std::string& text, int pixelSize) {
    const QFontMetricsF m(pixelFont(pixelSize, QFont::DemiBold));
    return {m.horizontalAdvance(QString::fromStdString(text)), m.height()};
}

QRect PowerFlowSankeyView::litRect() const {
    const double w = canvasWidth();
    // A probe mask at x 0 and height 1 serves only to read the sweep state and the gradient frame
    // every element shares.
    const PowerFlowSweepMask probe(model_.sweepContext(w), 0, 1, PowerFlowSweepProfile::band());
    const auto state = probe.state(model_.now());
    if (state.mode != PowerFlowSweepMask::Mode::moved) return {};
    // Every element's gradient starts at the same place, whatever its own left edge.
    const auto frame = probe.gradientFrame();
    const double left = frame.x + state.translation;
    const auto lit = [&](const QRectF& element, const PowerFlowSweepProfile& profile) {
        // The lit span sits around the middle of the gradient frame, trailingWidth behind it and
        // leadingWidth ahead of it: frame x 0, width 200, translation 50, trailing 0.1, leading
        // 0.05 give 130 to 160.
        const double from = left + (0.5 - profile.trailingWidth) * frame.width;
        const double to = left + (0.5 + profile.leadingWidth) * frame.width;
        const QRectF r = QRectF(QPointF(from, element.top()), QPointF(to, element.bottom())).intersected(element);
        // A pixel round it for the copies' pixel grid.
        return r.isEmpty() ? QRect() : r.translated(kPadding, kPadding).toAlignedRect().adjusted(-1, -1, 1, 1);
    };
    // Uses the scene on screen, so during a transition the rectangle follows the interpolated
    // elements.
    const PowerFlowScene scene = shownScene();
    QRect rect;
    for (const auto& b : scene.bands) {
        rect |= lit(QRectF(b.x, b.canvasTop, b.width, b.canvasHeight), PowerFlowSweepProfile::band());
    }
    for (const auto& t : scene.tiles) rect |= lit(iconFrame(t), PowerFlowSweepProfile::tile());
    return rect;
}

void PowerFlowSankeyView::animate(double duration) {
    // From what was on screen before the model changed, so nothing jumps.
    from_ = from_ && fraction_ < 1 ? PowerFlowScene::interpolate(*from_, target_, fraction_) : target_;
    // A transition one third through restarts from the scene interpolated at that fraction towards
    // the old target.
    fraction_ = 0;
    std::optional<ui::Animation> curve;
    if (!model_.reduceMotion()) curve = ui::Animation::easeInOut(duration);
    animator_.run(curve, [this](double f) {
        fraction_ = f;
        // Dropping from_ at the end makes paintEvent take the settled path and rebuild the cache.
        if (f >= 1) from_.reset();
        update();
    });
}

PowerFlowScene PowerFlowSankeyView::shownScene() const {
    // The interpolation is recomputed on every call; with no transition running the target is
    // returned as is.
    if (!from_ || fraction_ >= 1) return target_;
    return PowerFlowScene::interpolate(*from_, target_, fraction_);
}

void PowerFlowSankeyView::syncDetails() {
    // When details are no longer wanted only the close is asked for; the rest is left to the
    // onClosed handler.
    if (!model_.showingDetails()) {
        if (popup_) popup_->close();
        return;
    }
    const auto scene = shownScene();
    // With no output column there is nothing to anchor the popup to, so nothing is shown.
    if (!scene.outputColumn) return;
    if (!popup_) {
        popup_ = new PowerFlowDetailsPopup(main_, this);
        popup_->onClosed = [this] {
            // Closed for any reason (Esc, a click elsewhere, the anchor gone).
            popup_->deleteLater();
            popup_ = nullptr;
            model_.closeDetails();
        };
    }
    popup_->setComponents(model_.components());
    // The anchor is the right edge of the output column at the scene's vertical middle, in widget
    // coordinates, then mapped to the screen.
    const double right = kPadding + scene.outputColumn->x + scene.outputColumn->width;
    popup_->showBeside(mapToGlobal(QPointF(right, kPadding + scene.height / 2)).toPoint());
}

std::optional<QRectF> PowerFlowSankeyView::tileRect(const std::string& id) const {
    const auto scene = shownScene();
    const auto* t = scene.tile(id);
    // A tile id that is not in the scene currently on screen gives no rectangle.
    if (!t) return std::nullopt;
    return tileFrame(*t).translated(kPadding, kPadding);
}

const PowerFlowTileItem* PowerFlowSankeyView::tileAt(QPointF p, const PowerFlowScene& scene) const {
    const QPointF local = p - QPointF(kPadding, kPadding);
    // Searched from the last tile, which is painted last and so lies on top where frames overlap.
    for (auto it = scene.tiles.rbegin(); it != scene.tiles.rend(); ++it) {
        if (tileFrame(*it).contains(local)) return &*it;
    }
    return nullptr;
}

void PowerFlowSankeyView::mouseReleaseEvent(QMouseEvent* e) {
    // Actions fire on the left button's release; the model then reports the change that redraws
    // the view.
    if (e->button() != Qt::LeftButton) return;
    const auto scene = shownScene();
    const auto* t = tileAt(e->position(), scene);
    if (!t) return;
    switch (t->action) {
        case PowerFlowTileAction::toggleExpanded: model_.toggleExpanded(); break;
        case PowerFlowTileAction::openDetails: model_.openDetails(); break;
        case PowerFlowTileAction::none: break;
    }
}

bool PowerFlowSankeyView::event(QEvent* e) {
    // Both cached layers bake in palette colours and the light or dark choice, so a palette change
    // must rebuild them.
    if (e->type() == QEvent::PaletteChange) cache_.reset();
    if (e->type() == QEvent::ToolTip) {
        auto* help = static_cast<QHelpEvent*>(e);
        const auto scene = shownScene();
        const auto* t = tileAt(help->pos(), scene);
        if (t && !t->help.empty()) {
            QToolTip::showText(help->globalPos(), QString::fromStdString(t->help), this);
        } else {
            QToolTip::hideText();
        }
        // Tooltips are handled here in full: a tile with help shows it, anything else hides the
        // current tip.
        return true;
    }
    return QWidget::event(e);
}

void PowerFlowSankeyView::resizeEvent(QResizeEvent* e) {
    QWidget::resizeEvent(e);
    // The model hears the new width first so the rebuilt scene and the sweep tick use it; the
    // resize itself is never animated.
    model_.setWidth(canvasWidth());
    target_ = PowerFlowScene::build(model_, canvasWidth());
    cache_.reset();
}

void PowerFlowSankeyView::showEvent(QShowEvent* e) {
    QWidget::showEvent(e);
    seen_->shown();
}

void PowerFlowSankeyView::hideEvent(QHideEvent* e) {
    QWidget::hideEvent(e);
    seen_->check();
}

void PowerFlowSankeyView::seenChanged(bool seen) {
    if (seen) {
        // The width is set before appear so the model starts its tick with the current width.
        model_.setWidth(canvasWidth());
        model_.appear();
        // Shown as it is now, not as a move from what was seen last.
        animator_.stop();
        from_.reset();
        fraction_ = 1;
        // Refreshing the key stops changes that happened while unseen from animating on the next
        // content change.
        lastKey_ = model_.animationKey();
        target_ = PowerFlowScene::build(model_, canvasWidth());
        cache_.reset();
        return;
    }
    // On hiding, any transition is ended and settled so nothing resumes mid-move when shown again.
    animator_.stop();
    from_.reset();
    fraction_ = 1;
    model_.disappear();
}

void PowerFlowSankeyView::paintTracks(QPainter& p, const PowerFlowScene& scene) const {
    const bool isDark = dark();
    const QColor primary = palette().color(QPalette::WindowText);
    for (const auto& b : scene.bands) {
        const QPainterPath g = b.shape.path(b.width).translated(b.x, 0);
        // Each track is the text colour at 10% (dark) or 5% (light), with white at 4% or 14% laid
        // over it.
        p.fillPath(g, withAlpha(primary, isDark ? 0.10 : 0.05));
        p.fillPath(g, QColor::fromRgbF(1, 1, 1, isDark ? 0.04f : 0.14f));
    }
}

void PowerFlowSankeyView::paintFlows(QPainter& p, const PowerFlowScene& scene, const QRegion& clip) {
    const auto context = model_.sweepContext(scene.width);
    const MonoTime now = model_.now();
    for (std::size_t i = 0; i < scene.bands.size(); ++i) {
        const auto& b = scene.bands[i];
        const QRectF frame(b.x, b.canvasTop, b.width, b.canvasHeight);
        // Bands whose padded frame misses the repaint region are skipped, which keeps a sweep
        // frame's work to its lit rectangle.
        if (!clip.intersects(frame.translated(kPadding, kPadding).toAlignedRect())) continue;
        // Cached copies exist only when settled and were built from target_, so index i matches
        // the same band; during a transition there is no cache and each band is painted from the
        // interpolated scene.
        const Copy* cached = cache_ && i < cache_->flows.size() ? &cache_->flows[i] : nullptr;
        sweep_.paint(p, frame, PowerFlowSweepMask(context, b.x, b.canvasHeight, PowerFlowSweepProfile::band()), now,
                     [&](QPainter& q) {
                         if (cached) {
                             // A copy's position is in widget coordinates while this painter is
                             // shifted by the padding, hence the subtraction.
                             q.drawImage(cached->at - QPointF(kPadding, kPadding), cached->image);
                         } else {
                             paintFlow(q, b);
                         }
                     });
    }
}

void PowerFlowSankeyView::paintTiles(QPainter& p, const PowerFlowScene& scene,
                                     const std::vector<PowerFlowLabel>& labels) const {
    const bool isDark = dark();
    const QColor primary = palette().color(QPalette::WindowText);
    for (const auto& l : labels) {
        // Band labels come before the tiles, so a tile covers any part of a label under it; each
        // is drawn first as a faint shadow 0.4 lower.
        if (l.kind != PowerFlowLabel::Kind::band) continue;
        p.setPen(QColor::fromRgbF(0, 0, 0, isDark ? 0.22f : 0.08f));
        drawLabel(p, l, QPointF(0, 0.4));
        p.setPen(withAlpha(primary, 0.92));
        drawLabel(p, l);
    }
    for (const auto& t : scene.tiles) {
        const QRectF frame = tileFrame(t);
        const FlowTileShape shape{t.leading, t.trailing};
        const QPainterPath outline = shape.path(frame.width(), frame.height()).translated(frame.topLeft());
        // The frosted material as a translucent fill, then its layers and edge shadow.
        QPen shadow(QColor::fromRgbF(0, 0, 0, 0.28f * 0.35f), 2.5);
        p.strokePath(outline, shadow);
        p.fillPath(outline, isDark ? QColor::fromRgbF(0.24f, 0.24f, 0.27f, 0.72f)
                                   : QColor::fromRgbF(0.98f, 0.98f, 0.99f, 0.72f));
        p.fillPath(outline, QColor::fromRgbF(1, 1, 1, 0.06f));
        QLinearGradient sheen(frame.topLeft(), frame.bottomLeft());
        sheen.setColorAt(0, QColor::fromRgbF(1, 1, 1, 0.10f));
        sheen.setColorAt(0.5, Qt::transparent);
        sheen.setColorAt(1, Qt::transparent);
        p.fillPath(outline, sheen);
        QPen edge(QColor::fromRgbF(1, 1, 1, 0.14f), 0.5);
        edge.setCapStyle(Qt::FlatCap);
        edge.setJoinStyle(Qt::MiterJoin);
        p.strokePath(outline, edge);

        // A tile without its own colour gets the neutral colour for the current appearance.
        drawIcon(p, t, sankeyColor(t.color.value_or(neutralColor(isDark ? ui::Appearance::dark : ui::Appearance::light))));
    }
    p.setPen(withAlpha(primary, 0.85));
    for (const auto& l : labels) {
        if (l.kind == PowerFlowLabel::Kind::caption) drawLabel(p, l);
    }
    if (scene.notice) {
        QFont f = pixelFont(8, QFont::Normal);
        p.setFont(f);
        p.setPen(withAlpha(primary, 0.55));
        const QFontMetricsF m(f);
        // Bottom-leading of the padded frame, lowered by 10.
        const double bottom = scene.height + kPadding + 10;
        // x at minus the padding puts the notice at the widget's left edge; lifting by the descent
        // keeps descenders above the bottom line.
        p.drawText(QPointF(-kPadding, bottom - m.descent()), QString::fromStdString(*scene.notice));
    }
}

void PowerFlowSankeyView::paintTileCopies(QPainter& p, const PowerFlowScene& scene, const QRegion& clip) {
    const auto context = model_.sweepContext(scene.width);
    const MonoTime now = model_.now();
    for (std::size_t i = 0; i < scene.tiles.size(); ++i) {
        const auto& t = scene.tiles[i];
        const QRectF icon = iconFrame(t);
        // As with the bands, icons outside the repaint region are skipped, and uncached icons are
        // drawn live in their sweep colour.
        if (!clip.intersects(icon.translated(kPadding, kPadding).toAlignedRect())) continue;
        const Copy* cached = cache_ && i < cache_->icons.size() ? &cache_->icons[i] : nullptr;
        sweep_.paint(p, icon, PowerFlowSweepMask(context, icon.x(), icon.height(), PowerFlowSweepProfile::tile()),
                     now, [&](QPainter& q) {
                         if (cached) {
                             q.drawImage(cached->at - QPointF(kPadding, kPadding), cached->image);
                         } else {
                             drawIcon(q, t, sankeyColor(t.sweepColor));
                         }
                     });
    }
}

QImage PowerFlowSankeyView::layer(const std::function<void(QPainter&)>& paint) const {
    const double ratio = devicePixelRatioF();
    // The layer covers the whole widget in device pixels, and the padding translate lets scene
    // coordinates be used as they are.
    QImage image(size() * ratio, QImage::Format_ARGB32_Premultiplied);
    image.setDevicePixelRatio(ratio);
    image.fill(Qt::transparent);
    QPainter p(&image);
    p.setRenderHint(QPainter::Antialiasing);
    p.setRenderHint(QPainter::TextAntialiasing);
    p.translate(kPadding, kPadding);
    paint(p);
    return image;
}

PowerFlowSankeyView::Copy PowerFlowSankeyView::copy(const QRectF& frame,
                                                   const std::function<void(QPainter&)>& paint) const {
    const double ratio = devicePixelRatioF();
    const QRectF widget = frame.translated(kPadding, kPadding);
    const QRect pixels =
        QRectF(widget.topLeft() * ratio, widget.size() * ratio).toAlignedRect().adjusted(-1, -1, 1, 1);
    // An empty frame still gets a 1×1 image.
    Copy c{QImage(pixels.size().expandedTo(QSize(1, 1)), QImage::Format_ARGB32_Premultiplied),
           QPointF(pixels.topLeft()) / ratio};
    c.image.setDevicePixelRatio(ratio);
    c.image.fill(Qt::transparent);
    QPainter p(&c.image);
    p.setRenderHint(QPainter::Antialiasing);
    // Shifting by the padding minus the copy's position puts each scene point at its place inside
    // the copy.
    p.translate(kPadding - c.at.x(), kPadding - c.at.y());
    paint(p);
    return c;
}

void PowerFlowSankeyView::paintEvent(QPaintEvent* event) {
    // What does not move with the streak is painted once per layout, in
    // two layers around the moving copies; an animation paints it all.
    const bool settled = !from_ || fraction_ >= 1;
    // The interpolated scene is built only while moving; the reference then points at whichever
    // scene applies.
    const PowerFlowScene moving = settled ? PowerFlowScene{} : shownScene();
    const PowerFlowScene& scene = settled ? target_ : moving;
    // The cache is dropped during a transition and whenever its image no longer matches the
    // widget's size at the current pixel ratio, and rebuilt only when settled.
    if (!settled || !cache_ || cache_->under.size() != size() * devicePixelRatioF()) {
        cache_.reset();
        if (settled) {
            const auto shown = labels(scene);
            cache_ = Cache{layer([&](QPainter& q) { paintTracks(q, scene); }),
                           layer([&](QPainter& q) { paintTiles(q, scene, shown); }), {}, {}};
            for (const auto& b : scene.bands) {
                cache_->flows.push_back(copy(QRectF(b.x, b.canvasTop, b.width, b.canvasHeight),
                                             [&](QPainter& q) { paintFlow(q, b); }));
            }
            for (const auto& t : scene.tiles) {
                cache_->icons.push_back(copy(iconFrame(t), [&](QPainter& q) { drawIcon(q, t, sankeyColor(t.sweepColor)); }));
            }
        }
    }
    QPainter p(this);
    p.setRenderHint(QPainter::Antialiasing);
    p.setRenderHint(QPainter::TextAntialiasing);
    if (cache_) {
        p.drawImage(QPointF(0, 0), cache_->under);
    } else {
        p.save();
        p.translate(kPadding, kPadding);
        paintTracks(p, scene);
        p.restore();
    }
    p.translate(kPadding, kPadding);
    // Flows are painted on every paint, since the streak moves across them.
    paintFlows(p, scene, event->region());
    if (cache_) {
        p.save();
        // The over layer already contains the padding offset, so it is drawn without the
        // translate.
        p.resetTransform();
        p.drawImage(QPointF(0, 0), cache_->over);
        p.restore();
    } else {
        paintTiles(p, scene, labels(scene));
    }
    // Icon copies come last so the streak lights the icons above the tile fills.
    paintTileCopies(p, scene, event->region());
}

}  // namespace kelvara::app
