#include <gtest/gtest.h>

#include <QApplication>
#include <QDir>
#include <QMouseEvent>
#include <QPainter>
#include <QVBoxLayout>

#include "app/settings/QtTone.h"
#include "app/settings/SettingsCard.h"
#include "app/settings/SectionHeaderView.h"
#include "app/settings/SwitchControl.h"
#include "app/settings/TintLabel.h"
#include "app/settings/ToggleRow.h"
#include "app/ui/SymbolView.h"
#include "support/OffscreenApplication.h"

namespace kelvara::app {
namespace {

QPalette paletteFor(bool dark) {
    QPalette p;
    p.setColor(QPalette::Window, dark ? QColor(30, 30, 32) : QColor(246, 246, 248));
    p.setColor(QPalette::Base, dark ? QColor(40, 40, 44) : QColor(255, 255, 255));
    p.setColor(QPalette::WindowText, dark ? QColor(236, 236, 240) : QColor(24, 24, 28));
    p.setColor(QPalette::Highlight, QColor(10, 132, 255));
    return p;
}

QImage shot(QWidget& w) {
    QImage image(w.size(), QImage::Format_ARGB32);
    image.fill(w.palette().color(QPalette::Window));
    QPainter painter(&image);
    painter.drawPixmap(0, 0, w.grab());
    return image;
}

void clickAt(QWidget& w, QPoint at) {
    for (auto type : {QEvent::MouseButtonPress, QEvent::MouseButtonRelease}) {
        QMouseEvent e(type, QPointF(at), w.mapToGlobal(QPointF(at)), Qt::LeftButton,
                      type == QEvent::MouseButtonPress ? Qt::LeftButton : Qt::NoButton, Qt::NoModifier);
        QApplication::sendEvent(&w, &e);
    }
}

class SharedRowsTest : public ::testing::Test {
protected:
    static void SetUpTestSuite() {
        test_support::ensureOffscreenApplication();
        QDir().mkpath(KELVARA_SCREENSHOT_DIR);
    }
};

// The switch shows the owner's value: a click asks once for the opposite, a
// redraw never writes, and a refused change leaves the switch where it was.
TEST_F(SharedRowsTest, ToggleRowWritesOnlyOnUserInputAndShowsTheOwnersValue) {
    bool value = false;
    bool refuse = false;
    std::vector<bool> writes;
    ToggleRow row("标题", "说明", {[&] { return value; }, [&](bool on) {
                                     writes.push_back(on);
                                     if (!refuse) value = on;
                                 }});
    row.resize(300, row.sizeHint().height());
    EXPECT_FALSE(row.toggle()->isOn());

    clickAt(*row.toggle(), {5, 5});
    EXPECT_EQ(writes, std::vector<bool>{true});
    EXPECT_TRUE(row.toggle()->isOn());

    value = false;
    row.sync();
    EXPECT_FALSE(row.toggle()->isOn());
    EXPECT_EQ(writes.size(), 1u);

    refuse = true;
    row.toggle()->click();
    EXPECT_EQ(writes, (std::vector<bool>{true, true}));
    EXPECT_FALSE(row.toggle()->isOn());

    row.toggle()->setEnabled(false);
    row.toggle()->click();
    EXPECT_EQ(writes.size(), 2u);
}

// A long explanation wraps and the row grows; the switch stays level with
// the title instead of centring on the row.
TEST_F(SharedRowsTest, LongSubtitleWrapsAndTheSwitchStaysAtTheTop) {
    ToggleRow shortRow("标题", "一行", {[] { return true; }, [](bool) {}});
    ToggleRow longRow("标题", "这是一段很长的说明文字，它会在窄的行里折成好几行，而开关仍然停在第一行标题的高度。"
                      "再多写几句，让它至少折成三行以上。",
                      {[] { return true; }, [](bool) {}});
    for (ToggleRow* row : {&shortRow, &longRow}) {
        row->resize(260, row->heightForWidth(260));
        row->show();
        QApplication::processEvents();
    }
    EXPECT_GT(longRow.height(), shortRow.height() + 20);
    EXPECT_EQ(longRow.toggle()->y(), ToggleRow::kVerticalPadding);
    EXPECT_EQ(longRow.titleLabel()->y(), ToggleRow::kVerticalPadding);
    EXPECT_EQ(longRow.toggle()->geometry().right(), 259);
    EXPECT_EQ(longRow.subtitleLabel()->x(), 0);
}

// A label limited to three lines is as tall as the whole lines it shows and
// paints nothing under them: text that does not fit ends the third line with
// "…"; shorter text takes only its own lines.
TEST_F(SharedRowsTest, LineLimitShowsWholeLinesOnly) {
    const QString notes = "1.5.0\n• 修复 充电限制在睡眠后丢失的问题；\n• 改进菜单栏与面板。\n• 新的通知。\n• 更多改进。";
    TintLabel limited(notes, 11, QFont::Normal, Tint::secondary);
    limited.setLineLimit(3);
    const int line = limited.fontMetrics().lineSpacing();
    EXPECT_EQ(limited.heightForWidth(300), 3 * line);
    limited.resize(300, limited.heightForWidth(300));
    limited.show();
    QApplication::processEvents();
    QImage image(limited.size(), QImage::Format_ARGB32);
    image.fill(Qt::transparent);
    limited.render(&image);
    // Ink in the first line's band (the heading is there, not cut) and in the last.
    const auto inkIn = [&](int top, int bottom) {
        for (int y = top; y < bottom; ++y) {
            for (int x = 0; x < image.width(); ++x) {
                if (qAlpha(image.pixel(x, y)) > 100) return true;
            }
        }
        return false;
    };
    EXPECT_TRUE(inkIn(0, line / 2)) << "the first line starts at the top";
    EXPECT_TRUE(inkIn(2 * line, 3 * line));

    TintLabel shortNotes("1.5.0\n• 修复。", 11, QFont::Normal, Tint::secondary);
    shortNotes.setLineLimit(3);
    EXPECT_EQ(shortNotes.heightForWidth(300), 2 * line);
}

// An unknown symbol draws nothing but keeps its column: the title starts 30
// points from the leading edge either way.
TEST_F(SharedRowsTest, HeaderKeepsTheSymbolColumnForAnyName) {
    for (const char* icon : {"bolt.fill", "no.such.symbol"}) {
        SectionHeaderView header("标题", icon, "说明");
        header.resize(300, header.heightForWidth(300));
        header.show();
        QApplication::processEvents();
        EXPECT_EQ(header.icon()->width(), SectionHeaderView::kIconColumnWidth) << icon;
        EXPECT_EQ(header.titleLabel()->x(), 30) << icon;
        EXPECT_EQ(header.icon()->color(), toQColor(Tint::accent, header.palette()));
    }
}

// Ink of a text drawn in black: how heavy its strokes are.
double ink(const QFont& font, const QString& text) {
    QImage image(400, 60, QImage::Format_ARGB32);
    image.fill(Qt::white);
    QPainter painter(&image);
    painter.setFont(font);
    painter.setPen(Qt::black);
    painter.drawText(image.rect(), Qt::AlignCenter, text);
    painter.end();
    double sum = 0;
    for (int y = 0; y < image.height(); ++y) {
        for (int x = 0; x < image.width(); ++x) sum += 255 - qGray(image.pixel(x, y));
    }
    return sum;
}

// A title is heavier than body text whatever its script, so Chinese and
// Latin titles ("翻盖 Dock", "MagSafe LED") look alike from card to card.
TEST_F(SharedRowsTest, HeaderTitlesAreHeavyInEveryScript) {
    SectionHeaderView header("翻盖 Dock", "bolt.fill", "说明");
    const QFont title = header.titleLabel()->font();
    QFont regular = title;
    regular.setWeight(QFont::Normal);
    for (const char* text : {"主图标选项", "MagSafe LED"}) {
        EXPECT_GT(ink(title, text), 1.15 * ink(regular, text)) << text;
    }
}

// The card pads its content by 16, fills with the control background in
// either appearance and leaves its rounded corners open.
TEST_F(SharedRowsTest, CardPadsAndFillsWithTheControlBackground) {
    for (bool dark : {false, true}) {
        auto* content = new QWidget;
        content->setFixedSize(100, 40);
        SettingsCard card(CardFrame::grayOutlined, 0);
        card.column()->addWidget(content);
        card.setPalette(paletteFor(dark));
        card.resize(card.sizeHint());
        card.show();
        QApplication::processEvents();
        EXPECT_EQ(content->geometry(), QRect(16, 16, 100, 40));
        const QImage image = shot(card);
        EXPECT_EQ(image.pixelColor(card.width() / 2, card.height() / 2), paletteFor(dark).color(QPalette::Base));
        EXPECT_EQ(image.pixelColor(0, 0), paletteFor(dark).color(QPalette::Window));
        // The outline is faint: close to the card's own colour.
        const QColor edge = image.pixelColor(card.width() / 2, 0);
        EXPECT_LT(std::abs(edge.lightness() - paletteFor(dark).color(QPalette::Base).lightness()), 40);
    }
}

TEST_F(SharedRowsTest, Screenshots) {
    for (bool dark : {false, true}) {
        auto* column = new QWidget;
        auto* layout = new QVBoxLayout(column);
        layout->setContentsMargins(0, 0, 0, 0);
        layout->setSpacing(12);
        layout->addWidget(new SectionHeaderView("翻盖坞", "calendar.badge.clock", "在屏幕边缘显示一个小型电池面板"));
        bool on = true;
        layout->addWidget(new ToggleRow("启动时显示", "应用启动后自动显示翻盖坞。", {[&] { return on; }, [](bool) {}}));
        layout->addWidget(new ToggleRow("播放动画",
                                        "翻盖坞出现与收起时播放翻转动画。关闭后直接显示，适合偏好减少动态效果的用户。"
                                        "这一段说明足够长，会折成好几行。",
                                        {[] { return false; }, [](bool) {}}));
        QWidget frame;
        frame.setPalette(paletteFor(dark));
        frame.setAutoFillBackground(true);
        auto* outer = new QVBoxLayout(&frame);
        outer->setContentsMargins(20, 20, 20, 20);
        auto* card = new SettingsCard(CardFrame::grayOutlined, 0);
        card->column()->addWidget(column);
        outer->addWidget(card);
        frame.resize(420, frame.heightForWidth(420) > 0 ? frame.heightForWidth(420) : frame.sizeHint().height());
        frame.show();
        QApplication::processEvents();
        ASSERT_TRUE(shot(frame).save(QString(KELVARA_SCREENSHOT_DIR) +
                                     (dark ? "/settings-shared-card-dark.png" : "/settings-shared-card-light.png")));
    }
}

}  // namespace
}  // namespace kelvara::app
