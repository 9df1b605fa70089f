/*
 * Builds the four-step onboarding window in Qt from an OnboardingViewModel, whose content choice,
 * warning rows, preset cards and bottom-bar actions decide what each page shows. The view
 * subscribes to the manager's step and system status and to several settings. Any change schedules
 * one rebuild on the main executor, which discards the current page and builds a new one from
 * scratch: indicator, step content, then bottom bar. Buttons and cards only call into the model,
 * so all state lives there and the widgets can be thrown away.
 */
#include "app/shell/OnboardingView.h"

#include <QCheckBox>
#include <QHBoxLayout>
#include <QLabel>
#include <QMouseEvent>
#include <QPainter>
#include <QPushButton>
#include <QVBoxLayout>

#include "app/model/SettingsManager.h"
#include "app/ui/SymbolIcons.h"
#include "app/ui/SymbolView.h"
#include "app/ui/ControlStyle.h"

namespace kelvara::app {

namespace {

// Each tint maps to a fixed colour; the trailing return only covers values outside the listed
// cases and yields an invalid QColor.
QColor tint(OnboardingTint t) {
    switch (t) {
        case OnboardingTint::accent: return QColor(0, 122, 255);
        case OnboardingTint::green: return QColor(52, 199, 89);
        case OnboardingTint::orange: return QColor(255, 149, 0);
        case OnboardingTint::yellow: return QColor(255, 204, 0);
        case OnboardingTint::secondary: return QColor(128, 128, 134);
    }
    return {};
}

QFont textFont(double size, QFont::Weight weight = QFont::Normal) {
    QFont f;
    // Fractional sizes are truncated, so 10.5 would become 10.
    f.setPixelSize(static_cast<int>(size));
    f.setWeight(weight);
    return f;
}

// Outside and fixed texts alike are plain text.
QLabel* label(const char* text, const QFont& f, bool secondary = false, bool centred = false) {
    auto* l = new QLabel(QString::fromUtf8(text));
    l->setTextFormat(Qt::PlainText);
    l->setFont(f);
    // Centred labels also wrap, so long sentences break within the page width instead of widening
    // it.
    if (centred) {
        l->setWordWrap(true);
        l->setAlignment(Qt::AlignHCenter | Qt::AlignTop);
    }
    if (secondary) {
        QPalette p = l->palette();
        // Secondary text is recoloured through WindowText, the role a QLabel draws its text with.
        p.setColor(QPalette::WindowText, tint(OnboardingTint::secondary));
        l->setPalette(p);
    }
    return l;
}

QWidget* symbol(const char* name, int side, QColor color) {
    return new ui::SymbolView(name, side, ui::SymbolView::fixed(color));
}

// A vertical step page: centred items with the given spacing, then a
// flexible spacer so the content sits at the top.
QVBoxLayout* stepLayout(QWidget* page, int spacing, int top) {
    // Only spacing and the top margin are set here; each page builder appends its own
    // addStretch(1) at the end.
    auto* v = new QVBoxLayout(page);
    v->setSpacing(spacing);
    v->setContentsMargins(0, top, 0, 0);
    return v;
}

QWidget* padded(QWidget* inner, int horizontal, int top = 0) {
    auto* box = new QWidget;
    auto* h = new QHBoxLayout(box);
    // Insets the widget by the same amount on the left and right, with an optional top inset and
    // no bottom margin.
    h->setContentsMargins(horizontal, top, horizontal, 0);
    h->addWidget(inner);
    return box;
}

class StepIndicator final : public QWidget {
public:
    // Four 8-px dots with 8-px gaps: 4×8 + 3×8 = 56 px, which is exactly where the last dot at x =
    // 3×16 ends (48 + 8).
    explicit StepIndicator(int current) : current_(current) { setFixedSize(4 * 8 + 3 * 8, 8); }

protected:
    void paintEvent(QPaintEvent*) override {
        QPainter p(this);
        p.setRenderHint(QPainter::Antialiasing);
        p.setPen(Qt::NoPen);
        for (int i = 0; i < OnboardingManager::kTotalSteps; ++i) {
            // Dots up to and including the current step use the accent colour. At step 1, dots 0
            // and 1 are accent and dots 2 and 3 are faint grey.
            QColor c = i <= current_ ? tint(OnboardingTint::accent) : QColor(128, 128, 128, 77);
            p.setBrush(c);
            p.drawEllipse(QRectF(i * 16, 0, 8, 8));
        }
    }

private:
    int current_;
};

// A rounded box behind a column, in the given fill.
class RoundedBox final : public QWidget {
public:
    RoundedBox(QColor fill, double radius) : fill_(fill), radius_(radius) {}

protected:
    void paintEvent(QPaintEvent*) override {
        QPainter p(this);
        p.setRenderHint(QPainter::Antialiasing);
        p.setPen(Qt::NoPen);
        p.setBrush(fill_);
        p.drawRoundedRect(QRectF(rect()), radius_, radius_);
    }

private:
    QColor fill_;
    double radius_;
};

class PresetCardView final : public QWidget {
public:
    PresetCardView(const OnboardingPresetCard& card, std::function<void()> pressed)
        : selected_(card.selected), pressed_(std::move(pressed)) {
        setMinimumHeight(120);
        setCursor(Qt::PointingHandCursor);
        auto* v = new QVBoxLayout(this);
        v->setContentsMargins(12, 12, 12, 12);
        v->setSpacing(6);
        // The icon uses the accent colour only for the selected card, matching the border drawn in
        // paintEvent.
        v->addWidget(symbol(card.symbol, 18, card.selected ? tint(OnboardingTint::accent) : tint(OnboardingTint::secondary)));
        v->addWidget(label(card.title, textFont(13, QFont::DemiBold)));
        auto* subtitle = label(card.subtitle, textFont(10), true);
        subtitle->setWordWrap(true);
        v->addWidget(subtitle);
        v->addStretch(1);
    }

protected:
    void paintEvent(QPaintEvent*) override {
        QPainter p(this);
        p.setRenderHint(QPainter::Antialiasing);
        // The rectangle is inset by 0.6 px so the 1.2-px border of a selected card lies fully
        // inside the widget instead of being clipped.
        const QRectF r = QRectF(rect()).adjusted(0.6, 0.6, -0.6, -0.6);
        // Unselected cards get a faint wash of the text colour at 4 % alpha, so they stand out on
        // both light and dark palettes.
        QColor fill = selected_ ? tint(OnboardingTint::accent) : palette().color(QPalette::WindowText);
        fill.setAlphaF(selected_ ? 0.10 : 0.04);
        p.setBrush(fill);
        QColor border = tint(OnboardingTint::accent);
        border.setAlphaF(0.55);
        p.setPen(selected_ ? QPen(border, 1.2) : Qt::NoPen);
        p.drawRoundedRect(r, 12, 12);
    }
    void mouseReleaseEvent(QMouseEvent* event) override {
        // The release reaches the card that received the press, and it counts only if the pointer
        // is still over the card, so dragging off cancels.
        if (rect().contains(event->position().toPoint()) && pressed_) pressed_();
    }

private:
    bool selected_;
    std::function<void()> pressed_;
};

QPushButton* accentButton(const QString& title) {
    auto* b = new QPushButton(title);
    // The stylesheet replaces the platform button look; when pressed, the same blue is drawn at
    // alpha 204.
    b->setStyleSheet(QStringLiteral("QPushButton { background: rgb(0,122,255); color: white; border: none;"
                                    " border-radius: 6px; padding: 6px 16px; }"
                                    " QPushButton:pressed { background: rgba(0,122,255,204); }"));
    return b;
}

}  // namespace

OnboardingView::OnboardingView(Executor& main, OnboardingViewModel& model, QWidget* parent)
    : QWidget(parent), main_(main), model_(model) {
    // The window size is fixed from the view model's constants, so every page must fit inside it.
    setFixedSize(static_cast<int>(OnboardingViewModel::kWidth), static_cast<int>(OnboardingViewModel::kHeight));
    setAutoFillBackground(true);
    layout_ = new QVBoxLayout(this);
    layout_->setSpacing(0);
    layout_->setContentsMargins(0, 0, 0, 0);
    // One handler serves every observed value; it ignores the value because refresh reads the
    // model again.
    auto changed = [this](const auto&) { scheduleRefresh(); };
    auto& manager = model_.manager();
    auto& settings = model_.settings();
    subscriptions_.push_back(manager.currentStep.observeChanges(changed));
    subscriptions_.push_back(manager.systemStatus.observeChanges(changed));
    subscriptions_.push_back(settings.popoverStylePreset.observeChanges(changed));
    subscriptions_.push_back(settings.autoLaunch.observeChanges(changed));
    subscriptions_.push_back(settings.showDockIcon.observeChanges(changed));
    // The first page is built synchronously, so the view is never empty while it waits for the
    // executor.
    refresh();
}

void OnboardingView::scheduleRefresh() {
    // Changes are delivered before they are stored: draw a turn later.
    if (refreshPending_) return;
    refreshPending_ = true;
    // The weak capture skips the rebuild if the view is destroyed before the task runs, and
    // refreshPending_ merges a burst of changes into one rebuild.
    main_.post(weakCapture(this, lifetime_, [](OnboardingView& self) { self.refresh(); }));
}

void OnboardingView::refresh() {
    // Cleared first, so a change that arrives after this point schedules another rebuild.
    refreshPending_ = false;
    // Runs from the executor, never inside a handler of the page it replaces.
    delete page_;
    page_ = new QWidget(this);
    auto* v = new QVBoxLayout(page_);
    v->setSpacing(0);
    v->setContentsMargins(0, 0, 0, 0);
    auto* indicatorRow = new QHBoxLayout;
    indicatorRow->setContentsMargins(0, 24, 0, 16);
    indicatorRow->addStretch(1);
    indicatorRow->addWidget(buildIndicator());
    indicatorRow->addStretch(1);
    v->addLayout(indicatorRow);
    // The content gets all spare height through stretch 1, which pushes the bottom bar to the
    // window's bottom edge.
    v->addWidget(buildContent(), 1);
    v->addWidget(buildBottomBar());
    layout_->addWidget(page_);
    page_->show();
}

QWidget* OnboardingView::buildIndicator() { return new StepIndicator(model_.manager().currentStep()); }

QWidget* OnboardingView::buildContent() {
    // The page shown is chosen by the view model's content, not by the step index.
    switch (model_.content()) {
        case OnboardingStepContent::welcome: return buildWelcome();
        case OnboardingStepContent::systemCheck: return buildSystemCheck();
        case OnboardingStepContent::panelStyle: return buildPanelStyle();
        case OnboardingStepContent::completion: return buildCompletion();
    }
    return new QWidget;
}

QWidget* OnboardingView::buildWelcome() {
    auto* page = new QWidget;
    auto* v = stepLayout(page, 20, 20);
    v->addWidget(symbol("battery.100.bolt", 64, tint(OnboardingTint::accent)), 0, Qt::AlignHCenter);
    v->addWidget(label("欢迎使用 Kelvara", textFont(22, QFont::Bold), false, true));
    v->addWidget(padded(label("智能电池保养工具，帮助您延长电池寿命", textFont(13), true, true), 40));
    auto* features = new QWidget;
    auto* column = new QVBoxLayout(features);
    column->setSpacing(12);
    column->setContentsMargins(40, 10, 40, 0);
    // Each feature row has a 32-px icon column, so all the titles start at the same x.
    for (const auto& row : OnboardingViewModel::featureRows()) {
        auto* line = new QHBoxLayout;
        line->setSpacing(12);
        auto* icon = new QWidget;
        icon->setFixedWidth(32);
        auto* iconLayout = new QHBoxLayout(icon);
        iconLayout->setContentsMargins(0, 0, 0, 0);
        iconLayout->addWidget(symbol(row.symbol, 22, tint(OnboardingTint::accent)), 0, Qt::AlignCenter);
        line->addWidget(icon);
        auto* texts = new QVBoxLayout;
        texts->setSpacing(2);
        texts->addWidget(label(row.title, textFont(13, QFont::Bold)));
        texts->addWidget(label(row.description, textFont(11), true));
        line->addLayout(texts, 1);
        column->addLayout(line);
    }
    v->addWidget(features);
    v->addStretch(1);
    return page;
}

QWidget* OnboardingView::buildSystemCheck() {
    auto* page = new QWidget;
    auto* v = stepLayout(page, 20, 20);
    // The tint of the gear reflects the check result as the view model reports it.
    v->addWidget(symbol("gear.badge.checkmark", 48, tint(model_.checkSymbolTint())), 0, Qt::AlignHCenter);
    v->addWidget(label("系统设置检测", textFont(17, QFont::Bold), false, true));
    // When there are warnings, an orange box lists each detected setting, followed by buttons that
    // open the battery settings and re-run the check; both buttons only forward to the model.
    if (model_.hasWarnings()) {
        // Orange at alpha 26 of 255, about 10 % opacity.
        auto* box = new RoundedBox(QColor(255, 149, 0, 26), 10);
        auto* column = new QVBoxLayout(box);
        column->setContentsMargins(16, 16, 16, 16);
        column->setSpacing(12);
        column->addWidget(label("检测到以下设置可能影响充电控制：", textFont(11), true));
        for (const auto& row : model_.warningRows()) {
            auto* line = new QHBoxLayout;
            line->setSpacing(12);
            line->addWidget(symbol(row.symbol, 16, tint(row.tint)));
            auto* texts = new QVBoxLayout;
            texts->setSpacing(2);
            texts->addWidget(label(row.title, textFont(11, QFont::Medium)));
            texts->addWidget(label(row.description, textFont(10), true));
            line->addLayout(texts, 1);
            column->addLayout(line);
        }
        v->addWidget(padded(box, 24));
        auto* open = new QPushButton(QString::fromUtf8("打开系统电池设置"));
        open->setIcon(ui::SymbolIcons::icon("gear", Qt::white, 14, 14));
        open->setStyleSheet(QStringLiteral("QPushButton { background: rgb(0,122,255); color: white; border: none;"
                                           " border-radius: 8px; padding: 10px; }"));
        connect(open, &QPushButton::clicked, this, [this] { model_.openBatterySettings(); });
        v->addWidget(padded(open, 24));
        auto* recheck = new QPushButton(QString::fromUtf8("重新检测"));
        recheck->setFont(textFont(11));
        recheck->setFlat(true);
        ui::applyControlStyle(recheck);
        connect(recheck, &QPushButton::clicked, this, [this] { model_.recheck(); });
        v->addWidget(recheck, 0, Qt::AlignHCenter);
    } else {
        auto* clear = new QWidget;
        auto* column = new QVBoxLayout(clear);
        column->setContentsMargins(40, 0, 40, 0);
        column->setSpacing(8);
        column->addWidget(symbol("checkmark.circle.fill", 40, tint(OnboardingTint::green)), 0, Qt::AlignHCenter);
        column->addWidget(label("系统设置检测通过", textFont(13, QFont::Bold), false, true));
        column->addWidget(label("您的系统设置已正确配置，可以正常使用充电控制功能", textFont(11), true, true));
        v->addWidget(clear);
    }
    v->addStretch(1);
    return page;
}

QWidget* OnboardingView::buildPanelStyle() {
    auto* page = new QWidget;
    auto* v = stepLayout(page, 16, 16);
    v->addWidget(symbol("paintbrush.pointed.fill", 44, tint(OnboardingTint::accent)), 0, Qt::AlignHCenter);
    v->addWidget(label("选择您喜欢的弹出窗口样式", textFont(15, QFont::DemiBold), false, true));
    v->addWidget(padded(label("一键套用菜单栏弹层的小工具组合，之后可在「设置 → 翻盖」里单独微调", textFont(10), true, true), 32));
    auto* cards = new QWidget;
    auto* row = new QHBoxLayout(cards);
    row->setContentsMargins(24, 6, 24, 0);
    row->setSpacing(12);
    for (const auto& card : model_.presetCards()) {
        // Each card captures its own preset value and takes an equal share of the row's width
        // through stretch 1.
        row->addWidget(new PresetCardView(card, [this, preset = card.preset] { model_.choosePreset(preset); }), 1);
    }
    v->addWidget(cards);
    v->addStretch(1);
    return page;
}

QWidget* OnboardingView::buildCompletion() {
    auto* page = new QWidget;
    auto* v = stepLayout(page, 20, 20);
    v->addWidget(symbol("checkmark.seal.fill", 64, tint(OnboardingTint::green)), 0, Qt::AlignHCenter);
    v->addWidget(label("设置完成！", textFont(22, QFont::Bold), false, true));
    v->addWidget(padded(label("Kelvara 已准备就绪，开始智能保养您的电池吧", textFont(13), true, true), 40));
    // The box is filled with the palette's Base colour, so it follows the current colour scheme.
    const QColor fill = palette().color(QPalette::Base);
    auto* box = new RoundedBox(fill, 10);
    // The check boxes stand on the box, not on the window: their outlines
    // are drawn to read against the fill.
    QPalette onFill = box->palette();
    onFill.setColor(QPalette::Window, fill);
    box->setPalette(onFill);
    auto* column = new QVBoxLayout(box);
    column->setContentsMargins(16, 16, 16, 16);
    column->setSpacing(10);
    auto* autoLaunch = new QCheckBox(QString::fromUtf8("开机自动启动"));
    ui::applyControlStyle(autoLaunch);
    // The initial check states are set before toggled is connected, so filling them in does not
    // write back through the model.
    autoLaunch->setChecked(model_.settings().autoLaunch());
    connect(autoLaunch, &QCheckBox::toggled, this, [this](bool on) { model_.setAutoLaunch(on); });
    auto* dockIcon = new QCheckBox(QString::fromUtf8("显示 Dock 图标"));
    ui::applyControlStyle(dockIcon);
    dockIcon->setChecked(model_.settings().showDockIcon());
    connect(dockIcon, &QCheckBox::toggled, this, [this](bool on) { model_.setShowDockIcon(on); });
    column->addWidget(autoLaunch);
    column->addWidget(dockIcon);
    v->addWidget(padded(box, 40));
    v->addStretch(1);
    return page;
}

QWidget* OnboardingView::buildBottomBar() {
    // The bar is copied once, so both buttons use the same snapshot of titles and actions.
    const auto bar = model_.bottomBar();
    auto* row = new QWidget;
    auto* h = new QHBoxLayout(row);
    h->setContentsMargins(24, 16, 24, 24);
    // Titles are decoded with their explicit length, so they need not be null-terminated.
    auto* left = new QPushButton(QString::fromUtf8(bar.left.title.data(), static_cast<qsizetype>(bar.left.title.size())));
    connect(left, &QPushButton::clicked, this, [this, action = bar.left.action] { model_.perform(action); });
    auto* right = accentButton(QString::fromUtf8(bar.right.title.data(), static_cast<qsizetype>(bar.right.title.size())));
    connect(right, &QPushButton::clicked, this, [this, action = bar.right.action] { model_.perform(action); });
    // The left action sits at the left edge, and the stretch pushes the accent button to the
    // right.
    h->addWidget(left);
    h->addStretch(1);
    h->addWidget(right);
    return row;
}

}  // namespace kelvara::app
