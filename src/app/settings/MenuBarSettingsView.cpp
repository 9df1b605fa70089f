/*
 * Builds the scrolling menu-bar settings page and keeps it in step with the model. The constructor
 * lays out the hide-icon panel, the preview strip, the catalogue of switch and status chips, and
 * the two sliders. It then subscribes to the settings, charge and battery sources so that their
 * changes schedule a redraw, and draws once. refresh() is where model state is copied into the
 * widgets: it reuses preview chips, sets catalogue and status chips by index, and sets the sliders
 * with signals blocked. Preview chips call beginDrag() and endDrag(), and each of these updates
 * the model and then refreshes.
 */
#include "app/settings/MenuBarSettingsView.h"

#include <QPainter>
#include <QHBoxLayout>
#include <QSignalBlocker>
#include <QSlider>
#include <QVBoxLayout>
#include <cmath>

#include "app/charge/ChargeService.h"
#include "app/model/BatteryService.h"
#include "app/model/SettingsManager.h"
#include "app/settings/ChipFlowLayout.h"
#include "app/settings/MenuBarChipViews.h"
#include "app/settings/MenuBarPreviewChip.h"
#include "app/settings/SettingsPageKit.h"
#include "app/settings/SwitchControl.h"
#include "app/ui/SymbolView.h"

namespace kelvara::app {

namespace {

using page::label;
using page::kSecondary;
using page::kSecondaryText;

// One catalogue switch: its group heading, symbol, title, and a pointer to the settings member it
// toggles.
struct CatalogEntry {
    const char* group;
    const char* symbol;
    const char* title;
    Published<bool> SettingsManager::*flag;
};

const std::vector<CatalogEntry>& catalogue() {
    // Entries of one group must stay next to each other, because buildCatalog() opens a new group
    // whenever the name changes. refresh() matches catalog_ to this list by index.
    static const std::vector<CatalogEntry> entries{
        {"主图标选项", "percent", "显示百分比", &SettingsManager::showPercentageInIcon},
        {"主图标选项", "leaf", "低电量模式颜色", &SettingsManager::lowPowerColorEnabled},
        {"电池健康", "heart", "最大容量", &SettingsManager::showMaxCapacity},
        {"电池健康", "checkmark.seal", "macOS 条件", &SettingsManager::showMacOSStatus},
        {"电池健康", "arrow.triangle.2.circlepath", "循环", &SettingsManager::showCycleCount},
        {"电池规格", "battery.75", "硬件电池百分比", &SettingsManager::useHardwareBatteryPercentage},
        {"电池规格", "thermometer", "温度", &SettingsManager::showTemperature},
        {"电池规格", "clock", "满载/剩余时间", &SettingsManager::showTimeRemaining},
        {"电池规格", "bolt", "当前", &SettingsManager::showCurrent},
        {"电池规格", "bolt.circle", "电压", &SettingsManager::showVoltage},
        {"电池规格", "powerplug", "电源", &SettingsManager::showPower},
        {"电源适配器规格", "bolt", "当前", &SettingsManager::showAdapterCurrent},
        {"电源适配器规格", "bolt.circle", "电压", &SettingsManager::showAdapterVoltage},
        {"电源适配器规格", "powerplug", "电源", &SettingsManager::showAdapterPower},
    };
    return entries;
}

// A section's title between its symbol and a help mark that explains it on hover.
void addTitle(QHBoxLayout* row, const char* symbol, const char* title, const char* help, QWidget* parent) {
    row->setSpacing(6);
    row->addWidget(new ui::SymbolView(symbol, 11, ui::SymbolView::text(kSecondary), parent));
    row->addWidget(label(title, 13, QFont::DemiBold, Tint::primary, parent));
    auto* helpSymbol = new ui::SymbolView("questionmark.circle", 10, ui::SymbolView::text(kSecondary), parent);
    // Set so the mark receives mouse events and hovering it can show the tooltip.
    helpSymbol->setAttribute(Qt::WA_TransparentForMouseEvents, false);
    helpSymbol->setToolTip(help);
    row->addWidget(helpSymbol);
    row->addStretch(1);
}

// The preview's strip: dark, with a border lit while a chip is dragged.
class PreviewStrip final : public QWidget {
public:
    explicit PreviewStrip(QWidget* parent) : QWidget(parent) {}
    void setBorderOpacity(double opacity) {
        borderOpacity_ = opacity;
        update();
    }

protected:
    void paintEvent(QPaintEvent*) override {
        QPainter p(this);
        p.setRenderHint(QPainter::Antialiasing);
        // Inset by 0.4, half the 0.8 pen width, so the antialiased border stays inside the widget.
        const QRectF r = QRectF(rect()).adjusted(0.4, 0.4, -0.4, -0.4);
        QColor border = page::accent(this);
        // The alpha follows the drag state: 0.1 at rest, which is also the initial value, and 0.6
        // while a chip is dragged.
        border.setAlphaF(static_cast<float>(borderOpacity_));
        p.setPen(QPen(border, 0.8));
        p.setBrush(MenuBarPreviewChip::colors(palette()).strip);
        p.drawRoundedRect(r, 12, 12);
    }

private:
    double borderOpacity_ = 0.1;
};

}  // namespace

MenuBarSettingsView::MenuBarSettingsView(SettingsManager& settings, BatteryService& battery, ChargeService& charge,
                                         QWidget* parent)
    : QScrollArea(parent), model_(settings, battery, charge) {
    setObjectName("MenuBarSettingsView");
    setWindowTitle("菜单栏");
    setWidgetResizable(true);
    // No Tab stop of its own: it scrolls to the control that has the focus.
    setFocusPolicy(Qt::NoFocus);
    setFrameShape(QFrame::NoFrame);
    setVerticalScrollBarPolicy(Qt::ScrollBarAlwaysOn);
    auto* content = new QWidget(this);
    auto* column = new QVBoxLayout(content);
    column->setContentsMargins(20, 20, 20, 20);
    column->setSpacing(20);
    column->addWidget(buildHideIconRow(content));
    column->addWidget(buildSectionTitle("选定的菜单项", "这些项目会按顺序显示在菜单栏图标旁；拖动项目可重新排序", content));
    column->addWidget(buildPreview(content));
    column->addWidget(buildSectionTitle("菜单目录", "点选胶囊即可加入或移出菜单栏", content));
    column->addWidget(buildCatalog(content));
    column->addWidget(buildSliderRow("rectangle.split.3x1", "菜单项间距", "控制菜单栏各项之间的空隙", content, false));
    column->addWidget(
        buildSliderRow("clock.arrow.circlepath", "菜单更新间隔", "菜单栏数据的刷新频率，单位秒", content, true));
    column->addStretch(1);
    setWidget(content);

    // Every source only schedules a redraw instead of calling refresh() directly; the connections
    // live in subscriptions_.
    const auto later = [this] { redraw_.schedule(); };
    subscriptions_.push_back(settings.objectWillChange.connect(later));
    subscriptions_.push_back(charge.objectWillChange.connect(later));
    subscriptions_.push_back(battery.status.observeChanges([later](const BatteryStatus&) { later(); }));
    // Draws the current state once, before any change notification has arrived.
    refresh();
}

MenuBarSettingsView::~MenuBarSettingsView() = default;

QWidget* MenuBarSettingsView::buildHideIconRow(QWidget* parent) {
    auto* box = new page::RoundedPanel(10, 0.55, parent);
    auto* l = new QVBoxLayout(box);
    l->setContentsMargins(12, 12, 12, 12);
    l->setSpacing(6);
    auto* row = new QHBoxLayout;
    row->setSpacing(8);
    auto* texts = new QVBoxLayout;
    texts->setSpacing(2);
    texts->addWidget(label("隐藏菜单栏图标", 13, QFont::Medium, Tint::primary, box));
    texts->addWidget(label("从菜单栏中移除本应用图标，仅通过程序坞图标访问。", 11, QFont::Normal, kSecondaryText, box,
                           std::nullopt, true));
    row->addLayout(texts, 1);
    // The switch writes the setting directly; its shown state comes from refresh().
    hideIcon_ = new SwitchControl([this](bool on) { model_.settings().hideMenubarIcon = on; }, box);
    hideIcon_->setAccessibleName("隐藏菜单栏图标");
    row->addWidget(hideIcon_, 0, Qt::AlignTop);
    l->addLayout(row);
    // refresh() shows this only while the dock icon is turned off.
    dockWarning_ = label("注意：「显示程序坞图标」当前已关闭，隐藏菜单栏图标后将无法打开本应用。", 10, QFont::Medium, Tint::primary,
                         box, page::kOrange, true);
    l->addWidget(dockWarning_);
    return box;
}

QWidget* MenuBarSettingsView::buildSectionTitle(const char* title, const char* help, QWidget* parent) {
    auto* w = new QWidget(parent);
    auto* l = new QHBoxLayout(w);
    l->setContentsMargins(0, 0, 0, 0);
    addTitle(l, "menubar.rectangle", title, help, w);
    return w;
}

QWidget* MenuBarSettingsView::buildPreview(QWidget* parent) {
    auto* strip = new PreviewStrip(parent);
    strip->setFixedHeight(54);
    previewLayout_ = new QHBoxLayout(strip);
    previewLayout_->setContentsMargins(12, 0, 12, 0);
    // The empty message sits before the stretch, and refresh() hides it whenever at least one item
    // is shown.
    emptyPreview_ = label(MenuBarSettingsModel::kEmptyPreview, 11, QFont::Normal, kSecondaryText, strip);
    previewLayout_->addWidget(emptyPreview_, 0, Qt::AlignVCenter);
    previewLayout_->addStretch(1);
    preview_ = strip;
    return strip;
}

QWidget* MenuBarSettingsView::buildCatalog(QWidget* parent) {
    auto* card = new page::RoundedPanel(14, 0.55, parent);
    auto* l = new QVBoxLayout(card);
    l->setContentsMargins(16, 16, 16, 16);
    l->setSpacing(16);
    const auto group = [&](const char* title) {
        auto* g = new QVBoxLayout;
        g->setSpacing(8);
        g->addWidget(label(title, 11, QFont::Medium, kSecondaryText, card));
        auto* flow = new ChipFlowLayout(8);
        g->addLayout(flow);
        l->addLayout(g);
        return flow;
    };
    const char* current = nullptr;
    ChipFlowLayout* flow = nullptr;
    for (const auto& entry : catalogue()) {
        // Consecutive entries with the same group name, compared as text, share one flow layout.
        if (!current || std::string(current) != entry.group) {
            current = entry.group;
            flow = group(entry.group);
        }
        // The chip captures a pointer to the member inside the model's settings and flips its
        // current value, so the settings must outlive the chip.
        auto* flag = &(model_.settings().*entry.flag);
        auto* chip = new MenuBarCatalogChip(entry.symbol, entry.title, [flag] { *flag = !flag->get(); }, card);
        flow->addWidget(chip);
        // catalog_ grows in catalogue() order, which refresh() relies on when it indexes both
        // lists.
        catalog_.push_back(chip);
    }
    auto* status = group("状态");
    // Views are made once from the chip list at construction; later calls only update their
    // activity, so the list's length and order are fixed.
    for (const auto& chip : model_.statusChips()) {
        auto* view = new MenuBarStatusChipView(chip.symbol, chip.title, card);
        status->addWidget(view);
        statusChips_.push_back(view);
    }
    auto* divider = new QFrame(card);
    divider->setFrameShape(QFrame::HLine);
    divider->setStyleSheet("color: rgba(128,128,128,0.3);");
    l->addWidget(divider);
    auto* buttons = new QHBoxLayout;
    buttons->setSpacing(14);
    buttons->addStretch(1);
    page::PillButton::Style plain;
    plain.textSize = 11;
    plain.symbolSize = 11;
    plain.spacing = 4;
    plain.padX = 0;
    plain.padY = 0;
    // Neither button calls refresh(); the page redraws only through the subscriptions set up in
    // the constructor.
    buttons->addWidget(new page::PillButton("arrow.counterclockwise", "重置", plain, [this] { model_.resetToDefaults(); },
                                            card));
    auto red = plain;
    red.tint = page::PillButton::Style::Tint::fixed;
    red.fixed = page::kRed;
    buttons->addWidget(new page::PillButton("trash", "全部清除", red, [this] { model_.clearAll(); }, card));
    l->addLayout(buttons);
    return card;
}

QWidget* MenuBarSettingsView::buildSliderRow(const char* symbol, const char* title, const char* help,
                                             QWidget* parent, bool interval) {
    auto* w = new QWidget(parent);
    auto* l = new QVBoxLayout(w);
    l->setContentsMargins(0, 0, 0, 0);
    l->setSpacing(8);
    auto* header = new QHBoxLayout;
    addTitle(header, symbol, title, help, w);
    l->addLayout(header);
    auto* row = new QHBoxLayout;
    row->setSpacing(10);
    // Both ranges come from the model's constants as whole numbers: 0 to 20 for spacing, and 2 to
    // 20 for the interval.
    const int from = static_cast<int>(interval ? MenuBarSettingsModel::kIntervalMin : MenuBarSettingsModel::kSpacingMin);
    const int to = static_cast<int>(interval ? MenuBarSettingsModel::kIntervalMax : MenuBarSettingsModel::kSpacingMax);
    row->addWidget(label(std::to_string(from), 10, QFont::Normal, kSecondaryText, w));
    auto* s = page::slider(from, to, w);
    row->addWidget(s, 1);
    row->addWidget(label(std::to_string(to), 10, QFont::Normal, kSecondaryText, w));
    // Only the user's moves write: refresh() sets the value with signals
    // blocked, so a stored value outside the range is never written back.
    if (interval) {
        intervalSlider_ = s;
        // Slider values are ints, so the model's rounding leaves them unchanged.
        connect(s, &QSlider::valueChanged, this, [this](int v) { model_.intervalSliderMoved(v); });
        intervalValue_ = label("", 10, QFont::Normal, kSecondaryText, w);
        intervalValue_->setFont(page::font(10, QFont::Normal));
        // A fixed width keeps the slider from shifting as the label goes from one digit to two.
        intervalValue_->setFixedWidth(36);
        intervalValue_->setAlignment(Qt::AlignRight | Qt::AlignVCenter);
        row->addWidget(intervalValue_);
    } else {
        spacingSlider_ = s;
        connect(s, &QSlider::valueChanged, this, [this](int v) { model_.spacingSliderMoved(v); });
    }
    l->addLayout(row);
    return w;
}

std::vector<MenuBarPreviewChip*> MenuBarSettingsView::previewChips() const {
    // Only the first shownChips_ chips carry items; the rest are hidden spares left from earlier,
    // longer lists.
    return {chips_.begin(), chips_.begin() + static_cast<std::ptrdiff_t>(shownChips_)};
}

void MenuBarSettingsView::beginDrag(const std::string& id) {
    // The drag is recorded before the refresh, so the dragged chip dims to 0.4 and the border
    // lights before the drag runs.
    model_.dragStarted(id);
    refresh();
}

void MenuBarSettingsView::endDrag() {
    // Called after every drag however it ended; the refresh restores full opacity and the resting
    // border.
    model_.dragEnded();
    refresh();
}

void MenuBarSettingsView::refresh() {
    auto& settings = model_.settings();
    {
        hideIcon_->setOn(settings.hideMenubarIcon());
    }
    dockWarning_->setVisible(model_.showsDockIconWarning());

    // Chips are kept and reused, never deleted while the page lives: a drag
    // may be running from one of them.
    const auto items = model_.selectedItems();
    while (chips_.size() < items.size()) {
        auto* chip = new MenuBarPreviewChip(*this, preview_);
        // Inserting at the current chip count keeps chips in item order ahead of the empty label
        // and the stretch: the first chip goes to index 0, the second to 1.
        previewLayout_->insertWidget(static_cast<int>(chips_.size()), chip, 0, Qt::AlignVCenter);
        chips_.push_back(chip);
    }
    for (std::size_t i = 0; i < chips_.size(); ++i) {
        if (i < items.size()) {
            // Items are matched to chips by position, so after a reorder a chip may show a
            // different item than before.
            chips_[i]->showItem(items[i], model_.chipOpacity(items[i].id));
            chips_[i]->show();
        } else {
            chips_[i]->hide();
        }
    }
    shownChips_ = items.size();
    emptyPreview_->setVisible(items.empty());
    // The spacing goes through previewSpacing(), so stored spacings below 3 draw as 2 pixels.
    previewLayout_->setSpacing(static_cast<int>(model_.previewSpacing()));
    // preview_ is set only in buildPreview(), to a PreviewStrip, which makes this cast valid.
    static_cast<PreviewStrip*>(preview_)->setBorderOpacity(model_.previewBorderOpacity());

    for (std::size_t i = 0; i < catalog_.size(); ++i) catalog_[i]->setOn((settings.*catalogue()[i].flag)());
    const auto chips = model_.statusChips();
    // Bounded by both lengths; the model's chips pair by index with the views made in
    // buildCatalog().
    for (std::size_t i = 0; i < chips.size() && i < statusChips_.size(); ++i) {
        statusChips_[i]->setActive(chips[i].active, chips[i].active ? MenuBarSettingsModel::kActiveHelp
                                                                    : MenuBarSettingsModel::kInactiveHelp);
    }
    {
        const QSignalBlocker block(spacingSlider_);
        // The stored spacing is shown as it is; QSlider clamps a value beyond 0 to 20 for display
        // only.
        spacingSlider_->setValue(static_cast<int>(std::lround(model_.spacingSliderValue())));
    }
    {
        const QSignalBlocker block(intervalSlider_);
        intervalSlider_->setValue(static_cast<int>(std::lround(model_.intervalSliderValue())));
    }
    // The label follows intervalSliderValue(), so it agrees with the slider even when the stored
    // interval is below 2.
    intervalValue_->setText(QString::fromStdString(model_.intervalLabel()));
}

}  // namespace kelvara::app
