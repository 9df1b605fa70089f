/*
 * Renders SidebarView offscreen and checks its pixels and its click handling. inkIn reduces a
 * region of a grab to the pixels whose lightness differs from a sampled background, and the first
 * test uses it for insets, symbols and palette colours. click sends a synthetic press and release,
 * so the second test can check that the selection survives clicks that must not change the page.
 */
#include "app/shell/SidebarView.h"

#include <gtest/gtest.h>

#include <QApplication>
#include <QImage>
#include <QMouseEvent>

#include "support/OffscreenApplication.h"

namespace kelvara::app {
namespace {

// A minimal palette with Base and Window set to the same colour, so the viewport background is one
// colour in both schemes.
QPalette scheme(bool dark) {
    QPalette palette;
    const QColor base = dark ? QColor(40, 40, 44) : QColor(255, 255, 255);
    const QColor text = dark ? QColor(236, 236, 240) : QColor(24, 24, 28);
    palette.setColor(QPalette::Base, base);
    palette.setColor(QPalette::Window, base);
    palette.setColor(QPalette::Text, text);
    palette.setColor(QPalette::WindowText, text);
    palette.setColor(QPalette::Highlight, QColor(10, 132, 255));
    palette.setColor(QPalette::HighlightedText, Qt::white);
    return palette;
}

// Summary of the ink in a rect: how many pixels there are, the first column holding any, and the
// lightness of the pixel that differs most from the background.
struct Ink {
    int pixels = 0;
    int leftmost = -1;
    int brightest = 0;  // lightness of the most contrasting pixel's colour
};

// What differs from the background inside r.
Ink inkIn(const QImage& image, const QRect& r) {
    // The background is sampled at the rect's right edge, one row below its top, on the assumption
    // that nothing is drawn there.
    const QColor background = image.pixelColor(r.right(), r.top() + 1);
    Ink ink;
    int contrast = -1;
    // Columns run in the outer loop, so the first ink pixel found lies in the leftmost inked
    // column.
    for (int x = r.left(); x <= r.right(); ++x) {
        for (int y = r.top(); y <= r.bottom(); ++y) {
            const QColor c = image.pixelColor(x, y);
            const int d = std::abs(c.lightness() - background.lightness());
            // Lightness runs from 0 to 255. On white (255), a pixel of lightness 200 differs by 55
            // and counts, while one of 230 differs by 25 and is skipped.
            if (d < 40) continue;
            ++ink.pixels;
            if (ink.leftmost < 0) ink.leftmost = x;
            // The comparison is strictly greater, so among equally contrasting pixels the first
            // one found sets brightest.
            if (d > contrast) {
                contrast = d;
                ink.brightest = c.lightness();
            }
        }
    }
    return ink;
}

class SidebarViewTest : public ::testing::Test {
protected:
    // The offscreen application is created once for the whole suite.
    static void SetUpTestSuite() { test_support::ensureOffscreenApplication(); }
};

// Every page's row draws its symbol; group headers and rows keep clear of the
// window's edge; a switch of the palette redraws everything in the new colours.
TEST_F(SidebarViewTest, SymbolsInsetsAndColoursFollowThePalette) {
    SidebarView sidebar({});
    sidebar.resize(200, 420);
    sidebar.setPalette(scheme(false));
    sidebar.setSelectedSection(SidebarSection::dashboard);
    sidebar.show();
    QApplication::processEvents();
    const QImage light = sidebar.viewport()->grab().toImage();

    int rows = 0;
    // Every item, whether a header or a page row, must show ink that starts no closer to the edge
    // than kSideInset. Only page rows have a section, and their symbol rect must hold more than 4
    // ink pixels.
    for (int row = 0; row < sidebar.count(); ++row) {
        const QRect line = sidebar.visualItemRect(sidebar.item(row));
        const Ink all = inkIn(light, line.adjusted(0, 0, -1, 0));
        EXPECT_GT(all.pixels, 0) << "row " << row;
        EXPECT_GE(all.leftmost, SidebarView::kSideInset) << "row " << row << " touches the edge";
        const auto section = sidebar.sectionAt(row);
        if (!section) continue;
        ++rows;
        EXPECT_GT(inkIn(light, sidebar.symbolRect(row)).pixels, 4) << symbolName(*section);
    }
    // Nine page rows, one per section.
    EXPECT_EQ(rows, 9);
    // The headers' text starts where the rows' symbols do.
    const QRect header = sidebar.visualItemRect(sidebar.item(1));
    // Row 0 is the dashboard in the untitled group, so row 1 is the first group header and row 2
    // is its first page row.
    ASSERT_FALSE(sidebar.sectionAt(1));
    EXPECT_NEAR(inkIn(light, header.adjusted(0, 0, -1, 0)).leftmost, sidebar.symbolRect(2).left(), 2);

    sidebar.setPalette(scheme(true));
    const QImage dark = sidebar.viewport()->grab().toImage();
    // Row 3 is a page row while the dashboard is selected, so its ink is the plain text colour
    // rather than the highlight.
    const int row = 3;  // not selected
    ASSERT_TRUE(sidebar.sectionAt(row));
    const QRect line = sidebar.visualItemRect(sidebar.item(row));
    // The same row's most contrasting pixel must be dark on the light palette and light on the
    // dark one.
    EXPECT_LT(inkIn(light, line).brightest, 100) << "dark ink on light";
    EXPECT_GT(inkIn(dark, line).brightest, 150) << "light ink on dark";
}

// Sends a press and then a release at the same point, with the release carrying no held buttons,
// straight to the widget and not through the event loop.
void click(QWidget* w, QPoint at, Qt::KeyboardModifiers modifiers = {}) {
    const QPointF global = w->mapToGlobal(QPointF(at));
    QMouseEvent press(QEvent::MouseButtonPress, QPointF(at), global, Qt::LeftButton, Qt::LeftButton, modifiers);
    QApplication::sendEvent(w, &press);
    QMouseEvent release(QEvent::MouseButtonRelease, QPointF(at), global, Qt::LeftButton, Qt::NoButton, modifiers);
    QApplication::sendEvent(w, &release);
}

// Clicks on the blank space under the rows, on a group header or with the
// control key on the selected row leave the current page highlighted.
TEST_F(SidebarViewTest, TheCurrentPageStaysHighlighted) {
    std::vector<SidebarSection> chosen;
    SidebarView sidebar([&](SidebarSection s) { chosen.push_back(s); });
    // Tall enough to leave blank space below the last row, which the assertion on the blank point
    // checks.
    sidebar.resize(200, 600);
    sidebar.setSelectedSection(SidebarSection::energyUsage);
    sidebar.show();
    QApplication::processEvents();
    const int selected = sidebar.currentRow();
    const QPoint blank(100, sidebar.viewport()->height() - 5);
    ASSERT_FALSE(sidebar.indexAt(blank).isValid());
    const QPoint header = sidebar.visualItemRect(sidebar.item(1)).center();
    ASSERT_FALSE(sidebar.sectionAt(1));
    const QPoint onSelected = sidebar.visualItemRect(sidebar.item(selected)).center();
    // A control-click on the already selected row must not deselect it, just as clicks on blank
    // space and on a header must not.
    const struct {
        const char* name;
        QPoint at;
        Qt::KeyboardModifiers modifiers;
    } clicks[] = {{"blank space", blank, {}}, {"group header", header, {}}, {"control-click", onSelected, Qt::ControlModifier}};
    for (const auto& c : clicks) {
        click(sidebar.viewport(), c.at, c.modifiers);
        EXPECT_EQ(sidebar.currentRow(), selected) << c.name;
        EXPECT_EQ(sidebar.selectedItems().size(), 1) << c.name;
        EXPECT_TRUE(sidebar.item(selected)->isSelected()) << c.name;
    }
    // None of the three clicks reports a section to the callback.
    EXPECT_TRUE(chosen.empty());
    // A click on another page's row still selects it.
    click(sidebar.viewport(), sidebar.visualItemRect(sidebar.item(2)).center());
    EXPECT_EQ(chosen, std::vector<SidebarSection>{*sidebar.sectionAt(2)});
    EXPECT_TRUE(sidebar.item(2)->isSelected());
}

}  // namespace
}  // namespace kelvara::app
