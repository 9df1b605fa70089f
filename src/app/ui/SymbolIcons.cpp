/*
 * Looks each symbol name up in the shared glyph table and paints it into the largest square that
 * fits the given rectangle, centred there. It paints either onto a caller's painter or into an
 * icon pixmap drawn at double resolution. A name missing from the table goes into a process-wide
 * list, is logged only the first time it is seen, and can be read back with unknownNamesDrawn.
 */
#include "app/ui/SymbolIcons.h"

#include <QPixmap>
#include <algorithm>

#include "app/ui/SymbolTable.h"
#include "base/Log.h"

namespace kelvara::ui {

namespace {

// Views draw on the main thread only.
std::vector<std::string>& unknownNames() {
    // draw and unknownNamesDrawn share this list with no lock, so the main-thread-only rule above
    // is what keeps it consistent.
    static std::vector<std::string> names;
    return names;
}

}  // namespace

// std::map::count is 0 or 1 here, so this is a plain membership test.
bool SymbolIcons::knows(const std::string& name) { return symbolTable().count(name) > 0; }

std::vector<std::string> SymbolIcons::names() {
    std::vector<std::string> out;
    // The table is a std::map, so the names come out in sorted order, not in the order they were
    // listed.
    for (const auto& [name, glyph] : symbolTable()) out.push_back(name);
    return out;
}

bool SymbolIcons::draw(QPainter& painter, const QRectF& rect, const std::string& name, const QColor& color) {
    auto it = symbolTable().find(name);
    if (it == symbolTable().end()) {
        auto& unknown = unknownNames();
        // A linear search keeps the log to one line per name; the list only grows with distinct
        // unknown names.
        if (std::find(unknown.begin(), unknown.end(), name) == unknown.end()) {
            unknown.push_back(name);
            Log::writef("SymbolIcons", "未知的符号名「%s」，未绘制", name.c_str());
        }
        return false;
    }
    // For a 100×60 rect at the origin, side is 60, so the unit-square glyph is moved to (20, 0)
    // and scaled 60 times.
    const double side = std::min(rect.width(), rect.height());
    // This also catches a NaN size, since NaN > 0 is false; an empty rect still counts as a known
    // symbol drawn.
    if (!(side > 0)) return true;
    // save/restore keeps the translate, scale and antialias hint from leaking into the caller's
    // painter.
    painter.save();
    painter.setRenderHint(QPainter::Antialiasing);
    painter.translate(rect.center().x() - side / 2, rect.center().y() - side / 2);
    painter.scale(side, side);
    paintGlyph(painter, it->second, color);
    painter.restore();
    return true;
}

QIcon SymbolIcons::icon(const std::string& name, const QColor& color, double glyphSize, int side) {
    // The pixmap is 2×side pixels at ratio 2, so it is side points; with side 20 and glyphSize 14
    // the inset is 3.
    QPixmap pixmap(side * 2, side * 2);
    pixmap.setDevicePixelRatio(2);
    pixmap.fill(Qt::transparent);
    QPainter p(&pixmap);
    const double inset = (side - glyphSize) / 2;
    // The result of draw is not checked, so an unknown name yields a fully transparent icon.
    draw(p, QRectF(inset, inset, glyphSize, glyphSize), name, color);
    return QIcon(pixmap);
}

// Returns a copy, so callers get a snapshot that later draws do not change.
std::vector<std::string> SymbolIcons::unknownNamesDrawn() { return unknownNames(); }

}  // namespace kelvara::ui
