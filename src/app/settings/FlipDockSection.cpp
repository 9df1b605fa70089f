/*
 * Builds the flip-dock settings card. Three ToggleRows are bound to SettingsManager flags, and the
 * second and third rows, the reset and preview buttons and the hint sit in options_, which shows
 * only while model_.showsOptions() is true. Any settings change posts refresh to a later
 * event-loop turn, and refresh resyncs every row and the options' visibility.
 */
#include "app/settings/FlipDockSection.h"

#include <QHBoxLayout>
#include <QTimer>
#include <QVBoxLayout>

#include "app/model/SettingsManager.h"
#include "app/settings/SectionHeaderView.h"
#include "app/settings/SettingsPageKit.h"
#include "app/settings/ToggleRow.h"

namespace kelvara::app {

FlipDockSection::FlipDockSection(SettingsManager& settings, QWidget* parent)
    : SettingsCard(CardFrame::grayOutlined, 12, parent), model_(settings) {
    column()->addWidget(new SectionHeaderView("翻盖 Dock", "arrow.up.doc.fill", "在 Dock 栏上方显示翻盖式电池指示器", this));
    auto* rows = new QVBoxLayout;
    rows->setSpacing(10);
    // rows_ collects every toggle row, including this first one outside options_, so that refresh
    // can sync them all.
    rows_.push_back(new ToggleRow("启用翻盖 Dock", "在 Dock 栏上方显示电池翻盖指示器",
                                  BoolBinding::to(settings.flipDockEnabled), this));
    rows->addWidget(rows_.back());
    options_ = new QWidget(this);
    auto* options = new QVBoxLayout(options_);
    options->setContentsMargins(0, 0, 0, 0);
    options->setSpacing(10);
    rows_.push_back(new ToggleRow("显示百分比", "在翻盖中显示电量百分比数字",
                                  BoolBinding::to(settings.flipDockShowsPercentage), options_));
    options->addWidget(rows_.back());
    rows_.push_back(
        new ToggleRow("启动时显示", "应用启动时自动显示翻盖", BoolBinding::to(settings.flipDockShowOnLaunch), options_));
    options->addWidget(rows_.back());
    auto* buttons = new QHBoxLayout;
    buttons->setContentsMargins(0, 4, 0, 0);
    buttons->setSpacing(10);
    page::PillButton::Style reset;
    reset.spacing = 4;
    reset.fillOpacity = 0.1;
    reset.fillColor = QColor(142, 142, 147);
    buttons->addWidget(new page::PillButton("arrow.uturn.backward", "重置位置", reset,
                                            [this] { model_.resetPosition(); }, options_));
    // The preview style copies the reset style, then drops the fixed gray fill and sets the accent
    // tint at a higher opacity.
    auto preview = reset;
    preview.fillColor.reset();
    preview.fillOpacity = 0.15;
    preview.tint = page::PillButton::Style::Tint::accent;
    buttons->addWidget(
        new page::PillButton("play.fill", "预览动画", preview, [] { FlipDockSectionModel::previewAnimation(); }, options_));
    buttons->addStretch(1);
    buttons->addWidget(page::label("提示：长按翻盖 1 秒可拖拽调整位置", 11, QFont::Normal, page::kSecondaryText, options_));
    options->addLayout(buttons);
    rows->addWidget(options_);
    column()->addLayout(rows);

    // refresh runs on a later event-loop turn instead of inside the signal. The this context drops
    // the queued call if the card is gone, and changed_ keeps the subscription for the card's
    // lifetime.
    changed_ = settings.objectWillChange.connect([this] { QTimer::singleShot(0, this, [this] { refresh(); }); });
    // An initial pass makes the rows and the options' visibility match the settings before any
    // change arrives.
    refresh();
}

void FlipDockSection::refresh() {
    for (auto* row : rows_) row->sync();
    options_->setVisible(model_.showsOptions());
}

}  // namespace kelvara::app
