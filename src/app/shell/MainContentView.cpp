/*
 * Builds the settings window: a splitter holding the sidebar and the current page, with the lock
 * banner floating over it. Sidebar clicks and the unlock button go to the model. The model's
 * changed signal runs refresh, which swaps the page when the section changed, disables the
 * splitter under the lock, animates the banner when the lock flips, and reapplies the palette.
 * Each page is built from the page table with a context carrying the services and, when its route
 * asks for one, a refresh timer.
 */
#include "app/shell/MainContentView.h"

#include <QApplication>
#include <QGraphicsOpacityEffect>
#include <QParallelAnimationGroup>
#include <QPropertyAnimation>
#include <QHBoxLayout>
#include <QLabel>
#include <QPainter>
#include <QPainterPath>
#include <QPushButton>
#include <QSplitter>

#include "app/shell/MainWindowModel.h"
#include "app/shell/SidebarView.h"
#include "app/ui/SchemePalette.h"
#include "app/ui/SymbolView.h"

namespace kelvara::app {

namespace {

// The line between the sidebar and the page: one pixel to see, a few more
// to grab.
class SidebarDivider final : public QSplitterHandle {
public:
    using QSplitterHandle::QSplitterHandle;

protected:
    // Draws a one-pixel line in the middle of the wider handle, in the palette's text colour at
    // 12% alpha, so it follows the colour scheme.
    void paintEvent(QPaintEvent*) override {
        QPainter p(this);
        QColor line = palette().color(QPalette::WindowText);
        line.setAlphaF(0.12f);
        p.fillRect(QRect(width() / 2, 0, 1, height()), line);
    }
};

class SidebarSplit final : public QSplitter {
public:
    SidebarSplit(QWidget* parent) : QSplitter(Qt::Horizontal, parent) {}

protected:
    QSplitterHandle* createHandle() override { return new SidebarDivider(orientation(), this); }
};

// The banner: a rounded, lightly filled card with an orange outline.
class LockBanner final : public QWidget {
public:
    explicit LockBanner(QWidget* parent) : QWidget(parent) { setAttribute(Qt::WA_TranslucentBackground); }

protected:
    void paintEvent(QPaintEvent*) override {
        QPainter p(this);
        p.setRenderHint(QPainter::Antialiasing);
        // The half-pixel inset keeps the one-pixel antialiased outline whole inside the widget.
        const QRectF r = QRectF(rect()).adjusted(0.5, 0.5, -0.5, -0.5);
        QColor fill = palette().color(QPalette::Window);
        fill.setAlphaF(0.92);
        p.setBrush(fill);
        QColor stroke(255, 149, 0);
        stroke.setAlphaF(0.6);
        p.setPen(QPen(stroke, 1));
        p.drawRoundedRect(r, 10, 10);
    }
};

// No scheme means the application palette, which follows the system.
QPalette paletteFor(std::optional<ui::Appearance> scheme) {
    return scheme ? ui::schemePalette(*scheme) : QApplication::palette();
}

constexpr int kBannerTop = 8;
constexpr int kBannerSide = 24;
// Wide enough that the toolkit keeps the handle as it is (narrower ones
// are widened behind the pointer's back and the edge jumps on a drag).
constexpr int kDividerWidth = 6;

}  // namespace

MainContentView::MainContentView(Executor& main, const MainWindowServices& services, SettingsPageTable pages,
                                 SidebarSection startSection, QWidget* parent)
    : QWidget(parent),
      main_(main),
      services_(services),
      pages_(std::move(pages)),
      model_(services.settingsManager, startSection),
      shownSection_(startSection) {
    setObjectName("MainContentView");
    setMinimumSize(static_cast<int>(MainWindowModel::kMinimumWidth), static_cast<int>(MainWindowModel::kMinimumHeight));
    setAutoFillBackground(true);

    auto* root = new QHBoxLayout(this);
    root->setContentsMargins(0, 0, 0, 0);
    split_ = new SidebarSplit(this);
    // The body is the splitter itself. Disabling it disables the sidebar and the page, while the
    // banner, a direct child of the view, stays clickable.
    body_ = split_;
    root->addWidget(body_);
    split_->setChildrenCollapsible(false);
    split_->setHandleWidth(kDividerWidth);

    sidebar_ = new SidebarView([this](SidebarSection section) { model_.select(section); }, split_);
    sidebar_->setMinimumWidth(static_cast<int>(MainWindowModel::kSidebarMinWidth));
    sidebar_->setMaximumWidth(static_cast<int>(MainWindowModel::kSidebarMaxWidth));
    split_->addWidget(sidebar_);

    page_ = buildPage(model_.currentRoute());
    split_->addWidget(page_);
    // A wider window widens the page; the sidebar keeps the width it was given.
    split_->setStretchFactor(0, 0);
    split_->setStretchFactor(1, 1);
    // The sidebar starts at its ideal width, and the page gets the rest of the minimum width.
    split_->setSizes({static_cast<int>(MainWindowModel::kSidebarIdealWidth),
                      static_cast<int>(MainWindowModel::kMinimumWidth - MainWindowModel::kSidebarIdealWidth)});

    banner_ = buildBanner();
    changed_ = model_.changed.connect([this] { refresh(); });
    // Applies the starting state; if the settings start locked, the banner makes its entrance now.
    refresh();
}

MainContentView::~MainContentView() = default;

QWidget* MainContentView::buildPage(const SettingsPageRoute& route) {
    SettingsPageContext context{services_, route.focus, nullptr};
    if (route.getsRefreshTimer) {
        // The page's context holds the timer through a shared pointer.
        context.refreshTimer = std::make_shared<SettingsPageRefreshTimer>(main_, kSettingsRefreshInterval);
    }
    QWidget* page = pages_.at(route.page)(context);
    page->setMinimumWidth(static_cast<int>(MainWindowModel::kPageMinWidth));
    return page;
}

QWidget* MainContentView::buildBanner() {
    auto* banner = new LockBanner(this);
    banner->setObjectName("SettingsLockBanner");
    auto* row = new QHBoxLayout(banner);
    row->setContentsMargins(14, 8, 14, 8);
    row->setSpacing(8);
    row->addWidget(new ui::SymbolView(MainContentModel::kLockSymbol, 11, ui::SymbolView::text(), banner), 0,
                   Qt::AlignVCenter);
    auto* text = new QLabel(QString::fromUtf8(MainContentModel::kLockBannerText), banner);
    text->setTextFormat(Qt::PlainText);
    // Sizes are in points, which the window draws one to one in pixels.
    QFont font = text->font();
    font.setPixelSize(12);
    font.setWeight(QFont::Medium);
    text->setFont(font);
    row->addWidget(text, 0, Qt::AlignVCenter);
    row->addStretch(1);
    auto* unlock = new QPushButton(QString::fromUtf8(MainContentModel::kUnlockTitle), banner);
    unlock->setObjectName("SettingsUnlockButton");
    connect(unlock, &QPushButton::clicked, this, [this] { model_.unlock(); });
    row->addWidget(unlock, 0, Qt::AlignVCenter);

    bannerOpacity_ = new QGraphicsOpacityEffect(banner);
    // The banner starts hidden at zero opacity, so its first entrance fades in from nothing.
    bannerOpacity_->setOpacity(0);
    banner->setGraphicsEffect(bannerOpacity_);
    banner->hide();
    const int duration = static_cast<int>(MainContentModel::kLockAnimationSeconds * 1000);
    lockAnimation_ = new QParallelAnimationGroup(this);
    bannerMove_ = new QPropertyAnimation(banner, "pos", lockAnimation_);
    bannerFade_ = new QPropertyAnimation(bannerOpacity_, "opacity", lockAnimation_);
    for (auto* animation : {bannerMove_, bannerFade_}) {
        animation->setDuration(duration);
        animation->setEasingCurve(QEasingCurve::InOutQuad);
        lockAnimation_->addAnimation(animation);
    }
    connect(lockAnimation_, &QAbstractAnimation::finished, this, [this] {
        // After an exit the banner is hidden so it takes no clicks; after an entrance it stays.
        if (!shownLocked_) banner_->hide();
    });
    return banner;
}

QPoint MainContentView::bannerShownAt() const { return {kBannerSide, kBannerTop}; }

// Its bottom edge sits on the top edge: for a banner 40 px high, y is -40.
QPoint MainContentView::bannerHiddenAt() const { return {kBannerSide, -banner_->height()}; }

// The banner fades in while sliding down from the top edge, and leaves the
// same way.
void MainContentView::animateLock(bool locked) {
    // Stopping first lets a reversal in mid-flight begin from the current opacity instead of
    // jumping.
    lockAnimation_->stop();
    placeBanner();
    const QPoint from = banner_->isVisible() ? banner_->pos() : bannerHiddenAt();
    bannerMove_->setStartValue(from);
    bannerMove_->setEndValue(locked ? bannerShownAt() : bannerHiddenAt());
    bannerFade_->setStartValue(bannerOpacity_->opacity());
    bannerFade_->setEndValue(locked ? 1.0 : 0.0);
    banner_->move(from);
    banner_->show();
    // Raised above the splitter, which was added to the view before it.
    banner_->raise();
    lockAnimation_->start();
}

void MainContentView::rebuildPage() {
    // refresh runs on every model change, so an unchanged section keeps its page.
    if (model_.selectedSection() == shownSection_) return;
    shownSection_ = model_.selectedSection();
    auto* next = buildPage(model_.currentRoute());
    // The sidebar keeps the width the user dragged it to.
    const QList<int> sizes = split_->sizes();
    split_->replaceWidget(1, next);
    split_->setSizes(sizes);
    // The old page is deleted later, once control is back in the event loop, and is hidden now so
    // it doesn't draw meanwhile.
    page_->deleteLater();
    page_->hide();
    page_ = next;
    page_->show();
}

void MainContentView::refresh() {
    rebuildPage();
    sidebar_->setSelectedSection(model_.selectedSection());
    const bool locked = model_.settingsLocked();
    body_->setEnabled(!locked);
    // shownLocked_ is what the screen shows, so the banner animates only when the lock actually
    // flips.
    if (locked != shownLocked_) {
        shownLocked_ = locked;
        animateLock(locked);
    }
    applyColorScheme();
}

void MainContentView::applyColorScheme() { setPalette(paletteFor(model_.preferredColorScheme())); }

void MainContentView::placeBanner() {
    // For example, a 700 px view gives a 652 px banner; a view narrower than 48 px gives 0.
    const int width = std::max(0, this->width() - 2 * kBannerSide);
    const int height = banner_->sizeHint().height();
    // While the animation runs only the width changes, so the position being animated is left
    // alone.
    if (lockAnimation_->state() == QAbstractAnimation::Running) {
        banner_->resize(width, height);
        return;
    }
    banner_->setGeometry(QRect(shownLocked_ ? bannerShownAt() : bannerHiddenAt(), QSize(width, height)));
}

void MainContentView::resizeEvent(QResizeEvent* event) {
    QWidget::resizeEvent(event);
    placeBanner();
}

}  // namespace kelvara::app
