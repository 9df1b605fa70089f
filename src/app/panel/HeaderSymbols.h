#pragma once
// The symbols of the panel's header, banners and own widgets, drawn as
// simple glyphs; the shared symbol table is asked first.
#include <QColor>
#include <QPainter>
#include <QRectF>
#include <string>

namespace kelvara::app {

class HeaderSymbols {
public:
    static bool draw(QPainter& painter, const QRectF& rect, const std::string& name, const QColor& color);
};

}  // namespace kelvara::app
