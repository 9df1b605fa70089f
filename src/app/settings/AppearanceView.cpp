/*
 * Builds the general settings page as a scrolling column of Qt cards, one for each entry of
 * AppearanceModel::cards() and in that order. Each card wires its controls either to the model's
 * actions or straight to SettingsManager preferences. A card that shows changing state adds a
 * closure to refreshers_, and every ToggleRow goes into rows_. A change from the settings, the
 * charge service, the model or the shell services asks redraw_ to schedule a redraw. refresh()
 * then syncs the rows, runs the refreshers, refreshes the flip-dock card and opens any
 * confirmation dialog the model asks for. Controls write only on a user's action, so drawing the
 * current state never writes a preference back.
 */
#include "app/settings/AppearanceView.h"

#include <QComboBox>
#include <QHBoxLayout>
#include <QMouseEvent>
#include <QPainter>
#include <QPushButton>
#include <QSignalBlocker>
#include <QSlider>
#include <QVBoxLayout>
#include <cmath>

#include "app/charge/ChargeService.h"
#include "app/charge/XPCClient.h"
#include "app/model/SettingsManager.h"
#include "app/settings/DestructiveConfirmation.h"
#include "app/settings/FlipDockSection.h"
#include "app/settings/SectionHeaderView.h"
#include "app/settings/SettingsPageKit.h"
#include "app/settings/SwitchControl.h"
#include "app/settings/ToggleRow.h"
#include "app/ui/QtMainExecutor.h"
#include "app/ui/SymbolView.h"

namespace kelvara::app {

namespace {

using page::kSecondary;
using page::kSecondaryText;
using page::label;

// A picker over an enumeration preference: a click writes the chosen case.
template <class E>
page::SegmentedControl* preferencePicker(const char* (*text)(E), Published<E>& preference, QWidget* parent) {
    // Labels follow allCases<E>() order, so the index a click reports maps back to the same case
    // in the lambda below.
    std::vector<std::string> labels;
    for (auto e : allCases<E>()) labels.push_back(text(e));
    // The preference is captured by reference: it lives in SettingsManager, reached through the
    // services' pointer, and must outlive the picker.
    return new page::SegmentedControl(
        labels, [&preference](std::size_t i) { preference = allCases<E>()[i]; }, parent);
}

// Finds the position of a value among allCases<E>(), the same order preferencePicker and the
// support picker use, so the index selects the matching segment.
template <class E>
std::optional<std::size_t> appearanceIndexOf(E value) {
    // A linear search: the enumerations are small, and the result is recomputed on every refresh.
    const auto all = allCases<E>();
    for (std::size_t i = 0; i < all.size(); ++i) {
        if (all[i] == value) return i;
    }
    // A value that is not one of the cases gives nullopt, which each caller passes straight to
    // setSelected.
    return std::nullopt;
}

// A push button in the page's 12-point medium font that runs action on click.
QPushButton* button(const char* text, QWidget* parent, std::function<void()> action) {
    auto* b = new QPushButton(text, parent);
    b->setFont(page::font(12, QFont::Medium));
    // The parent is the connection's context, so the connection ends when the parent is destroyed.
    // The action is moved into the lambda and owned there.
    QObject::connect(b, &QPushButton::clicked, parent, [action = std::move(action)] { action(); });
    return b;
}

// Lays buttons out left to right, 10 points apart. The trailing stretch keeps them packed at the
// left however wide the card is.
QHBoxLayout* buttonRow(std::initializer_list<QWidget*> buttons) {
    auto* row = new QHBoxLayout;
    row->setSpacing(10);
    for (auto* b : buttons) row->addWidget(b);
    row->addStretch(1);
    return row;
}

// A 10-point symbol before a text, the way the cards' small notes read. A
// wrapping text takes the row's width, the symbol level with its first line.
QWidget* noteLine(ui::SymbolView* symbol, TintLabel* text, QMargins margins, QWidget* parent) {
    auto* line = new QWidget(parent);
    auto* row = new QHBoxLayout(line);
    row->setContentsMargins(margins);
    row->setSpacing(4);
    // Whether the text wraps decides the layout. A wrapping text gets stretch 1 and the symbol
    // aligns to the top. A single-line text keeps its natural width and is followed by a stretch.
    const bool wraps = text->wordWrap();
    row->addWidget(symbol, 0, wraps ? Qt::AlignTop : Qt::Alignment());
    row->addWidget(text, wraps ? 1 : 0);
    if (!wraps) row->addStretch(1);
    return line;
}

// One accent chip: a dot of its colour and its name, lit while selected.
class AccentChip final : public QWidget {
public:
    // The chip keeps the raw pointer to its text, so the label must outlive the chip. The labels
    // come from AppearanceModel::accentLabel as const char*.
    AccentChip(const char* text, std::function<void()> action, QWidget* parent)
        : QWidget(parent), text_(text), action_(std::move(action)) {
        setCursor(Qt::PointingHandCursor);
        setAccessibleName(text);
    }
    // The refresher calls this with the selection and the colour it picked. The chip only
    // repaints; it never decides its own selection.
    void setState(bool selected, QColor colour) {
        selected_ = selected;
        colour_ = colour;
        updateGeometry();
        update();
    }
    bool isSelected() const { return selected_; }
    // The width adds a 14-point left pad, the 16-point dot, an 8-point gap, the text and a
    // 14-point right pad. A text 40 points wide gives 14+16+8+40+14 = 92. The text is measured in
    // DemiBold, the font used while selected, so the hint already covers the wider state.
    QSize sizeHint() const override {
        // The height is the taller of the dot and the font's line, plus 8 points above and below.
        const QFontMetrics m(page::font(13, QFont::DemiBold));
        return {14 + 16 + 8 + m.horizontalAdvance(QString::fromUtf8(text_)) + 14, std::max(16, m.height()) + 16};
    }

protected:
    void paintEvent(QPaintEvent*) override {
        QPainter p(this);
        p.setRenderHint(QPainter::Antialiasing);
        // Inset by 0.6, half of the 1.2-wide selected stroke, so the border is drawn fully inside
        // the widget.
        const QRectF r = QRectF(rect()).adjusted(0.6, 0.6, -0.6, -0.6);
        // Unselected chips have no outline and sit on the palette's Base colour. Selected chips
        // are filled with their own colour at 14% opacity and outlined in it.
        QColor fill = selected_ ? colour_ : palette().color(QPalette::Base);
        if (selected_) fill.setAlphaF(0.14f);
        p.setPen(selected_ ? QPen(colour_, 1.2) : QPen(Qt::NoPen));
        p.setBrush(fill);
        p.drawRoundedRect(r, 8, 8);
        // The dot gets a thin ring in the text colour at 20% opacity, so it stays visible when its
        // colour matches the background. An example is the black choice in dark mode.
        const QColor primary = palette().color(QPalette::WindowText);
        QColor ring = primary;
        ring.setAlphaF(0.2f);
        // The dot sits 14 points from the left and is centred vertically. The text starts at 38 =
        // 14 + 16 + 8, the same steps sizeHint adds.
        const QRectF dot(14, (height() - 16) / 2.0, 16, 16);
        p.setPen(QPen(ring, 0.5));
        p.setBrush(colour_);
        p.drawEllipse(dot.adjusted(0.25, 0.25, -0.25, -0.25));
        p.setPen(primary);
        p.setFont(page::font(13, selected_ ? QFont::DemiBold : QFont::Normal));
        p.drawText(QRectF(38, 0, width() - 38, height()), Qt::AlignVCenter | Qt::AlignLeft, QString::fromUtf8(text_));
    }
    void mouseReleaseEvent(QMouseEvent* event) override {
        // It acts only on a left-button release inside the chip, so pressing and dragging off the
        // chip cancels the choice.
        if (event->button() == Qt::LeftButton && rect().contains(event->position().toPoint())) action_();
    }

private:
    const char* text_;
    std::function<void()> action_;
    bool selected_ = false;
    QColor colour_;
};

}  // namespace

AppearanceView::AppearanceView(AppearanceServices services, QWidget* parent)
    : QScrollArea(parent), main_(std::make_unique<ui::QtMainExecutor>()) {
    // The view's own main-thread executor is used only when the caller gave none; otherwise main_
    // goes unused.
    if (!services.main) services.main = main_.get();
    model_ = std::make_unique<AppearanceModel>(std::move(services));
    setObjectName("AppearanceView");
    setWindowTitle(AppearanceModel::kTitle);
    setWidgetResizable(true);
    // No Tab stop of its own: it scrolls to the control that has the focus.
    setFocusPolicy(Qt::NoFocus);
    setFrameShape(QFrame::NoFrame);
    setVerticalScrollBarPolicy(Qt::ScrollBarAlwaysOn);
    // The content widget holds the column of cards. With widgetResizable set, the scroll area
    // resizes it to its own width.
    auto* content = new QWidget(this);
    auto* column = new QVBoxLayout(content);
    column->setContentsMargins(24, 24, 24, 24);
    column->setSpacing(24);
    // Each card is built once, in the model's order. Its member name keys cards_, so card() can
    // find it later, as refresh() does for the flip dock.
    for (const auto& card : AppearanceModel::cards()) {
        auto* w = buildCard(card, content);
        cards_[card.member] = w;
        column->addWidget(w);
    }
    // The final stretch keeps the cards packed at the top when the window is taller than the
    // content.
    column->addStretch(1);
    setWidget(content);

    // Every change source only schedules a redraw through redraw_. The widgets are not updated
    // inside the notifying call.
    const auto later = [this] { redraw_.schedule(); };
    const auto& s = model_->services();
    subscriptions_.push_back(s.settings->objectWillChange.connect(later));
    // The charge service and the shell-services observer may be absent (null pointer, empty
    // function); then they are simply not subscribed.
    if (s.charge) subscriptions_.push_back(s.charge->objectWillChange.connect(later));
    subscriptions_.push_back(model_->changed.connect(later));
    if (s.observeShellServices) subscriptions_.push_back(s.observeShellServices(later));
    // The first refresh draws the current state before any change has been signalled.
    refresh();
}

AppearanceView::~AppearanceView() = default;

// Each toggle row is kept in rows_ so that refresh() can sync it with its binding. The parent owns
// the widget.
ToggleRow* AppearanceView::toggleRow(const std::string& title, const std::string& subtitle, BoolBinding isOn,
                                     QWidget* parent) {
    rows_.push_back(new ToggleRow(title, subtitle, std::move(isOn), parent));
    return rows_.back();
}

// Returns nullptr when no card was built under that member name.
QWidget* AppearanceView::card(const std::string& member) const {
    auto it = cards_.find(member);
    return it == cards_.end() ? nullptr : it->second;
}

// Matches the member name to its builder. Names not listed here are looked up among the display
// cards.
QWidget* AppearanceView::buildCard(const AppearanceCard& card, QWidget* parent) {
    const std::string member = card.member;
    if (member == "privilegedHelperSection") return helperCard(parent);
    if (member == "systemIntegrationSection") return systemIntegrationCard(parent);
    if (member == "visualEffectsSection") return visualEffectsCard(parent);
    if (member == "magsafeLEDSection") return magSafeCard(parent);
    if (member == "menuBarLayoutSection") return menuBarLayoutCard(parent);
    if (member == "rightClickSection") return rightClickCard(parent);
    // The flip-dock card manages its own content and is refreshed through card() in refresh(), not
    // through a refresher.
    if (member == "flipDockSection") return new FlipDockSection(model_->settings(), parent);
    if (member == "quickActionsSection") return quickActionsCard(parent);
    if (member == "shortcutsSection") return shortcutsCard(parent);
    if (member == "desktopGraphSection") return desktopGraphCard(parent);
    if (member == "accentColorSection") return accentCard(parent);
    if (member == "softwareUpdateSection") return softwareUpdateCard(parent);
    if (member == "supportSection") return supportCard(parent);
    for (const auto& display : AppearanceModel::displayCards()) {
        if (member == display.member) return displayCard(display, parent);
    }
    // An unknown member still gets an empty widget, so the column keeps one entry for each card.
    return new QWidget(parent);
}

QWidget* AppearanceView::helperCard(QWidget* parent) {
    auto* c = page::sectionCard(parent, 12, "特权辅助工具", "lock.shield", "放电、SMC 充电控制与合盖禁睡依赖它以 root 身份运行");
    auto* box = new page::RoundedPanel(8, 1, c);
    auto* boxRow = new QHBoxLayout(box);
    boxRow->setContentsMargins(10, 10, 10, 10);
    boxRow->setSpacing(8);
    auto* symbol = new ui::SymbolView("checkmark.shield.fill", 16, ui::SymbolView::text(), box);
    boxRow->addWidget(symbol, 0, Qt::AlignTop);
    auto* texts = new QVBoxLayout;
    texts->setSpacing(2);
    auto* first = label("", 13, QFont::DemiBold, Tint::primary, box);
    auto* second = label("", 11, QFont::Normal, kSecondaryText, box, std::nullopt, true);
    texts->addWidget(first);
    texts->addWidget(second);
    boxRow->addLayout(texts, 1);
    c->column()->addWidget(box);

    auto* uninstall = button("卸载帮助程序", c, [this] { model_->askToUninstallHelper(); });
    auto* install = button("安装", c, [this] { model_->installHelper(); });
    auto* admin = button("用管理员密码安装", c, [this] { model_->installHelperWithAdmin(); });
    auto* settings = button("打开系统设置", c, [this] { model_->openLoginItemsSettings(); });
    c->column()->addLayout(buttonRow({uninstall, install, admin, settings}));
    auto* offline = label("安装程序完全内置在本 App 中，安装与卸载均不需要联网。", 10, QFont::Normal, kSecondaryText, c);
    c->column()->addWidget(offline);
    auto* message = label("", 11, QFont::Normal, kSecondaryText, c, std::nullopt, true);
    c->column()->addWidget(message);
    auto* trouble = label("若仍无法连接，可在终端执行 `log show --predicate 'process == \"KelvaraHelper\"' --last 5m` "
                          "查看守护进程日志。",
                          10, QFont::Normal, kSecondaryText, c, std::nullopt, true);
    c->column()->addWidget(trouble);

    // The whole card is redrawn from isHelperInstalled(): symbol, tint, headline, status line and
    // which buttons show.
    refreshers_.push_back([=, this] {
        const bool installed = model_->isHelperInstalled();
        symbol->setSymbol(installed ? "checkmark.shield.fill" : "exclamationmark.triangle.fill");
        symbol->setInk(ui::SymbolView::fixed(installed ? page::kGreen : page::kOrange));
        box->setFill(installed ? page::kGreen : page::kOrange, installed ? 0.1 : 0.12);
        first->setText(installed ? "帮助程序已安装" : "帮助程序未安装");
        // Installed uses the primary tone, which follows the theme. Not installed pins the
        // headline to orange.
        if (installed) {
            first->setTone(Tint::primary);
        } else {
            first->setFixedColor(page::kOrange);
        }
        second->setText(QString::fromStdString(model_->helperStatusLine()));
        // Installed shows only the uninstall button. Otherwise the two install buttons and the
        // offline note show. The system-settings button follows the model separately.
        uninstall->setVisible(installed);
        install->setVisible(!installed);
        admin->setVisible(!installed);
        settings->setVisible(model_->showsOpenSystemSettings());
        offline->setVisible(!installed);
        // The message row shows only while the model holds a helper message. An empty optional
        // hides it, and its text is cleared.
        message->setVisible(model_->helperMessage.has_value());
        message->setText(QString::fromStdString(model_->helperMessage.value_or("")));
    });
    return c;
}

QWidget* AppearanceView::systemIntegrationCard(QWidget* parent) {
    auto* c = page::sectionCard(parent, 12, "系统集成", "gearshape.2.fill", "与 macOS 系统功能的集成设置");
    auto& s = model_->settings();
    auto* rows = new QVBoxLayout;
    rows->setSpacing(10);
    // The login switch reads the live login-item state, not a stored preference. Moving it goes
    // through loginSwitched, which talks to the login-item service.
    auto* login = toggleRow("开机自动启动", "登录后自动启动 Kelvara",
                            {[this] { return model_->loginItem().isEnabled; },
                             [this](bool on) { model_->loginSwitched(on); }},
                            c);
    auto* loginBox = new QVBoxLayout;
    loginBox->setSpacing(8);
    loginBox->addWidget(login);
    auto* hintSymbol = new ui::SymbolView("info.circle.fill", 10, ui::SymbolView::text(), c);
    auto* hintText = label("", 10, QFont::Normal, kSecondaryText, c);
    auto* hint = noteLine(hintSymbol, hintText, {2, 0, 0, 0}, c);
    loginBox->addWidget(hint);
    rows->addLayout(loginBox);
    // The other three switches bind directly to their preferences, and each write is stored at
    // once.
    for (auto [title, subtitle, flag] : std::initializer_list<std::tuple<const char*, const char*, Published<bool>*>>{
             {"启动时显示主窗口", "应用启动时自动打开主界面", &s.showWindowOnLaunch},
             {"系统菜单栏显示百分比", "在 macOS 自带的电池图标旁显示电量百分比", &s.systemMenuBarShowsPercentage},
             {"显示程序坞图标", "在 Dock 中显示应用图标", &s.showDockIcon}}) {
        rows->addWidget(toggleRow(title, subtitle, BoolBinding::to(*flag), c));
    }
    c->column()->addLayout(rows);
    refreshers_.push_back([=, this] {
        // No hint from loginHint hides the whole note line. The early return leaves the previous
        // symbol and text in place, unseen.
        const auto h = AppearanceModel::loginHint(model_->loginItem());
        hint->setVisible(h.has_value());
        if (!h) return;
        hintSymbol->setSymbol(h->symbol);
        const QColor color = h->color == AppearanceModel::Hint::Color::green    ? page::kGreen
                             : h->color == AppearanceModel::Hint::Color::orange ? page::kOrange
                                                                                : QColor();
        hintSymbol->setInk(color.isValid() ? ui::SymbolView::fixed(color) : ui::SymbolView::text(kSecondary));
        hintText->setText(QString::fromStdString(h->text));
        // Only the orange hint pins its text colour. The others return to the secondary tone,
        // which follows light and dark mode.
        if (h->color == AppearanceModel::Hint::Color::orange) {
            hintText->setFixedColor(page::kOrange);
        } else {
            hintText->setTone(kSecondaryText);
        }
    });
    return c;
}

QWidget* AppearanceView::visualEffectsCard(QWidget* parent) {
    auto* c = page::sectionCard(parent, 12, "视觉效果", "eye.fill", "调整应用的视觉呈现效果");
    auto& s = model_->settings();
    auto* rows = new QVBoxLayout;
    rows->setSpacing(12);
    rows->addWidget(
        toggleRow("降低透明度", "将毛玻璃和透明效果替换为不透明背景", BoolBinding::to(s.reduceTransparency), c));
    // Adds a titled sub-group to the rows and returns its layout, so the caller can append the
    // picker and its note.
    auto group = [&](const char* title) {
        auto* g = new QVBoxLayout;
        g->setContentsMargins(0, 2, 0, 0);
        g->setSpacing(6);
        g->addWidget(label(title, 13, QFont::Medium, Tint::primary, c));
        rows->addLayout(g);
        return g;
    };
    auto* appearanceGroup = group("外观模式");
    auto* appearance = preferencePicker(&AppearanceModel::appearanceLabel, s.appearance, c);
    appearanceGroup->addWidget(appearance);
    auto* appearanceLine = label("", 11, QFont::Normal, kSecondaryText, c);
    appearanceGroup->addWidget(appearanceLine);
    auto* languageGroup = group("语言");
    auto* language = preferencePicker(&AppearanceModel::languageLabel, s.appLanguage, c);
    languageGroup->addWidget(language);
    languageGroup->addWidget(label("选择应用的显示语言", 11, QFont::Normal, kSecondaryText, c));
    c->column()->addLayout(rows);
    // The pickers only write on a click. This refresher moves the highlighted segment to the
    // stored value, whatever changed it.
    refreshers_.push_back([=, this, &s] {
        appearance->setSelected(appearanceIndexOf(s.appearance()));
        appearanceLine->setText(AppearanceModel::appearanceLine(s.appearance()));
        language->setSelected(appearanceIndexOf(s.appLanguage()));
    });
    return c;
}

QWidget* AppearanceView::magSafeCard(QWidget* parent) {
    auto* c = page::sectionCard(parent, 12, "MagSafe LED", "lightbulb.fill", "控制 MacBook 充电指示灯的显示模式");
    auto& s = model_->settings();
    auto* inner = new QVBoxLayout;
    inner->setSpacing(8);
    // The picker only writes the preference; the model sends each change.
    auto* picker = preferencePicker(&AppearanceModel::magSafeLabel, s.magsafeLEDMode, c);
    inner->addWidget(picker);
    auto* line = label("", 11, QFont::Normal, kSecondaryText, c);
    inner->addWidget(line);
    auto* divider = new QFrame(c);
    divider->setFrameShape(QFrame::HLine);
    divider->setStyleSheet("color: rgba(128,128,128,0.4);");
    inner->addWidget(divider);
    // The switches are kept in creation order: index 0 is the charge-limit switch and index 1 the
    // blinking switch, as the refresher reads them.
    std::vector<SwitchControl*> switches;
    for (auto [title, help, flag] : std::initializer_list<std::tuple<const char*, const char*, Published<bool>*>>{
             {"指示充电限制", "电量到达充电限制时，LED 以不同颜色提示（Intel 机型生效）", &s.magsafeIndicateChargeLimit},
             {"放电期间闪烁橙色", "电池放电时 LED 闪烁橙色（Intel 机型生效）", &s.magsafeBlinkOrangeOnDischarge}}) {
        auto* row = new QHBoxLayout;
        row->setSpacing(4);
        row->addWidget(label(title, 12, QFont::Normal, Tint::primary, c));
        auto* q = new ui::SymbolView("questionmark.circle", 9, ui::SymbolView::text(kSecondary), c);
        // Lets the small question-mark symbol receive mouse events, so hovering it shows the help
        // tooltip.
        q->setAttribute(Qt::WA_TransparentForMouseEvents, false);
        q->setToolTip(help);
        row->addWidget(q);
        row->addStretch(1);
        // The switch only writes the flag. Its shown state comes from the refresher below, read
        // back from the preference.
        auto* sw = new SwitchControl([flag = flag](bool on) { *flag = on; }, c);
        row->addWidget(sw);
        switches.push_back(sw);
        inner->addLayout(row);
    }
    auto* info = new ui::SymbolView("info.circle.fill", 10, ui::SymbolView::fixed(page::kOrange), c);
    inner->addWidget(noteLine(info,
                              label("Apple Silicon 芯片的 Mac 可能不支持此功能，设置将被保存但不会生效", 10,
                                    QFont::Normal, kSecondaryText, c),
                              {0, 4, 0, 0}, c));
    c->column()->addLayout(inner);
    refreshers_.push_back([=, &s] {
        picker->setSelected(appearanceIndexOf(s.magsafeLEDMode()));
        line->setText(AppearanceModel::magSafeDescription(s.magsafeLEDMode()));
        switches[0]->setOn(s.magsafeIndicateChargeLimit());
        switches[1]->setOn(s.magsafeBlinkOrangeOnDischarge());
    });
    return c;
}

// Display cards need no refresher: each row is a ToggleRow in rows_, synced by refresh().
QWidget* AppearanceView::displayCard(const DisplayCard& card, QWidget* parent) {
    auto* c = page::sectionCard(parent, 12, card.title, card.symbol, card.description);
    auto* rows = new QVBoxLayout;
    rows->setSpacing(10);
    for (const auto& row : card.rows) {
        // row.preference is a pointer to a Published<bool> member of SettingsManager. Applied to
        // the live settings object, it yields the preference the row binds.
        rows->addWidget(toggleRow(row.title, row.subtitle, BoolBinding::to(model_->settings().*row.preference), c));
    }
    c->column()->addLayout(rows);
    return c;
}

QWidget* AppearanceView::menuBarLayoutCard(QWidget* parent) {
    auto* c = page::sectionCard(parent, 16, "菜单栏布局", "slider.horizontal.3", "调整下拉面板的布局和更新频率");
    // Builds a title with a value label on the right, a slider over [from, to] and the end labels
    // below it. The slider is stored through out, and the value label is returned for the
    // refresher.
    auto group = [&](const char* title, const char* left, const char* right, int from, int to, QSlider** out) {
        auto* g = new QVBoxLayout;
        g->setSpacing(8);
        auto* head = new QHBoxLayout;
        head->addWidget(label(title, 13, QFont::Medium, Tint::primary, c));
        head->addStretch(1);
        auto* value = label("", 13, QFont::Normal, Tint::primary, c);
        head->addWidget(value);
        g->addLayout(head);
        *out = page::slider(from, to, c);
        g->addWidget(*out);
        auto* scale = new QHBoxLayout;
        scale->addWidget(label(left, 11, QFont::Normal, kSecondaryText, c));
        scale->addStretch(1);
        scale->addWidget(label(right, 11, QFont::Normal, kSecondaryText, c));
        g->addLayout(scale);
        c->column()->addLayout(g);
        return value;
    };
    // The spacing slider spans 4 to 20 and the interval slider 1 to 60. The model turns the moved
    // values into preferences.
    auto* spacingValue = group("菜单项间距", "紧凑", "宽松", 4, 20, &spacingSlider_);
    auto* intervalValue = group("更新间隔", "快", "省电", 1, 60, &intervalSlider_);
    // Only a user's move writes; a stored value outside a range is shown,
    // never clamped back into the preference.
    connect(spacingSlider_, &QSlider::valueChanged, this, [this](int v) { model_->itemSpacingSliderMoved(v); });
    connect(intervalSlider_, &QSlider::valueChanged, this, [this](int v) { model_->updateIntervalSliderMoved(v); });
    refreshers_.push_back([=, this] {
        // The value labels take the current accent colour on each refresh, so a new accent choice
        // recolours them.
        spacingValue->setFixedColor(page::accent(this));
        intervalValue->setFixedColor(page::accent(this));
        spacingValue->setText(QString::fromStdString(model_->itemSpacingLabel()));
        intervalValue->setText(QString::fromStdString(model_->updateIntervalLabel()));
        {
            // The blocker keeps setValue from emitting valueChanged, which would call
            // itemSpacingSliderMoved and store the shown value. Showing therefore never writes.
            const QSignalBlocker block(spacingSlider_);
            const double v = model_->itemSpacingSliderValue();
            // A non-finite value shows the slider at its minimum, 4. Otherwise it is rounded half
            // away from zero, so 7.5 shows as 8. QSlider clamps into range: a stored 30 shows the
            // slider at 20, while the label and the preference keep 30.
            spacingSlider_->setValue(std::isfinite(v) ? static_cast<int>(std::lround(v)) : 4);
        }
        {
            const QSignalBlocker block(intervalSlider_);
            // Same blocking. The value is truncated toward zero and QSlider clamps it into 1 to
            // 60.
            intervalSlider_->setValue(static_cast<int>(model_->updateIntervalSliderValue()));
        }
    });
    return c;
}

QWidget* AppearanceView::rightClickCard(QWidget* parent) {
    auto* c = page::sectionCard(parent, 12, "右键行为", "computermouse.fill", "设置右键点击菜单栏图标的行为");
    auto& s = model_->settings();
    auto* picker = preferencePicker(&AppearanceModel::rightClickLabel, s.rightClickBehavior, c);
    c->column()->addWidget(picker);
    auto* line = label("", 11, QFont::Normal, kSecondaryText, c);
    c->column()->addWidget(line);
    // Keeps the picker's segment and the description line under it in step with the stored
    // behaviour.
    refreshers_.push_back([=, &s] {
        picker->setSelected(appearanceIndexOf(s.rightClickBehavior()));
        line->setText(AppearanceModel::rightClickDescription(s.rightClickBehavior()));
    });
    return c;
}

QWidget* AppearanceView::quickActionsCard(QWidget* parent) {
    auto* c = page::sectionCard(parent, 12, "快捷功能", "wand.and.stars", "常用维护操作");
    // The three buttons only call the model. Reset asks first (see presentDialogs); export and
    // save report through quickActionFeedback.
    c->column()->addLayout(buttonRow({button("恢复默认设置", c, [this] { model_->askToResetAll(); }),
                                   button("导出设置文件", c, [this] { model_->exportSettingsDomain(); }),
                                   button("保存调试文件", c, [this] { model_->saveDebugBundle(); })}));
    auto* feedback = label("", 11, QFont::Normal, kSecondaryText, c, std::nullopt, true);
    c->column()->addWidget(feedback);
    // The feedback line shows only while the model holds a message.
    refreshers_.push_back([=, this] {
        feedback->setVisible(model_->quickActionFeedback.has_value());
        feedback->setText(QString::fromStdString(model_->quickActionFeedback.value_or("")));
    });
    return c;
}

QWidget* AppearanceView::shortcutsCard(QWidget* parent) {
    auto* c = page::sectionCard(parent, 10, "快捷指令", "square.3.layers.3d.top.filled", "用系统「快捷指令」App 自动化常用操作");
    c->column()->addWidget(label("以下捷径无需配置即可在快捷指令 / Siri / 聚焦中使用：充满电池、暂停充电、设置充电限制、"
                              "获取电量、开始放电、启动校准、开启/关闭低功耗模式、获取充电限制、获取电池温度。",
                              11, QFont::Normal, kSecondaryText, c, std::nullopt, true));
    c->column()->addLayout(buttonRow({button("打开快捷指令 App", c, [this] { model_->openShortcuts(); })}));
    return c;
}

QWidget* AppearanceView::desktopGraphCard(QWidget* parent) {
    auto* c = page::sectionCard(parent, 10, "桌面图表", "chart.xyaxis.line", "在桌面常驻一张可拖动的功耗浮动图");
    auto& s = model_->settings();
    auto* row = new QHBoxLayout;
    row->setSpacing(8);
    // The switch writes only. The refresher below shows the stored value, so a close of the graph
    // made elsewhere also turns the switch off.
    auto* sw = new SwitchControl([&s](bool on) { s.showDesktopPowerGraph = on; }, c);
    row->addWidget(sw);
    row->addWidget(label("在桌面显示功耗图表", 12, QFont::Normal, Tint::primary, c));
    row->addStretch(1);
    c->column()->addLayout(row);
    c->column()->addWidget(label("图表悬浮在所有窗口之上，可拖动到任意位置；数据与弹层功耗图同源（最近 2 分钟采样）。"
                              "点击图表右上角 × 可关闭。",
                              10, QFont::Normal, kSecondaryText, c, std::nullopt, true));
    refreshers_.push_back([=, &s] { sw->setOn(s.showDesktopPowerGraph()); });
    return c;
}

QWidget* AppearanceView::accentCard(QWidget* parent) {
    auto* c = page::sectionCard(parent, 12, "强调色", "paintpalette.fill", "选择应用的强调颜色");
    auto* row = new QHBoxLayout;
    row->setSpacing(12);
    std::vector<std::pair<AccentColorChoice, AccentChip*>> chips;
    // One chip per accent choice, in allCases order. Each chip's action captures its own choice.
    for (auto choice : allCases<AccentColorChoice>()) {
        auto* chip = new AccentChip(AppearanceModel::accentLabel(choice),
                                    [this, choice] { model_->chooseAccent(choice); }, c);
        row->addWidget(chip);
        chips.emplace_back(choice, chip);
    }
    row->addStretch(1);
    c->column()->addLayout(row);
    refreshers_.push_back([=, this] {
        for (const auto& [choice, chip] : chips) {
            // Blue uses a fixed colour. Black uses the window text colour, so its dot follows
            // light and dark mode. Any other choice uses page::accent(this).
            const QColor colour = choice == AccentColorChoice::blue    ? page::kBlue
                                  : choice == AccentColorChoice::black ? palette().color(QPalette::WindowText)
                                                                       : page::accent(this);
            chip->setState(model_->isAccentSelected(choice), colour);
        }
    });
    return c;
}

QWidget* AppearanceView::softwareUpdateCard(QWidget* parent) {
    auto* c = page::sectionCard(parent, 12, "软件更新", "arrow.up.circle.fill", "检查并安装 Kelvara 的最新版本");
    auto& s = model_->settings();
    auto* rows = new QVBoxLayout;
    rows->setSpacing(10);
    rows->addWidget(
        toggleRow("自动检查更新", "定期检查是否有新版本可用", BoolBinding::to(s.automaticallyCheckForUpdates), c));
    rows->addWidget(toggleRow("接收 Beta 版本更新", "愿意先体验新功能、也能接受不稳定的构建时开启",
                              BoolBinding::to(s.acceptBetaUpdates), c));
    auto* frequencyRow = new QWidget(c);
    auto* fr = new QHBoxLayout(frequencyRow);
    fr->setContentsMargins(2, 0, 0, 0);
    fr->addWidget(label("检查频率", 13, QFont::Medium, Tint::primary, frequencyRow));
    fr->addStretch(1);
    auto* frequency = new QComboBox(frequencyRow);
    frequency->setFixedWidth(100);
    for (const auto& f : AppearanceModel::frequencies()) frequency->addItem(f.label);
    // activated: the user's choice only.
    connect(frequency, &QComboBox::activated, this, [this](int i) {
        // A negative index means no item and is not passed on.
        if (i >= 0) model_->chooseFrequency(static_cast<std::size_t>(i));
    });
    fr->addWidget(frequency);
    rows->addWidget(frequencyRow);
    const auto infoRow = [&](const char* title) {
        auto* r = new QHBoxLayout;
        r->addWidget(label(title, 13, QFont::Medium, Tint::primary, c));
        r->addStretch(1);
        auto* value = label("", 13, QFont::Normal, kSecondaryText, c);
        r->addWidget(value);
        rows->addLayout(r);
        return value;
    };
    auto* current = infoRow("当前版本");
    auto* lastCheck = infoRow("上次检查");
    // The check button is a light accent pill. The notes and download buttons below start from a
    // copy of this style and change only their tint, opacity and spacing.
    page::PillButton::Style pill;
    pill.fillOpacity = 0.15;
    pill.tint = page::PillButton::Style::Tint::accent;
    auto* check = new page::PillButton("arrow.clockwise", "检查更新", pill, [this] { model_->checkForUpdates(); }, c);
    auto notesStyle = pill;
    notesStyle.fillOpacity = 0.06;
    notesStyle.tint = page::PillButton::Style::Tint::text;
    auto* notes = new page::PillButton("sparkles", "有什么新内容？", notesStyle, [this] { model_->openReleasesPage(); },
                                       c);
    auto* buttons = buttonRow({check, notes});
    buttons->setContentsMargins(0, 4, 0, 0);
    rows->addLayout(buttons);

    auto* errorSymbol = new ui::SymbolView("exclamationmark.triangle.fill", 10, ui::SymbolView::fixed(page::kOrange), c);
    auto* errorText = label("", 11, QFont::Normal, Tint::primary, c, page::kOrange);
    errorText->setLineLimit(2);
    auto* error = noteLine(errorSymbol, errorText, {0, 4, 0, 0}, c);
    rows->addWidget(error);

    auto* box = new page::RoundedPanel(10, 0.08, c, page::kGreen);
    box->setBorder(QColor(52, 199, 89, 51), 1);
    auto* bl = new QVBoxLayout(box);
    bl->setContentsMargins(12, 12, 12, 12);
    bl->setSpacing(8);
    auto* head = new QHBoxLayout;
    auto* up = new ui::SymbolView("arrow.up.circle.fill", 14, ui::SymbolView::text(), box);
    up->setInk(ui::SymbolView::fixed(page::kGreen));
    head->addWidget(up);
    head->addWidget(label("发现新版本", 13, QFont::DemiBold, Tint::primary, box, page::kGreen));
    auto* version = label("", 13, QFont::Normal, kSecondaryText, box);
    head->addWidget(version);
    head->addStretch(1);
    auto download = pill;
    download.spacing = 4;
    download.tint = page::PillButton::Style::Tint::fixed;
    download.fixed = page::kGreen;
    auto* downloadButton =
        new page::PillButton("arrow.down.circle.fill", "下载更新", download, [this] { model_->openDownloadPage(); }, box);
    downloadButton->setObjectName("UpdateDownloadButton");
    head->addWidget(downloadButton);
    bl->addLayout(head);
    auto* releaseNotes = label("", 11, QFont::Normal, kSecondaryText, box);
    releaseNotes->setObjectName("UpdateReleaseNotes");
    releaseNotes->setLineLimit(3);
    bl->addWidget(releaseNotes);
    rows->addWidget(box);

    auto* ok = new ui::SymbolView("checkmark.circle.fill", 10, ui::SymbolView::fixed(page::kGreen), c);
    auto* latest = noteLine(ok, label("已是最新版本", 11, QFont::Normal, kSecondaryText, c), {0, 4, 0, 0}, c);
    rows->addWidget(latest);
    c->column()->addLayout(rows);

    refreshers_.push_back([=, this, &s] {
        // The frequency row is only useful while automatic checks are on, so it hides otherwise.
        frequencyRow->setVisible(s.automaticallyCheckForUpdates());
        const auto selected = model_->selectedFrequency();
        // An interval that matches none of the options shows no selection, index -1, and does not
        // rewrite the stored value.
        frequency->setCurrentIndex(selected ? static_cast<int>(*selected) : -1);
        const auto state = model_->updateState();
        current->setText(QString::fromStdString(state.currentVersion));
        lastCheck->setText(QString::fromStdString(model_->lastCheckText()));
        // The button is disabled while a check runs, or when the services give no checkForUpdates
        // function.
        check->setEnabled(!state.isChecking && model_->services().checkForUpdates);
        // While checking, the button drops its symbol and reads "检查中...".
        check->setSymbol(state.isChecking ? "" : "arrow.clockwise");
        check->setText(state.isChecking ? "检查中..." : "检查更新");
        // The error note, the new-version box and the up-to-date line each show for a different
        // result, so at most one of them is visible. With none, all three hide.
        const auto result = AppearanceModel::updateResult(state);
        error->setVisible(result == AppearanceModel::UpdateResult::error);
        errorText->setText(QString::fromStdString(state.error.value_or("")));
        box->setVisible(result == AppearanceModel::UpdateResult::newVersion);
        version->setVisible(state.latestVersion.has_value());
        // versionText adds the "v" prefix and avoids doubling one the feed already carries. The
        // label hides when there is no latest version.
        version->setText(QString::fromStdString(AppearanceModel::versionText(state.latestVersion.value_or(""))));
        // Download shows only when the checker accepted an address. The box can appear without it.
        downloadButton->setVisible(state.canDownload);
        // Notes are stripped of markup and entities first. An empty result hides the notes line
        // instead of leaving a blank row.
        const std::string notes = AppearanceModel::releaseNotesText(state.releaseNotes.value_or(""));
        releaseNotes->setVisible(!notes.empty());
        releaseNotes->setText(QString::fromStdString(notes));
        latest->setVisible(result == AppearanceModel::UpdateResult::upToDate);
    });
    return c;
}

QWidget* AppearanceView::supportCard(QWidget* parent) {
    auto* c = page::sectionCard(parent, 12, "支持", "questionmark.circle", "按类目反馈问题或建议，会附上版本与系统诊断信息");
    std::vector<std::string> names;
    // Segment titles are the categories' raw text, in allCases order. The click index maps back
    // through the same list.
    for (auto category : allCases<SupportCategory>()) names.emplace_back(rawText(category));
    auto* picker = new page::SegmentedControl(
        names, [this](std::size_t i) { model_->chooseSupportCategory(allCases<SupportCategory>()[i]); }, c);
    c->column()->addWidget(picker);
    auto* line = label("", 11, QFont::Normal, kSecondaryText, c, std::nullopt, true);
    c->column()->addWidget(line);
    c->column()->addLayout(buttonRow({button("打开反馈页面", c, [this] { model_->openSupportIssue(); }),
                                   button("复制诊断信息", c, [this] { model_->copyDiagnostics(); })}));
    auto* feedback = label("", 11, QFont::Normal, kSecondaryText, c, std::nullopt, true);
    c->column()->addWidget(feedback);
    refreshers_.push_back([=, this] {
        // The selected segment and the explanation follow the model's current category.
        picker->setSelected(appearanceIndexOf(model_->supportCategory));
        line->setText(descriptionLine(model_->supportCategory));
        feedback->setVisible(model_->supportFeedback.has_value());
        feedback->setText(QString::fromStdString(model_->supportFeedback.value_or("")));
    });
    return c;
}

// Order matters: rows and cards show the new state first, and dialogs open last.
void AppearanceView::refresh() {
    // Each toggle row re-reads its binding, since rows have no refresher of their own.
    for (auto* row : rows_) row->sync();
    for (auto& refresher : refreshers_) refresher();
    // The flip-dock card is found by its member name. If it is absent or of another type,
    // dynamic_cast gives null and it is skipped.
    if (auto* flipDock = dynamic_cast<FlipDockSection*>(card("flipDockSection"))) flipDock->refresh();
    presentDialogs();
}

void AppearanceView::presentDialogs() {
    // Both ask before a destructive step; the model decides, the dialog only
    // reports the answer.
    const auto present = [this](DestructiveConfirmation*& dialog, bool wanted, const char* title, const char* message,
                                const char* destructive, std::function<void()> confirm, std::function<void()> cancel) {
        // Nothing opens unless the model asks. A flag that stays set across many refreshes never
        // opens a second dialog while one is up.
        if (!wanted || dialog) return;
        // The dialog is parented to the view, and deleteLater in the handler frees it once it
        // finishes.
        dialog = new DestructiveConfirmation(title, message, destructive, "取消", this);
        // dialog refers to the member pointer itself, so the handler clears the view's own slot.
        connect(dialog, &QMessageBox::finished, this, [&dialog, confirm, cancel](int) {
            // The answer is read before the dialog is scheduled for deletion, and the pointer is
            // cleared before the model is told. A refresh caused by confirm or cancel then sees no
            // open dialog.
            const bool confirmed = dialog->confirmed();
            dialog->deleteLater();
            dialog = nullptr;
            confirmed ? confirm() : cancel();
        });
        // open() shows the dialog window-modal and returns at once. The answer arrives through
        // finished.
        dialog->open();
    };
    // The reset dialog follows resetAllConfirmation. Either button ends in confirmResetAll or
    // cancelResetAll, and both clear the flag.
    present(resetDialog_, model_->resetAllConfirmation, "恢复默认设置？",
            "所有偏好设置（外观、菜单栏显示项、自动化选项等）将回到出厂默认值，定时任务与历史记录不受影响。", "恢复默认",
            [this] { model_->confirmResetAll(); }, [this] { model_->cancelResetAll(); });
    // The uninstall dialog follows showUninstallConfirmation the same way. The model does the
    // uninstall only after confirmUninstallHelper.
    present(uninstallAlert_, model_->showUninstallConfirmation, "确定要卸载帮助程序吗？",
            "卸载后以下功能将立即失效：主动放电、SMC 充电控制、MagSafe LED、合盖禁睡。系统会先恢复正常充电模式；"
            "清理系统目录部署需要输入一次管理员密码。之后可随时重新安装。",
            "卸载", [this] { model_->confirmUninstallHelper(); }, [this] { model_->cancelUninstallHelper(); });
}

}  // namespace kelvara::app
