#pragma once
// The symbols the views name, drawn as simple glyphs in the text colour
// they are given. A name this table does not know draws nothing and is
// logged (once) and kept, so a blank symbol in a view can be found.
#include <QColor>
#include <QIcon>
#include <QPainter>
#include <QRectF>
#include <string>
#include <vector>

namespace kelvara::ui {

class SymbolIcons {
public:
    static bool knows(const std::string& name);
    static std::vector<std::string> names();
    // Draws the symbol centred in rect, as large as fits its aspect.
    // Returns false (and draws nothing) for an unknown name.
    static bool draw(QPainter& painter, const QRectF& rect, const std::string& name, const QColor& color);
    // The symbol as a button's icon of side points, drawn for a doubled
    // pixel ratio, glyphSize points large in its centre.
    static QIcon icon(const std::string& name, const QColor& color, double glyphSize, int side);
    // The unknown names drawn so far in this process, in the order first asked.
    static std::vector<std::string> unknownNamesDrawn();
};

}  // namespace kelvara::ui
