/*
 * Builds the "翻盖" page as a scrolling column of four sections: preset cards in a one-row grid, a
 * toggle row per widget flag plus a locked power-flow entry, the animation toggle, and the flip
 * dock section. Controls write preferences through bindings or the model. refresh then draws
 * everything again from the preferences and the model's notice. Changes of the settings, the
 * charge service or the battery status schedule a coalesced refresh, while a preset click
 * refreshes at once.
 */
#include "app/settings/PopoverSettingsView.h"

#include <QGridLayout>
#include <QMouseEvent>
#include <QPainter>
#include <QVBoxLayout>

#include "app/charge/ChargeService.h"
#include "app/model/BatteryService.h"
#include "app/model/SettingsManager.h"
#include "app/settings/FlipDockSection.h"
#include "app/settings/SectionHeaderView.h"
#include "app/settings/SettingsPageKit.h"
#include "app/settings/ToggleRow.h"
#include "app/ui/SymbolView.h"

namespace kelvara::app {

// One preset: a plain button whose look follows whether it is the stored one.
class PresetCardView final : public QWidget {
public:
    // The action runs on a left click released inside the card, or through click().
    PresetCardView(const PresetCard& card, std::function<void()> action, QWidget* parent)
        : QWidget(parent), action_(std::move(action)) {
        setCursor(Qt::PointingHandCursor);
        setAccessibleName(card.title);
        auto* column = new QVBoxLayout(this);
        column->setContentsMargins(10, 10, 10, 10);
        column->setSpacing(6);
        symbol_ = new ui::SymbolView(card.symbol, 15, ui::SymbolView::text(), this);
        column->addWidget(symbol_);
        column->addWidget(page::label(card.title, 12, QFont::DemiBold, Tint::primary, this));
        column->addWidget(page::label(card.description, 9.5, QFont::Normal, page::kSecondaryText, this, std::nullopt, true));
        column->addStretch(1);
    }
    void setSelected(bool selected) {
        selected_ = selected;
        // The selected card's symbol takes the accent ink; the others use secondary text ink.
        symbol_->setInk(selected ? ui::SymbolView::accent() : ui::SymbolView::text(page::kSecondary));
        update();
    }
    bool isSelected() const { return selected_; }
    void click() { action_(); }

protected:
    void paintEvent(QPaintEvent*) override {
        QPainter p(this);
        p.setRenderHint(QPainter::Antialiasing);
        // Selected cards are filled with the accent at 10% opacity; others with the window-text
        // colour at 4% and a fully transparent border.
        QColor fill = selected_ ? page::accent(this) : palette().color(QPalette::WindowText);
        fill.setAlphaF(selected_ ? 0.1f : 0.04f);
        QColor border = page::accent(this);
        border.setAlphaF(selected_ ? 0.55f : 0.0f);
        p.setPen(QPen(border, 1));
        p.setBrush(fill);
        // Inset by half a pixel so the 1-pixel border lies wholly inside the widget.
        p.drawRoundedRect(QRectF(rect()).adjusted(0.5, 0.5, -0.5, -0.5), 10, 10);
    }
    void mouseReleaseEvent(QMouseEvent* event) override {
        // A press dragged outside before release does not fire the action.
        if (event->button() == Qt::LeftButton && rect().contains(event->position().toPoint())) action_();
    }

private:
    std::function<void()> action_;
    ui::SymbolView* symbol_;
    bool selected_ = false;
};

PopoverSettingsView::PopoverSettingsView(SettingsManager& settings, BatteryService& battery, ChargeService& charge,
                                         QWidget* parent)
    : QScrollArea(parent), model_(settings) {
    setObjectName("PopoverSettingsView");
    setWindowTitle("翻盖");
    setWidgetResizable(true);
    // No Tab stop of its own: it scrolls to the control that has the focus.
    setFocusPolicy(Qt::NoFocus);
    setFrameShape(QFrame::NoFrame);
    // A scroll bar that is always shown keeps the content width the same whether the page
    // overflows or not.
    setVerticalScrollBarPolicy(Qt::ScrollBarAlwaysOn);
    auto* content = new QWidget(this);
    auto* column = new QVBoxLayout(content);
    column->setContentsMargins(20, 20, 20, 20);
    column->setSpacing(20);

    auto* style = page::sectionCard(content, 12, "弹层风格", "paintbrush.pointed.fill", "选择您喜欢的弹出窗口样式，一键套用小工具组合；套用后仍可单独微调");
    auto* grid = new QGridLayout;
    grid->setHorizontalSpacing(10);
    grid->setVerticalSpacing(10);
    int columnIndex = 0;
    for (const auto& card : PopoverSettingsModel::presets()) {
        auto preset = card.preset;
        // The preset is captured by value for each card. refresh runs at once so the selection and
        // notice update without waiting for the coalesced redraw.
        auto* view = new PresetCardView(card, [this, preset] {
            model_.applyPreset(preset);
            refresh();
        }, style);
        // All cards sit in row 0, one column each, with equal stretch so they share the width.
        grid->addWidget(view, 0, columnIndex);
        grid->setColumnStretch(columnIndex, 1);
        grid->setColumnMinimumWidth(columnIndex, 10);
        ++columnIndex;
        presetCards_.push_back(view);
    }
    style->column()->addLayout(grid);
    notice_ = page::label("", 11, QFont::Normal, page::kSecondaryText, style);
    style->column()->addWidget(notice_);
    column->addWidget(style);

    auto* widgets = page::sectionCard(content, 12, "弹层内容", "square.grid.2x2.fill", "选择菜单栏弹层里显示哪些小工具");
    auto* rows = new QVBoxLayout;
    rows->setSpacing(10);
    for (const auto& row : PopoverSettingsModel::widgetRows()) {
        // The member pointer picks this row's preference, and the ToggleRow is bound to it
        // directly.
        widgetRows_.push_back(new ToggleRow(row.title, row.subtitle, BoolBinding::to(settings.*row.flag), widgets));
        rows->addWidget(widgetRows_.back());
    }
    // The power-flow entry has no switch, only a lock symbol, so it is shown in every
    // configuration.
    auto* flowEntry = new QHBoxLayout;
    flowEntry->setContentsMargins(0, 2, 0, 2);
    flowEntry->setSpacing(12);
    auto* texts = new QVBoxLayout;
    texts->setSpacing(2);
    texts->addWidget(page::label("功率分配", 13, QFont::Medium, Tint::primary, widgets));
    texts->addWidget(page::label("显示谁在给谁供电，是弹层的主体内容", 11, QFont::Normal, page::kSecondaryText,
                                 widgets, std::nullopt, true));
    flowEntry->addLayout(texts, 1);
    flowEntry->addWidget(new ui::SymbolView("lock.fill", 11, ui::SymbolView::text(page::kSecondary), widgets), 0,
                         Qt::AlignTop);
    rows->addLayout(flowEntry);
    widgets->column()->addLayout(rows);
    column->addWidget(widgets);

    auto* animation = page::sectionCard(content, 12, "动画", "waveform.path.ecg", "弹层打开与关闭时的过渡效果");
    animation_ = new ToggleRow("弹出动画", "开启时弹层使用淡入淡出；关闭则直接出现，适合追求零延迟的场景",
                               BoolBinding::to(settings.popoverAnimationEnabled), animation);
    animation->column()->addWidget(animation_);
    column->addWidget(animation);

    flipDock_ = new FlipDockSection(settings, content);
    column->addWidget(flipDock_);
    column->addStretch(1);
    setWidget(content);

    // Redrawn on any change of the three services; only the preferences are read.
    const auto later = [this] { redraw_.schedule(); };
    // The subscriptions are kept for the view's lifetime; each schedules one redraw, and several
    // changes close together merge into a single refresh.
    subscriptions_.push_back(settings.objectWillChange.connect(later));
    subscriptions_.push_back(charge.objectWillChange.connect(later));
    subscriptions_.push_back(battery.status.observeChanges([later](const BatteryStatus&) { later(); }));
    // Draws the initial state before any change arrives.
    refresh();
}

void PopoverSettingsView::refresh() {
    const auto& presets = PopoverSettingsModel::presets();
    // presetCards_ was filled in presets() order, so index i matches presets[i].
    for (std::size_t i = 0; i < presets.size(); ++i) presetCards_[i]->setSelected(model_.isSelected(presets[i].preset));
    for (auto* row : widgetRows_) row->sync();
    animation_->sync();
    const auto& notice = model_.stylePresetAppliedNotice();
    // An absent notice clears the text and hides the label.
    notice_->setText(QString::fromStdString(notice.value_or("")));
    notice_->setVisible(notice.has_value());
    // The flip dock section draws itself from the preferences.
    flipDock_->refresh();
}

}  // namespace kelvara::app
