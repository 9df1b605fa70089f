/*
 * Builds one schedule-page task card from a TaskCardModel. On the left is a tinted badge; next to
 * it a column holds the title, the time and repeat rule and an optional next-run line; on the
 * right sit three icon buttons and a switch. After construction the card keeps only its switch
 * pointer, and each control forwards to its matching TaskCardActions callback. Colours stay as
 * Tones and are resolved against the palette at each paint, so the badge circle and the card
 * background follow a later light or dark change.
 */
#include "app/settings/TaskCardView.h"

#include <QHBoxLayout>
#include <QPainter>
#include <QPainterPath>
#include <QToolButton>
#include <QVBoxLayout>

#include "app/settings/QtTone.h"
#include "app/settings/SwitchControl.h"
#include "app/settings/TintLabel.h"
#include "app/ui/StringTable.h"
#include "app/ui/SymbolView.h"

namespace kelvara::app {

namespace {

// A 28-point borderless button showing one symbol, with its help text.
QWidget* iconButton(const std::string& symbol, Tone tone, const char* help, std::function<void()> onPress,
                    QWidget* parent) {
    auto* button = new QToolButton(parent);
    button->setAutoRaise(true);
    button->setFixedSize(28, 28);
    button->setToolTip(QString::fromStdString(ui::localized(help)));
    auto* glyph = new ui::SymbolView(symbol, 12, toInk(tone), QSize(28, 28), button);
    // The glyph is a child laid over the button, and letting mouse events pass through it keeps
    // the whole 28 × 28 area clickable.
    glyph->setAttribute(Qt::WA_TransparentForMouseEvents);
    QObject::connect(button, &QToolButton::clicked, [onPress = std::move(onPress)] {
        // An empty callback is allowed; the button then does nothing when pressed.
        if (onPress) onPress();
    });
    return button;
}

// The badge: the action's symbol on a faint circle.
class Badge final : public QWidget {
public:
    Badge(const TaskCardModel& m, QWidget* parent) : QWidget(parent), circle_(m.badgeTone) {
        setFixedSize(36, 36);
        // The symbol is a child widget, so it is painted after this badge's paintEvent and sits on
        // top of the circle.
        new ui::SymbolView(m.symbol, 20, toInk(m.symbolTone), QSize(36, 36), this);
    }

protected:
    void paintEvent(QPaintEvent*) override {
        QPainter p(this);
        p.setRenderHint(QPainter::Antialiasing);
        p.setPen(Qt::NoPen);
        // The tone is resolved at each paint, not at construction, so the circle uses the palette
        // current at that moment.
        p.setBrush(toQColor(circle_, palette()));
        p.drawEllipse(rect());
    }

private:
    Tone circle_;
};

}  // namespace

TaskCardView::TaskCardView(const TaskCardModel& m, TaskCardActions actions, QWidget* parent) : QWidget(parent) {
    auto* row = new QHBoxLayout(this);
    row->setContentsMargins(kPadding, kPadding, kPadding, kPadding);
    row->setSpacing(12);
    // The badge keeps its fixed 36 × 36 size at the leading edge of the row.
    row->addWidget(new Badge(m, this));

    auto* column = new QVBoxLayout;
    column->setSpacing(4);
    column->addWidget(new TintLabel(QString::fromStdString(m.title), 14, QFont::Medium, m.titleTone, this));
    auto* schedule = new QHBoxLayout;
    schedule->setSpacing(8);
    schedule->addWidget(new ui::SymbolView("clock", 10, toInk(Tint::secondary), QSize(12, 12), this));
    schedule->addWidget(new TintLabel(QString::fromStdString(m.timeText), 11, QFont::Normal, Tint::secondary, this));
    schedule->addWidget(new TintLabel(QString::fromStdString(ui::localized("·")), 11, QFont::Normal, Tint::secondary, this));
    schedule->addWidget(new TintLabel(QString::fromStdString(m.repeatText), 11, QFont::Normal, Tint::secondary, this));
    schedule->addStretch();
    column->addLayout(schedule);
    // Only a model with a next run gets this third line; otherwise the column has two rows.
    if (m.nextRunText) {
        column->addWidget(new TintLabel(QString::fromStdString(*m.nextRunText), 10, QFont::Normal, Tint::secondary, this));
    }
    // Stretch 1 gives the text column all the spare width, which pushes the controls to the
    // trailing edge.
    row->addLayout(column, 1);

    auto* controls = new QHBoxLayout;
    controls->setSpacing(4);
    controls->addWidget(iconButton("play.fill", Tint::primary, "立即执行", actions.onRunNow, this));
    controls->addWidget(iconButton("pencil", Tint::primary, "编辑", actions.onEdit, this));
    controls->addWidget(iconButton("trash", Tint::red, "删除", actions.onDelete, this));
    // The switch's new state is dropped because onToggle takes no argument; what a toggle means is
    // left to the callback's owner.
    switch_ = new SwitchControl([onToggle = actions.onToggle](bool) {
        if (onToggle) onToggle();
    }, this);
    switch_->setOn(m.isOn);
    controls->addWidget(switch_);
    row->addLayout(controls);
}

void TaskCardView::paintEvent(QPaintEvent*) {
    QPainter p(this);
    p.setRenderHint(QPainter::Antialiasing);
    QPainterPath path;
    // The background is a rounded rectangle with kCornerRadius (10) corners, filled with the
    // control background tone of the current palette.
    path.addRoundedRect(QRectF(rect()), kCornerRadius, kCornerRadius);
    p.fillPath(path, toQColor(Tint::controlBackground, palette()));
}

}  // namespace kelvara::app
