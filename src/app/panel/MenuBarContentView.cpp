/*
 * Builds the drop-down panel's content, which is a charge-control header, a charge bar, and a
 * scrolling list holding the power-flow diagram, one card per shown widget, and optional notices
 * and banners, all driven by MenuBarContentModel. Service changes are collected into a coalesced
 * redraw that calls refresh(). refresh() asks the model to recompute, then pushes its state into
 * the header, the bar, the list, the cards' edit look and the edit panel, and measures last, so
 * the height it reports includes all of them. While edit mode is on, an application-wide event
 * filter turns presses, moves and releases into the editor's reorder gesture and turns Return into
 * leaving edit mode. paintEvent caches the rounded background in an image and redraws it only when
 * its size, scale, base colour, darkness or transparency choice changes.
 */
#include "app/panel/MenuBarContentView.h"

#include <QApplication>
#include <QHBoxLayout>
#include <QKeyEvent>
#include <QWindow>
#include <QLineEdit>
#include <QLabel>
#include <QMouseEvent>
#include <QPainter>
#include <QPainterPath>
#include <QScrollArea>
#include <QVBoxLayout>
#include <cmath>

#include "app/charge/ChargeService.h"
#include "app/charts/PowerFlowSankeyView.h"
#include "app/charge/XPCClient.h"
#include "app/energy/HighPowerAppService.h"
#include "app/model/BatteryService.h"
#include "app/model/SettingsManager.h"
#include "app/panel/BannerViews.h"
#include "app/panel/BatteryPercentageBar.h"
#include "app/panel/ChargeControlHeader.h"
#include "app/ui/ReduceMotionSource.h"
#include "app/ui/SymbolIcons.h"
#include "app/ui/ToneLabel.h"
#include "app/panel/HighUsageList.h"
#include "app/panel/PopoverCard.h"
#include "app/panel/PopoverHealthView.h"
#include "app/panel/PopoverLevelGraphView.h"
#include "app/panel/PopoverMetricGraphView.h"
#include "app/panel/PopoverWidgetRegionRegistry.h"
#include "app/panel/PortsWidgetView.h"
#include "app/panel/WidgetEditPanel.h"
#include "app/panel/WidgetRegionReporter.h"
#include "app/panel/PopoverSpecsView.h"
#include "app/shell/NativeMenuGlassView.h"
#include "app/ui/QtAppearanceSource.h"

namespace kelvara::app {

namespace {

using ContentModel = MenuBarContentModel;
// The same inset as a card's shadow margin, so the charge bar lines up with the cards below it.
constexpr int kContentShadowReserve = PopoverCard::kShadowReserve;
const QColor kContentGreen = QColor::fromRgbF(0.204f, 0.78f, 0.349f);

// Sizes are in pixels, not points, so text keeps its size on any screen setting.
QFont font(int size, QFont::Weight weight = QFont::Normal) {
    QFont f;
    f.setPixelSize(size);
    f.setWeight(weight);
    return f;
}


// The window-text colour at the shared secondary opacity, read at each call so it follows a
// palette switch.
QColor secondary(const QWidget* w) {
    QColor c = w->palette().color(QPalette::WindowText);
    c.setAlphaF(float(ui::kSecondaryOpacity));
    return c;
}

// A row of symbol and texts that acts on a click.
class ClickRow final : public QWidget {
public:
    explicit ClickRow(std::function<void()> onClick, QWidget* parent) : QWidget(parent), onClick_(std::move(onClick)) {
        setCursor(Qt::PointingHandCursor);
    }

protected:
    // Fires only for a left-button release that lands inside the row, so pressing and then
    // dragging off the row cancels the click.
    void mouseReleaseEvent(QMouseEvent* e) override {
        if (e->button() == Qt::LeftButton && rect().contains(e->position().toPoint()) && onClick_) onClick_();
    }

private:
    std::function<void()> onClick_;
};

class SymbolSlot final : public QWidget {
public:
    // A square slot of `size` pixels; the symbol is scaled to fill it.
    SymbolSlot(std::string symbol, int size, QWidget* parent) : QWidget(parent), symbol_(std::move(symbol)) {
        setFixedSize(size, size);
    }

protected:
    void paintEvent(QPaintEvent*) override {
        QPainter p(this);
        ui::SymbolIcons::draw(p, QRectF(rect()), symbol_, secondary(this));
    }

private:
    std::string symbol_;
};

// Secondary text unless a fixed colour is given; the secondary colour is
// read from the palette when the label paints, so it follows light and dark.
ui::ToneLabel* contentLabel(const QString& text, int size, QFont::Weight weight, std::optional<QColor> fixed,
                     QWidget* parent) {
    // The label is given the secondary opacity first; a fixed colour, when given, replaces that
    // tone.
    auto* l = new ui::ToneLabel(text, ui::kSecondaryOpacity, parent);
    l->setFont(font(size, weight));
    if (fixed) l->setFixedColor(*fixed);
    return l;
}

}  // namespace

// The construction order sets the column's top-to-bottom order: header, bar, scrolling list, then
// the edit-panel slot.
MenuBarContentView::MenuBarContentView(MenuBarContentServices services, QWidget* parent)
    : QWidget(parent), model_(std::make_unique<MenuBarContentModel>(std::move(services))) {
    setFixedWidth(int(ContentModel::kWidth));
    setAttribute(Qt::WA_TranslucentBackground);
    auto* column = new QVBoxLayout(this);
    column->setContentsMargins(int(ContentModel::kHorizontalPadding), int(ContentModel::kTopPadding), int(ContentModel::kHorizontalPadding),
                               int(ContentModel::kBottomPadding));
    column->setSpacing(0);

    // The bridge sits at 1×1 and is lowered beneath its siblings, so it never covers or intercepts
    // the visible controls.
    if (model_->services().glassAvailable) {
        // The panel's background on glass: it draws nothing and takes no input.
        glassBridge_ = new MenuGlassAppearanceBridge(true, this);
        glassBridge_->setGeometry(0, 0, 1, 1);
        glassBridge_->lower();
    }

    header_ = new ChargeControlHeader(model_->header(), this);
    column->addWidget(header_);

    auto* barBox = new QWidget(this);
    auto* barLayout = new QVBoxLayout(barBox);
    barLayout->setContentsMargins(kContentShadowReserve, kContentShadowReserve, kContentShadowReserve, kContentShadowReserve + 14);
    // The first callback commits a new limit. The second carries a preview value, or none when the
    // preview ends, and syncs the header at once so it shows the previewed figure without waiting
    // for the coalesced redraw.
    bar_ = new BatteryPercentageBar([this](int v) { model_->barLimitChanged(v); },
                                    [this](std::optional<int> v) {
                                        model_->barPreviewChanged(v);
                                        header_->sync();
                                    },
                                    barBox);
    barLayout->addWidget(bar_);
    column->addWidget(barBox);

    scroll_ = new QScrollArea(this);
    scroll_->setFrameShape(QFrame::NoFrame);
    scroll_->setHorizontalScrollBarPolicy(Qt::ScrollBarAlwaysOff);
    scroll_->setVerticalScrollBarPolicy(Qt::ScrollBarAlwaysOff);
    scroll_->setWidgetResizable(true);
    // No Tab stop of its own: it scrolls to the control that has the focus.
    scroll_->setFocusPolicy(Qt::NoFocus);
    scroll_->viewport()->setAutoFillBackground(false);
    // The list has no parent until setWidget below adopts it into the scroll area.
    list_ = new QWidget;
    listLayout_ = new QVBoxLayout(list_);
    listLayout_->setContentsMargins(0, 0, 0, int(ContentModel::kListBottomPadding));
    listLayout_->setSpacing(0);
    scroll_->setWidget(list_);
    // The scroll area turns the fill back on when it takes the widget: the
    // panel's one background shows through the list.
    list_->setAutoFillBackground(false);
    column->addWidget(scroll_);
    // Reports the visible viewport as a region with no widget name, alongside the per-card
    // reporters made in makeCard.
    new WidgetRegionReporter(scroll_->viewport(), this, model_->regions(), std::nullopt);

    editPanelSlot_ = new QWidget(this);
    auto* slotLayout = new QVBoxLayout(editPanelSlot_);
    slotLayout->setContentsMargins(0, 12, 0, 0);
    slotLayout->setSpacing(10);
    editPanel_ = new WidgetEditPanel(model_->editor(), editPanelSlot_);
    slotLayout->addWidget(editPanel_);
    // Hidden until refresh() sees edit mode, so it takes no height in the column.
    editPanelSlot_->hide();
    column->addWidget(editPanelSlot_);

    // On glass the notices' orange is deepened to read whatever shows through.
    std::optional<GlassPalette> glass;
    // A glass palette is derived only when the bridge exists. Without glass, bannerInk receives
    // nullopt.
    if (glassBridge_) glass = GlassPalette::of(GlassPalette::contentPalette(palette()));
    const QColor ink = bannerInk(glass);
    notice_ = contentLabel("", 10, QFont::Normal, ink, list_);
    notice_->setWordWrap(true);
    helperBanner_ = new HelperBannerView(model_->helperBanner(), ink, list_);
    systemCheckBanner_ = new SystemCheckBannerView([this] { model_->openSystemBatterySettings(); }, ink, list_);
    // All three start hidden and live in the list; rebuildList alone decides whether they are laid
    // out and shown.
    for (auto* w : std::initializer_list<QWidget*>{notice_, helperBanner_, systemCheckBanner_}) w->hide();
    {
        // The power-flow diagram follows the displayed power figures.
        const auto& s = model_->services();
        // Without a power-display service, the diagram is fed a display state built from each raw
        // battery status.
        auto* flow = new PowerFlowSankeyView(*s.main, PowerFlowGeometry{}, list_);
        flow_ = flow;
        if (s.powerDisplay) {
            subscriptions_.push_back(
                s.powerDisplay->subscribe([flow](const PowerDisplayState& d) { flow->setDisplay(d); }));
        } else {
            subscriptions_.push_back(s.battery->status.subscribe(
                [flow](const BatteryStatus& status) { flow->setDisplay(PowerDisplayState{status}); }));
        }
        if (s.reduceMotion) {
            subscriptions_.push_back(
                s.reduceMotion->reduceMotion.subscribe([flow](bool on) { flow->setReduceMotion(on); }));
        }
    }

    // Redraw shortly after any shown service announces a change.
    const auto later = [this] { redraw_.schedule(); };
    const auto& s = model_->services();
    // Every source funnels into redraw_, so a burst of changes from several services produces one
    // refresh().
    subscriptions_.push_back(s.settings->objectWillChange.connect(later));
    subscriptions_.push_back(s.charge->objectWillChange.connect(later));
    subscriptions_.push_back(s.battery->status.observeChanges([later](const BatteryStatus&) { later(); }));
    // The high-usage list's height follows its items.
    if (auto* apps = s.highPowerAppService) {
        subscriptions_.push_back(apps->topApps.observeChanges([later](const auto&) { later(); }));
        subscriptions_.push_back(apps->hasMeasurement.observeChanges([later](bool) { later(); }));
    }
    // The ports widget draws the displayed status: its height follows it.
    if (s.powerDisplay) {
        subscriptions_.push_back(s.powerDisplay->observeChanges([later](const PowerDisplayState&) { later(); }));
    }
    subscriptions_.push_back(s.xpc->isConnected.observeChanges([later](bool) { later(); }));
    subscriptions_.push_back(s.xpc->isHelperInstalled.observeChanges([later](bool) { later(); }));
    if (s.systemCheck) {
        subscriptions_.push_back(
            s.systemCheck->observeChanges([later](const std::optional<BannerCheckResult>&) { later(); }));
    }
    // This callback captures this, so the destructor clears it.
    model_->helperBanner().onChange = later;

    // The reorder gesture and Return see input before the widgets under them.
    qApp->installEventFilter(this);
    // The first refresh runs synchronously, so the view has its content and measured height before
    // the host asks for preferredSize().
    refresh();
}

// Removes the application-wide filter first, so no event reaches the view while its members are
// being torn down.
MenuBarContentView::~MenuBarContentView() {
    qApp->removeEventFilter(this);
    model_->helperBanner().onChange = nullptr;
}

// Lightness runs 0–255, so a window colour below the midpoint of 128 counts as dark.
bool MenuBarContentView::dark() const { return palette().color(QPalette::Window).lightness() < 128; }

PopoverCard* MenuBarContentView::card(PopoverWidgetKey key) const {
    auto it = cards_.find(key);
    return it == cards_.end() ? nullptr : it->second;
}

// The steps run in a fixed order: model, palette, glass and header, bar, list, card edit state,
// edit panel, then measure. Measuring last means the height includes any cards and banners that
// were just added.
void MenuBarContentView::refresh() {
    model_->refresh();

    QPalette pal = palette();
    switch (model_->accentColor()) {
        // "system" takes the highlight from a default-constructed palette, so it ignores any
        // accent set on this view before.
        case AccentColorChoice::system: pal.setColor(QPalette::Highlight, QPalette().color(QPalette::Highlight)); break;
        case AccentColorChoice::black: pal.setColor(QPalette::Highlight, pal.color(QPalette::WindowText)); break;
        case AccentColorChoice::blue: pal.setColor(QPalette::Highlight, QColor(0, 122, 255)); break;
    }
    // A palette set again repaints every child, and the diagram would drop its layers.
    if (pal != palette()) setPalette(pal);

    // The bridge's darkness comes from the application appearance, while the bar's comes from this
    // view's palette through dark().
    if (glassBridge_) {
        glassBridge_->update(model_->reduceTransparency(), ui::QtAppearanceSource::fromPalette() == ui::Appearance::dark);
    }
    header_->setReduced(model_->reduceTransparency());
    header_->sync();
    auto barInput = model_->barInput();
    barInput.appearance = dark() ? ui::Appearance::dark : ui::Appearance::light;
    bar_->setInput(barInput);
    rebuildList();
    const bool editing = model_->editMode();
    auto& editor = model_->editor();
    const auto* motion = model_->services().reduceMotion;
    const bool reduceMotion = motion && motion->reduceMotion();
    // Each card receives a removal action that holds its own key by value, so removing one card
    // never touches another.
    for (auto& [key, card] : cards_) {
        card->setEditMode(editing, QString::fromStdString(WidgetEditModel::minusTooltip(key)),
                          [this, k = key] { model_->editor().remove(k); });
        card->setDragged(editor.isDragged(key), reduceMotion);
    }
    // The edit panel is synced only while it is shown.
    if (editing) editPanel_->sync(model_->reduceTransparency());
    editPanelSlot_->setVisible(editing);
    measure();
    // The background follows the transparency choice; nothing else here
    // needs the whole panel painted again.
    if (model_->reduceTransparency() != paintedReduced_) {
        // paintedReduced_ starts empty, so the first refresh always requests a full repaint.
        paintedReduced_ = model_->reduceTransparency();
        update();
    }
}

void MenuBarContentView::rebuildList() {
    // Gathers the model's order of shown widgets and the optional extras before deciding whether
    // the list's structure changed.
    const auto keys = model_->shownWidgets();
    const auto notice = model_->nativeLimitNotice();
    const bool helper = model_->showsHelperBanner();
    const auto check = model_->systemCheckBanner();
    const bool isDark = dark();
    // Texts and banner contents are updated on every call, even when the early return below keeps
    // the layout as it is.
    notice_->setText(QString::fromStdString(notice.value_or("")));
    helperBanner_->sync(isDark);
    if (check) systemCheckBanner_->setResult(*check);

    // The flags are in the fixed order notice, helper banner, system-check banner, so they compare
    // directly with the last build.
    const std::vector<bool> shown{notice.has_value(), helper, check.has_value()};
    // The count check forces the first build. Without it, an empty key list on the first call
    // would match the empty shownKeys_ and skip building the list.
    if (keys == shownKeys_ && shown == shownExtras_ && listLayout_->count() > 0) return;
    shownKeys_ = keys;
    shownExtras_ = shown;

    // Cards stay while shown, so a widget keeps its state across redraws.
    for (auto it = cards_.begin(); it != cards_.end();) {
        // A card whose key is no longer shown is hidden at once, and its deletion is deferred to
        // the event loop. That lets code still running from inside the card, such as its minus
        // button's click, return first.
        if (std::find(keys.begin(), keys.end(), it->first) == keys.end()) {
            it->second->hide();
            it->second->deleteLater();
            it = cards_.erase(it);
        } else {
            ++it;
        }
    }
    // Widgets that stay are only moved: hiding one would end a drag that
    // started on it.
    std::vector<QWidget*> staying{flow_};
    for (auto key : keys) {
        // operator[] inserts a null entry for a new key, which is then filled by makeCard.
        // Existing cards are reused as they are.
        PopoverCard*& card = cards_[key];
        if (!card) card = makeCard(key);
        staying.push_back(card);
    }
    if (notice) staying.push_back(notice_);
    if (helper) staying.push_back(helperBanner_);
    if (check) staying.push_back(systemCheckBanner_);
    // Empties the layout of every item, including the old spacings and stretch. Only widgets that
    // are leaving are hidden, and deleting the item frees the layout entry, not the widget.
    while (auto* item = listLayout_->takeAt(0)) {
        if (auto* w = item->widget(); w && std::find(staying.begin(), staying.end(), w) == staying.end()) w->hide();
        delete item;
    }
    // Adds optional spacing above the widget, then shows it. Widgets that stay are shown again
    // with no visible change.
    const auto add = [this](QWidget* w, int top) {
        if (top > 0) listLayout_->addSpacing(top);
        listLayout_->addWidget(w);
        w->show();
    };
    // The diagram always leads with no gap. Each card gets kCardTopPadding above it, the banners
    // get 12, 10 and 12, and a final stretch pushes everything to the top.
    add(flow_, 0);
    for (auto key : keys) add(cards_[key], int(ContentModel::kCardTopPadding));
    if (notice) add(notice_, 12);
    if (helper) add(helperBanner_, 10);
    if (check) add(systemCheckBanner_, 12);
    listLayout_->addStretch(1);
}

PopoverCard* MenuBarContentView::makeCard(PopoverWidgetKey key) {
    // The key's raw text names the card's object and its reported region, so both can be found by
    // the same name.
    const std::string raw(rawText(key));
    auto* c = new PopoverCard(widgetBody(key), *model_->services().main, list_);
    c->setGlass(model_->services().glassAvailable);
    c->setObjectName(QString::fromStdString(raw));
    new WidgetRegionReporter(c, this, model_->regions(), raw);
    return c;
}

// Matches the card itself or any widget nested inside it, so a press on a card's inner control
// still selects that card. A null widget, or one outside every card, gives nullopt.
std::optional<PopoverWidgetKey> MenuBarContentView::cardKeyOf(QWidget* widget) const {
    if (!widget) return std::nullopt;
    for (const auto& [key, card] : cards_) {
        if (widget == card || card->isAncestorOf(widget)) return key;
    }
    return std::nullopt;
}

// In edit mode a press on a card starts its reorder gesture at once and the
// events still reach the controls inside the card; Return ends edit mode
// unless a text field takes it. Input is watched where it enters the
// panel's window, once per event, before it reaches any widget.
bool MenuBarContentView::eventFilter(QObject* watched, QEvent* event) {
    // A widget in the list changed its size (rows came or went): measure
    // again once the layouts have settled.
    if (watched == list_ && event->type() == QEvent::LayoutRequest) {
        // Returning false lets the layout request be processed normally; the redraw only measures
        // afterwards.
        redraw_.schedule();
        return false;
    }
    // Input first arrives at the panel's QWindow before Qt passes it to a widget, so filtering
    // only that object sees each event once. Outside edit mode, only the layout hook above is
    // active.
    if (!model_->editMode() || !window()->windowHandle() || watched != static_cast<QObject*>(window()->windowHandle())) {
        return false;
    }
    // Converts the event's global position into this view's coordinates, the frame the editor's
    // drag positions use.
    const auto at = [this](QEvent* e) {
        const QPointF p = mapFromGlobal(static_cast<QMouseEvent*>(e)->globalPosition());
        return ui::Point{p.x(), p.y()};
    };
    auto& editor = model_->editor();
    switch (event->type()) {
        case QEvent::MouseButtonPress: {
            auto* mouse = static_cast<QMouseEvent*>(event);
            if (mouse->button() != Qt::LeftButton) break;
            // childAt expects window coordinates, so the global point is mapped to the top-level
            // window rather than to this view.
            const QPoint local = window()->mapFromGlobal(mouse->globalPosition().toPoint());
            // A press outside every card sets dragged_ to nullopt, so the following moves and
            // release are ignored.
            dragged_ = cardKeyOf(window()->childAt(local));
            if (dragged_) editor.dragChanged(*dragged_, at(event));
            break;
        }
        case QEvent::MouseMove:
            if (dragged_) editor.dragChanged(*dragged_, at(event));
            break;
        case QEvent::MouseButtonRelease:
            // The gesture ends only on the left button, matching the button that started it.
            if (dragged_ && static_cast<QMouseEvent*>(event)->button() == Qt::LeftButton) {
                dragged_.reset();
                editor.dragEnded();
            }
            break;
        case QEvent::KeyPress: {
            const int k = static_cast<QKeyEvent*>(event)->key();
            // A focused line edit keeps Return for itself, so typing and confirming in a text
            // field does not end edit mode.
            if ((k == Qt::Key_Return || k == Qt::Key_Enter) && !qobject_cast<QLineEdit*>(QApplication::focusWidget())) {
                editor.done();
                // The key is consumed, so no widget under the focus sees this Return as well.
                return true;
            }
            break;
        }
        default:
            break;
    }
    return false;
}

// Builds a parentless body for the key; PopoverCard then takes ownership of it.
QWidget* MenuBarContentView::widgetBody(PopoverWidgetKey key) {
    auto& s = model_->services();
    switch (key) {
        case PopoverWidgetKey::highUsage: return highUsageWidget();
        case PopoverWidgetKey::specs: return new PopoverSpecsView(&s.battery->status);
        case PopoverWidgetKey::powerMode: return powerModeWidget();
        case PopoverWidgetKey::health: return new PopoverHealthView(&s.battery->status);
        case PopoverWidgetKey::ports: {
            auto* ports = new PortsWidgetView(*s.settings);
            // The ports view follows the power-display service when it exists, and the raw battery
            // status otherwise, as the flow diagram does.
            if (s.powerDisplay) {
                ports->follow(*s.powerDisplay);
            } else {
                ports->follow(s.battery->status);
            }
            return ports;
        }
        case PopoverWidgetKey::levelGraph: return new PopoverLevelGraphView(s.battery);
        // The three metric graphs share one view type and differ only in title, symbol name, tint
        // and the metric read.
        case PopoverWidgetKey::tempGraph:
            return new PopoverMetricGraphView(s.battery, "电池温度", "flame", ui::Color::rgb(1, 0.584, 0),
                                              PopoverMetricGraphView::Metric::temperature);
        case PopoverWidgetKey::wattsGraph:
            return new PopoverMetricGraphView(s.battery, "功耗", "bolt.fill", ui::Color::rgb(0.686, 0.322, 0.871),
                                              PopoverMetricGraphView::Metric::watts);
        case PopoverWidgetKey::capacityGraph:
            return new PopoverMetricGraphView(s.battery, "最大容量", "heart.fill", ui::Color::rgb(1, 0.176, 0.333),
                                              PopoverMetricGraphView::Metric::capacity);
    }
    // A key not handled above gets an empty widget.
    return new QWidget;
}

QWidget* MenuBarContentView::powerModeWidget() {
    // Created without a parent; the card adopts the row when it wraps it.
    auto* row = new ClickRow([this] { model_->pressPowerMode(); }, nullptr);
    row->setToolTip(QString::fromUtf8(ContentModel::kPowerModeTooltip));
    auto* l = new QHBoxLayout(row);
    l->setContentsMargins(0, 0, 0, 0);
    l->setSpacing(4);
    l->addWidget(new SymbolSlot("leaf", 9, row));
    l->addWidget(contentLabel("电源模式：", 10, QFont::Medium, std::nullopt, row));
    auto* state = contentLabel("", 10, QFont::Medium, std::nullopt, row);
    state->setObjectName("powerModeState");
    l->addWidget(state);
    l->addStretch(1);
    l->addWidget(new SymbolSlot("arrow.triangle.2.circlepath", 8, row));
    // The state text follows the battery snapshot.
    // Subscribers hear of a new status before it is stored: read the one delivered.
    // The tone is set again only when it changes: setting it repaints.
    const auto show = [state, tone = std::optional<bool>()](const BatteryStatus& status) mutable {
        // tone starts empty, so the first status always sets the colour. Later statuses repaint
        // only when the low-power flag flips.
        const auto w = MenuBarContentModel::powerModeWidget(status);
        state->setText(QString::fromStdString(w.stateText));
        if (tone == w.lowPowerShown) return;
        tone = w.lowPowerShown;
        // Low power shows a fixed green; otherwise the label goes back to the secondary tone.
        if (w.lowPowerShown) {
            state->setFixedColor(kContentGreen);
        } else {
            state->setOpacity(ui::kSecondaryOpacity);
        }
    };
    // subscribe() delivers the current status right away, so the label has text before the card is
    // shown.
    auto sub = model_->services().battery->status.subscribe(show);
    // The subscription lives as long as the row.
    auto* holder = new QObject(row);
    auto shared = std::make_shared<Subscription>(std::move(sub));
    connect(holder, &QObject::destroyed, [shared] { *shared = Subscription(); });
    return row;
}

QWidget* MenuBarContentView::highUsageWidget() {
    // Created without a parent, like the other bodies, and adopted by its card.
    auto* box = new QWidget;
    auto* column = new QVBoxLayout(box);
    column->setContentsMargins(0, 0, 0, 0);
    column->setSpacing(5);
    auto* heading = new QHBoxLayout;
    heading->setSpacing(4);
    heading->addWidget(new SymbolSlot("bolt.badge.clock", 9, box));
    heading->addWidget(contentLabel("高功耗：", 10, QFont::Medium, std::nullopt, box));
    heading->addStretch(1);
    column->addLayout(heading);
    // Holds at most 3 apps.
    auto* list = new HighUsageList(3, true, box);
    column->addWidget(list);
    // The list follows both published values; the subscriptions live as
    // long as the widget.
    auto* service = model_->services().highPowerAppService;
    // Seeded with the service's current values. Without a service, it stays at an empty list with
    // no measurement.
    auto state = std::make_shared<std::pair<std::vector<HighPowerApp>, bool>>(
        service ? service->topApps() : std::vector<HighPowerApp>{}, service && service->hasMeasurement());
    // The list's second flag is the negation of hasMeasurement, so it is true until a measurement
    // exists.
    const auto show = [list, state] { list->setInput(state->first, !state->second); };
    auto subscriptions = std::make_shared<std::vector<Subscription>>();
    // Heard before the value is stored: draw the one delivered.
    if (service) {
        subscriptions->push_back(service->topApps.observeChanges([state, show](const std::vector<HighPowerApp>& apps) {
            state->first = apps;
            show();
        }));
        subscriptions->push_back(service->hasMeasurement.observeChanges([state, show](bool measured) {
            state->second = measured;
            show();
        }));
    }
    // Draws the seeded state once, because observeChanges only reports later changes.
    show();
    // Dropping the subscriptions when the list dies keeps observers from writing to a deleted
    // list.
    connect(list, &QObject::destroyed, [subscriptions] { subscriptions->clear(); });
    return box;
}

void MenuBarContentView::measure() {
    // The list's width is the panel width less both side paddings.
    const int listWidth = int(ContentModel::kWidth - 2 * ContentModel::kHorizontalPadding);
    // Settle the layouts of widgets that changed inside the cards first, so
    // the list's size hint is today's.
    QCoreApplication::sendPostedEvents(nullptr, QEvent::LayoutRequest);
    // Height-for-width is used when any item needs it, such as the word-wrapped notice. Otherwise
    // the plain size hint gives the height.
    const double natural = listLayout_->hasHeightForWidth() ? listLayout_->heightForWidth(listWidth)
                                                            : listLayout_->sizeHint().height();
    // The model turns the natural height into the list height it allows. The scroll area is then
    // fixed to that value, rounded to whole pixels.
    model_->reportWidgetHeight(natural);
    if (model_->editMode()) model_->reportEditHeight(editPanelSlot_->sizeHint().height());
    scroll_->setFixedHeight(int(std::lround(model_->listHeight())));
}

QSize MenuBarContentView::preferredSize() const {
    // For example, with a chrome height of 100 and a list height of 200.4, h is 100 + 200 = 300.
    // In edit mode, adding a 50.5 panel gives 350.5, which ceil turns into 351.
    double h = ContentModel::kChromeHeight + std::lround(model_->listHeight());
    if (model_->editMode()) h += model_->editPanelHeight();
    return QSize(int(ContentModel::kWidth), int(std::ceil(h)));
}

// The surface is painted once per size, appearance and transparency
// choice: the diagram's streak repaints a strip of it thirty times a second.
void MenuBarContentView::paintEvent(QPaintEvent*) {
    // On glass the surface itself is the background and shapes the panel.
    if (glassBridge_) return;
    // With glass, nothing is painted here; the code below draws the opaque panel's own background.
    const bool isDark = dark();
    const QColor base = palette().color(QPalette::Window);
    const double ratio = devicePixelRatioF();
    // Each field that changes the look is part of the key. A mismatch on any one of them redraws
    // the cached image.
    const Surface key{size(), ratio, base.rgba(), isDark, model_->reduceTransparency()};
    if (!surface_ || surfaceKey_ != key) {
        surfaceKey_ = key;
        // The image is allocated in device pixels and tagged with the ratio, so the painter draws
        // in logical coordinates and the result stays sharp on high-density screens.
        surface_ = QImage(size() * ratio, QImage::Format_ARGB32_Premultiplied);
        surface_->setDevicePixelRatio(ratio);
        surface_->fill(Qt::transparent);
        QPainter p(&*surface_);
        p.setRenderHint(QPainter::Antialiasing);
        const QRectF r = QRectF(rect());
        QPainterPath clip;
        clip.addRoundedRect(r, 28, 28);
        p.fillPath(clip, base);
        // The darkening tint is skipped when transparency is reduced: 36% black over a dark base,
        // 4% over a light one.
        if (!key.reduced) p.fillPath(clip, QColor::fromRgbF(0, 0, 0, isDark ? 0.36f : 0.04f));
        QPainterPath outline;
        // Inset by half the 0.6 pen width with the radius shrunk by the same 0.3, so the hairline
        // lies fully inside the 28-radius fill and stays concentric with it.
        outline.addRoundedRect(r.adjusted(0.3, 0.3, -0.3, -0.3), 27.7, 27.7);
        QPen pen(QColor::fromRgbF(1, 1, 1, 0.28f), 0.6);
        pen.setCapStyle(Qt::FlatCap);
        pen.setJoinStyle(Qt::MiterJoin);
        p.setPen(pen);
        p.drawPath(outline);
    }
    QPainter p(this);
    // Every paint, including the frequent strip repaints, only copies the cached image.
    p.drawImage(QPointF(0, 0), *surface_);
}

}  // namespace kelvara::app
