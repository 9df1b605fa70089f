/*
 * Builds the shortcuts page as a scroll area holding two cards and a hidden hint. The header card
 * shows the model's version notice. The actions card lists the model's rows, or an unsupported
 * text, above an open button. The button runs openShortcutsApp, which asks the model to open the
 * Shortcuts address and then shows the hint exactly when the model reports failure.
 * makeShortcutsSettingsView builds the model from the running system's version and the current
 * workspace.
 */
#include "app/settings/QtTone.h"
#include "app/settings/ShortcutsSettingsView.h"

#include <QFrame>
#include <QHBoxLayout>
#include <QVBoxLayout>

#include "app/settings/SectionHeaderView.h"
#include "app/settings/SettingsCard.h"
#include "app/settings/SettingsPageKit.h"
#include "app/settings/TintLabel.h"
#include "app/ui/StringTable.h"
#include "app/ui/SymbolView.h"
#include "platform/Platform.h"
#include "platform/Workspace.h"

namespace kelvara::app {

namespace {

// Every key goes through ui::localized, so the model's strings and the rows' titles are shown in
// their localized form.
QString shortcutsText(const std::string& key) { return QString::fromStdString(ui::localized(key)); }

TintLabel* wrapped(const std::string& key, double size, QFont::Weight weight, Tone tone, QWidget* parent) {
    auto* label = new TintLabel(shortcutsText(key), size, weight, tone, parent);
    label->setWraps();
    return label;
}

QWidget* actionRow(const ShortcutsActionRow& row, QWidget* parent) {
    auto* widget = new QWidget(parent);
    auto* layout = new QHBoxLayout(widget);
    layout->setContentsMargins(0, 4, 0, 4);
    layout->setSpacing(10);
    // The symbol sits in a fixed 22x18 box aligned to the top, so it stays beside the first line
    // when the explanation wraps.
    layout->addWidget(new ui::SymbolView(row.symbol, 14, toInk(Tint::accent), QSize(22, 18), widget), 0, Qt::AlignTop);
    auto* texts = new QVBoxLayout;
    texts->setSpacing(2);
    texts->addWidget(new TintLabel(shortcutsText(row.title), 13, QFont::Medium, Tint::primary, widget));
    texts->addWidget(wrapped(row.explanation, 11, QFont::Normal, Tint::secondary, widget));
    // Stretch 1 gives the texts all the width left after the icon.
    layout->addLayout(texts, 1);
    return widget;
}

QWidget* divider(QWidget* parent) {
    auto* holder = new QWidget(parent);
    auto* layout = new QVBoxLayout(holder);
    layout->setContentsMargins(0, 2, 0, 2);
    auto* line = new QFrame(holder);
    line->setFrameShape(QFrame::HLine);
    line->setFrameShadow(QFrame::Plain);
    line->setFixedHeight(1);
    QPalette palette = line->palette();
    QColor ink = palette.color(QPalette::WindowText);
    // The divider is the text colour at 12% alpha, so it follows the palette in light and dark
    // appearance.
    ink.setAlphaF(0.12f);
    palette.setColor(QPalette::WindowText, ink);
    line->setPalette(palette);
    layout->addWidget(line);
    return holder;
}

}  // namespace

ShortcutsSettingsView::ShortcutsSettingsView(ShortcutsSettingsModel model, QWidget* parent)
    : QScrollArea(parent), model_(std::move(model)) {
    setWindowTitle(shortcutsText("捷径"));
    // Resizable makes the column follow the viewport's width, so wrapped labels wrap to the
    // visible width.
    setWidgetResizable(true);
    // No Tab stop of its own: it scrolls to the control that has the focus.
    setFocusPolicy(Qt::NoFocus);
    setFrameShape(QFrame::NoFrame);
    setVerticalScrollBarPolicy(Qt::ScrollBarAsNeeded);
    auto* column = new QWidget(this);
    column->setAutoFillBackground(false);
    auto* layout = new QVBoxLayout(column);
    layout->setContentsMargins(20, 20, 20, 20);
    layout->setSpacing(20);

    auto* header = new SettingsCard(CardFrame::grayOutlined, 8, column);
    auto* headerLayout = header->column();
    headerLayout->addWidget(new SectionHeaderView(ui::localized("快捷指令"), "bolt.horizontal.circle",
                                                  ui::localized("用 macOS 的「快捷指令」自动执行 Kelvara 的常用动作"), header));
    headerLayout->addWidget(wrapped(model_.headerNotice(), 11, QFont::Normal, Tint::secondary, header));
    headerCard_ = header;
    layout->addWidget(headerCard_);

    auto* actions = new SettingsCard(CardFrame::grayOutlined, 12, column);
    auto* actionsLayout = actions->column();
    actionsLayout->addWidget(new SectionHeaderView(ui::localized("可用动作"), "list.bullet",
                                                   ui::localized("在快捷指令 App 中搜索「Kelvara」即可使用"), actions));
    // On unsupported systems the list is replaced by one line of text. The open button is added
    // either way.
    if (model_.listShown()) {
        auto* list = new QWidget(actions);
        auto* listLayout = new QVBoxLayout(list);
        listLayout->setContentsMargins(0, 0, 0, 0);
        listLayout->setSpacing(0);
        const auto& rows = ShortcutsSettingsModel::rows();
        for (std::size_t i = 0; i < rows.size(); ++i) {
            listLayout->addWidget(actionRow(rows[i], list));
            // Dividers go only between rows: the sixteen rows get fifteen dividers.
            if (i + 1 < rows.size()) listLayout->addWidget(divider(list));
        }
        actionsLayout->addWidget(list);
    } else {
        actionsLayout->addWidget(wrapped(ShortcutsSettingsModel::kUnsupportedText, 11, QFont::Normal, Tint::secondary, actions));
    }
    page::PillButton::Style style;
    style.textSize = 12;
    style.symbolSize = 11;
    style.spacing = 4;
    style.fillOpacity = 0.15;
    style.tint = page::PillButton::Style::Tint::accent;
    auto* buttonRow = new QHBoxLayout;
    buttonRow->setSpacing(10);
    buttonRow->addWidget(new page::PillButton("arrow.up.forward.app", ui::localized("打开快捷指令"), style,
                                              [this] { openShortcutsApp(); }, actions));
    buttonRow->addStretch(1);
    actionsLayout->addLayout(buttonRow);
    actionsCard_ = actions;
    layout->addWidget(actionsCard_);

    // The hint starts hidden and changes only through openShortcutsApp.
    hint_ = wrapped(ShortcutsSettingsModel::kOpenFailedHint, 11, QFont::Normal, Tint::orange, column);
    hint_->setVisible(false);
    layout->addWidget(hint_);
    layout->addStretch(1);
    setWidget(column);
}

void ShortcutsSettingsView::openShortcutsApp() {
    model_.openShortcutsApp();
    // A later successful open hides the hint again, because the model clears its failure flag on
    // each attempt.
    hint_->setVisible(model_.openFailed());
}

// isHidden reflects the explicit visibility set here, so the answer holds even before the page is
// on screen.
bool ShortcutsSettingsView::hintShown() const { return !hint_->isHidden(); }

QWidget* makeShortcutsSettingsView() {
    auto version = platform::Platform::current().systemInfo().stringValue("kern.osproductversion");
    int major = 0;
    // atoi reads the leading major number, so "13.4" gives 13. With no version the major stays 0,
    // and the model treats the system as unsupported.
    if (version) major = std::atoi(version->c_str());
    return new ShortcutsSettingsView(ShortcutsSettingsModel(major, [](const std::string& url) {
        auto workspace = platform::Workspace::current();
        // A missing workspace counts as a failed open.
        return workspace && workspace->openURL(url);
    }));
}

}  // namespace kelvara::app
