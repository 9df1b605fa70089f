/*
 * Turns a battery percentage and state flags into a fully measured picture. make derives every
 * rectangle and colour, the number text and at most one state glyph path. The renderer then asks
 * numberOrigin and numberRoom where the measured text may sit. The canvas and body widen by 5
 * points once the rounded level reaches 100, and the glyph paths are built from fractions of their
 * rectangle, so they scale with it.
 */
#include "app/shell/MenuBarIconModel.h"

#include <algorithm>
#include <cmath>

namespace kelvara::app {

MenuBarIconModel MenuBarIconModel::make(double percentage, const MenuBarIconFlags& flags) {
    // Not-a-number becomes 0; infinities clamp to 0 or 100.
    const double p = std::isnan(percentage) ? 0.0 : std::clamp(percentage, 0.0, 100.0);
    MenuBarIconModel m;
    m.roundedLevel = static_cast<std::int64_t>(std::round(p));
    // Rounding makes 99.5 and above show 100, which widens the canvas to 32 and the body to 27.5.
    const bool wide = m.roundedLevel >= 100;
    m.canvas = {wide ? 32.0 : 27.0, kCanvasHeight};
    // Vertically centred: (15 − 12.8) / 2 = 1.1, so at 43% the body is {0.6, 1.1, 22.5, 12.8}.
    m.body = {0.6, (kCanvasHeight - kBodyHeight) / 2, wide ? 27.5 : 22.5, kBodyHeight};
    // Sits 0.4 right of the body and is centred on it: x runs from 23.5 to 26.1 on the 27-point
    // canvas, and from 28.5 to 31.1 on the 32-point one.
    m.nub = {m.body.maxX() + 0.4, m.body.midY() - 3.1, 2.6, 6.2};

    const double fraction = p >= 100 ? 1.0 : p / 100;
    m.fillColor = flags.isCharging ? kChargingFill : kFill;
    // Fills 0.4 wide or narrower are dropped. On the narrow body, 1% gives 0.225 and no fill,
    // while 2% gives 0.45.
    if (m.body.width * fraction > kMinimumFillWidth) {
        m.fill = ui::Rect{m.body.minX(), m.body.minY(), m.body.width * fraction, m.body.height};
    }
    // The nub takes the fill colour exactly when the level rounds to 100.
    m.nubColor = p >= 99.5 ? m.fillColor : kTrack;

    m.number = std::to_string(m.roundedLevel);
    if (flags.isCharging) {
        m.numberColor = kWhite;
        m.numberOffset = -1.6;
    } else {
        m.numberColor = flags.isDischarging ? kDischargingOrange : flags.isLowPower ? kLowPowerRed : kBlue;
        // Plugged-idle and discharging shift the number left to leave room for their glyph.
        m.numberOffset = (flags.isPluggedIdle || flags.isDischarging) ? -3.2 : 0;
    }

    if (flags.isDischarging) {
        m.glyph = MenuBarIconGlyph::minusBar;
        // On the narrow body x = round(23.1 − 7.6) = 16, giving a 6.4 × 1.8 bar centred on the
        // body's mid-line.
        m.glyphRect = {std::round(m.body.maxX() - 7.6), m.body.midY() - 0.9, 6.4, 1.8};
        m.glyphColor = kDischargingOrange;
        m.glyphPath.addRoundedRect(m.glyphRect, kMinusRadius);
    } else if (flags.isCharging) {
        const double h = 0.62 * m.body.height;
        // The bolt is 7.936 high and 7/12 of that, about 4.63, wide. On the narrow body x =
        // round(23.1 − 4.63 − 1.5) = 17.
        const double w = h * 7 / 12;
        m.glyph = MenuBarIconGlyph::bolt;
        m.glyphRect = {std::round(m.body.maxX() - w - 1.5), m.body.midY() - h / 2, w, h};
        m.glyphColor = kWhite;
        m.glyphPath = boltPath(m.glyphRect);
    } else if (flags.isPluggedIdle) {
        m.glyph = MenuBarIconGlyph::plug;
        m.glyphRect = {std::round(m.body.maxX() - 7.6), m.body.midY() - 4.2, 6.6, 8.6};
        m.glyphColor = kBlue;
        m.glyphPath = plugPath(m.glyphRect);
    }
    return m;
}

ui::Point MenuBarIconModel::numberOrigin(ui::Size s) const {
    double x = std::round(body.midX() - s.width / 2 + numberOffset);
    // With a glyph, the number's right edge stops kGlyphGap short of it. The left-inset floor is
    // applied last, so it wins when both limits cannot hold.
    if (glyph != MenuBarIconGlyph::none) x = std::min(x, std::floor(glyphRect.minX() - kGlyphGap - s.width));
    x = std::max(x, std::ceil(body.minX() + kNumberInset));
    // Vertically centred, nudged 0.4 up in y-up space and rounded to a whole point.
    return {x, std::round(body.midY() - s.height / 2 + 0.4)};
}

double MenuBarIconModel::numberRoom() const {
    const double left = std::ceil(body.minX() + kNumberInset);
    // For example, when discharging on the narrow body, right = 16 − 1 = 15 and left = ceil(1.6) =
    // 2, giving a room of 13.
    const double right = glyph != MenuBarIconGlyph::none ? glyphRect.minX() - kGlyphGap : body.maxX() - kNumberInset;
    return right - left;
}

ui::VectorPath MenuBarIconModel::boltPath(const ui::Rect& r) {
    // Eight corners as fractions of r, x then y, joined in order and closed.
    static constexpr double points[][2] = {{0.57, 1.0}, {0.57, 0.60}, {1.0, 0.60}, {1.0, 0.42},
                                           {0.29, 0.0}, {0.43, 0.42}, {0.0, 0.42}, {0.0, 0.60}};
    ui::VectorPath path;
    bool first = true;
    for (const auto& pt : points) {
        const ui::Point p{r.x + pt[0] * r.width, r.y + pt[1] * r.height};
        if (first) {
            path.moveTo(p);
            first = false;
        } else {
            path.lineTo(p);
        }
    }
    path.close();
    return path;
}

ui::VectorPath MenuBarIconModel::plugPath(const ui::Rect& r) {
    const double w = r.width;
    const double h = r.height;
    ui::VectorPath path;
    auto piece = [&](double fx, double fy, double fw, double fh, double radiusFactor) {
        // Each piece's corner radius scales with its own width.
        path.addRoundedRect({r.x + fx * w, r.y + fy * h, fw * w, fh * h}, radiusFactor * fw * w);
    };
    piece(0.24, 0.32, 0.52, 0.44, 0.28);  // body
    piece(0.30, 0.76, 0.15, 0.20, 0.5);   // left prong
    piece(0.55, 0.76, 0.15, 0.20, 0.5);   // right prong
    piece(0.40, 0.10, 0.20, 0.24, 0.5);   // cord
    return path;
}

}  // namespace kelvara::app
