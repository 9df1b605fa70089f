/*
 * Computes the glass panel's colours. contentPalette forces a light palette onto the content,
 * keeping the highlight and link roles. of then raises the tint's opacity until both texts reach
 * the contrast target. worstContrast is the shared test: it lays the layers over black and over
 * white at 8 bits a channel and keeps the lower ratio. inkOn uses it to pull a coloured ink toward
 * the primary text.
 */
#include "app/shell/GlassPalette.h"

#include <algorithm>

#include "app/shell/NativeMenuGlassModel.h"
#include "app/ui/Contrast.h"
#include "app/ui/QtGeometry.h"
#include "app/ui/ToneLabel.h"

namespace kelvara::app {

namespace {

// Steps of opacity or of colour: fine enough that the result sits within a
// hair of the least that reads.
constexpr int kSteps = 100;

// Linear interpolation of red, green and blue; the result keeps a's alpha.
QColor mix(const QColor& a, const QColor& b, double t) {
    return QColor::fromRgbF(float(a.redF() + (b.redF() - a.redF()) * t), float(a.greenF() + (b.greenF() - a.greenF()) * t),
                            float(a.blueF() + (b.blueF() - a.blueF()) * t), float(a.alphaF()));
}

// top over bottom as the screen holds it: 8 bits a channel.
QColor onScreen(const QColor& top, const QColor& bottom) { return QColor(ui::composite(top, bottom).rgb()); }

}  // namespace

double GlassPalette::worstContrast(const QColor& text, std::initializer_list<QColor> layers) {
    // 21 is the highest possible ratio, so the minimum starts there.
    double worst = 21;
    for (const QColor& behind : {QColor(Qt::black), QColor(Qt::white)}) {
        QColor surface = behind;
        for (const QColor& layer : layers) surface = onScreen(layer, surface);
        // The text is composited onto the surface too, so a translucent text is judged by what
        // actually shows.
        worst = std::min(worst, ui::contrastRatio(onScreen(text, surface), surface));
    }
    return worst;
}

QPalette GlassPalette::contentPalette(const QPalette& system) {
    const QPalette light(Qt::black, QColor(245, 245, 247), Qt::white, QColor(160, 160, 164), QColor(200, 200, 204),
                         Qt::black, Qt::white, Qt::white, QColor(245, 245, 247));
    QPalette palette = system;
    for (int group = 0; group < QPalette::NColorGroups; ++group) {
        const auto g = static_cast<QPalette::ColorGroup>(group);
        for (int role = 0; role < QPalette::NColorRoles; ++role) {
            const auto r = static_cast<QPalette::ColorRole>(role);
            if (r == QPalette::Highlight || r == QPalette::HighlightedText || r == QPalette::Link ||
                r == QPalette::LinkVisited) {
                continue;
            }
            palette.setColor(g, r, light.color(g, r));
        }
        // The placeholder is half-transparent black in every group.
        palette.setColor(g, QPalette::PlaceholderText, QColor(0, 0, 0, 128));
    }
    return palette;
}

GlassPalette GlassPalette::of(const QPalette& content) {
    GlassPalette look;
    look.primaryText = content.color(QPalette::WindowText);
    look.secondaryText = look.primaryText;
    look.secondaryText.setAlphaF(float(look.primaryText.alphaF() * ui::kSecondaryOpacity));
    const QColor tint = ui::toQt(NativeMenuGlassModel::kTint);
    // From the tint's own opacity up: a blurred glass would need no more.
    for (int step = 0; step <= kSteps; ++step) {
        look.fill = tint;
        look.fill.setAlphaF(float(tint.alphaF() + (1 - tint.alphaF()) * step / kSteps));
        if (worstContrast(look.primaryText, {look.fill}) >= ui::kTextContrast &&
            worstContrast(look.secondaryText, {look.fill}) >= ui::kTextContrast) {
            break;
        }
    }
    return look;
}

QColor GlassPalette::inkOn(const QColor& ink, const QColor& backing) const {
    // Tries mixes from 0 % to 99 % toward the primary text. If none passes, primaryText itself is
    // returned without a check.
    for (int step = 0; step < kSteps; ++step) {
        const QColor c = mix(ink, primaryText, double(step) / kSteps);
        if (worstContrast(c, {fill, backing}) >= ui::kTextContrast) return c;
    }
    return primaryText;
}

}  // namespace kelvara::app
