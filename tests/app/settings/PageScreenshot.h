#pragma once
// Settings pages drawn offscreen in a light or a dark palette, their whole
// scroll content saved under the build's screenshot folder.
#include <gtest/gtest.h>

#include <QApplication>
#include <QDir>
#include <QPalette>
#include <QScrollArea>
#include <string>

#include "app/ui/SymbolIcons.h"
#include "support/OffscreenApplication.h"

namespace kelvara::app::testing {

inline QPalette pagePalette(bool dark) {
    QPalette p;
    p.setColor(QPalette::Window, dark ? QColor(30, 30, 33) : QColor(246, 246, 248));
    p.setColor(QPalette::WindowText, dark ? QColor(235, 235, 240) : QColor(22, 22, 26));
    p.setColor(QPalette::Text, dark ? QColor(235, 235, 240) : QColor(22, 22, 26));
    p.setColor(QPalette::Base, dark ? QColor(44, 44, 48) : QColor(255, 255, 255));
    p.setColor(QPalette::Button, dark ? QColor(58, 58, 62) : QColor(236, 236, 240));
    p.setColor(QPalette::ButtonText, dark ? QColor(235, 235, 240) : QColor(22, 22, 26));
    p.setColor(QPalette::Highlight, QColor(0, 122, 255));
    return p;
}

// Lays the page out at width and saves its whole content as name-light.png
// or name-dark.png.
inline void saveScreenshot(QScrollArea& page, const std::string& name, bool dark, int width = 640) {
    QDir().mkpath(KELVARA_SCREENSHOT_DIR);
    page.setPalette(pagePalette(dark));
    page.widget()->setAutoFillBackground(true);
    page.resize(width, 600);
    page.show();
    QApplication::processEvents();
    auto* content = page.widget();
    const int w = page.viewport()->width();
    const int h = content->hasHeightForWidth() ? content->heightForWidth(w) : content->sizeHint().height();
    content->resize(w, std::max(h, content->sizeHint().height()));
    QApplication::processEvents();
    const QString file =
        QString(KELVARA_SCREENSHOT_DIR) + "/" + QString::fromStdString(name) + (dark ? "-dark.png" : "-light.png");
    ASSERT_TRUE(content->grab().save(file)) << file.toStdString();
}

}  // namespace kelvara::app::testing
