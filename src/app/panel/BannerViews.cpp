/*
 * Builds the two orange notices as Qt widgets. Each paints a rounded orange fill behind its
 * children, with symbols in fixed slots and plain-text labels in the ink the caller passes. The
 * helper banner pulls its text, buttons and message from HelperBannerModel on every sync and sends
 * button presses back to the model. The system-check banner shows a BannerCheckResult summary and
 * runs its callback on a left-button release inside it.
 */
#include "app/panel/BannerViews.h"

#include <QHBoxLayout>
#include <QLabel>
#include <QMouseEvent>
#include <QPainter>
#include <QPainterPath>
#include <QPushButton>
#include <QVBoxLayout>
#include <algorithm>

#include "app/ui/SymbolIcons.h"
#include "app/ui/ToneLabel.h"

namespace kelvara::app {

namespace {

const QColor kBannerOrange = QColor::fromRgbF(1.0f, 0.584f, 0.0f);
constexpr int kSymbol = 10;

QLabel* orangeLabel(QWidget* parent, const QColor& ink, int size, bool wrap) {
    auto* label = new QLabel(parent);
    // Plain text, so a label shows its string as it stands and no markup in it is interpreted.
    label->setTextFormat(Qt::PlainText);
    label->setWordWrap(wrap);
    QFont f;
    f.setPixelSize(size);
    label->setFont(f);
    QPalette pal = label->palette();
    pal.setColor(QPalette::WindowText, ink);
    label->setPalette(pal);
    return label;
}

// A fixed-size slot that draws one symbol.
class SymbolSlot final : public QWidget {
public:
    // Every slot is kSymbol pixels square, so each symbol in a row takes the same 10 by 10 room.
    SymbolSlot(std::string symbol, QColor ink, QWidget* parent)
        : QWidget(parent), symbol_(std::move(symbol)), ink_(ink) {
        setFixedSize(kSymbol, kSymbol);
    }

protected:
    void paintEvent(QPaintEvent*) override {
        QPainter p(this);
        ui::SymbolIcons::draw(p, QRectF(rect()), symbol_, ink_);
    }

private:
    std::string symbol_;
    QColor ink_;
};

// Fills the widget's whole rectangle with 8-pixel rounded corners in the banner orange at the
// given opacity; no border is drawn, and child widgets paint over it.
void fillRounded(QWidget* w, double alpha) {
    QPainter p(w);
    p.setRenderHint(QPainter::Antialiasing);
    QPainterPath path;
    path.addRoundedRect(QRectF(w->rect()), 8, 8);
    QColor fill = kBannerOrange;
    fill.setAlphaF(float(alpha));
    p.fillPath(path, fill);
}

}  // namespace

// Taking the largest of the dark, light and system-check opacities gives one ink that stays
// readable on either banner in either appearance, since every fill is at most that strong.
QColor bannerInk(const std::optional<GlassPalette>& glass) {
    if (!glass) return kBannerOrange;
    QColor strongest = kBannerOrange;
    strongest.setAlphaF(float(std::max({HelperBannerModel::kDarkFillOpacity, HelperBannerModel::kLightFillOpacity,
                                        SystemCheckBannerView::kFillOpacity})));
    return glass->inkOn(kBannerOrange, strongest);
}

HelperBannerView::HelperBannerView(HelperBannerModel& model, QColor ink, QWidget* parent)
    : QWidget(parent), model_(model), ink_(ink) {
    // Layout top to bottom: symbol and text row, button row, then the secondary message.
    auto* column = new QVBoxLayout(this);
    column->setContentsMargins(8, 8, 8, 8);
    column->setSpacing(6);
    auto* top = new QHBoxLayout;
    top->setSpacing(6);
    top->addWidget(new SymbolSlot(HelperBannerModel::kSymbol, ink_, this), 0, Qt::AlignVCenter);
    text_ = orangeLabel(this, ink_, 10, true);
    top->addWidget(text_, 1);
    column->addLayout(top);
    buttonRow_ = new QWidget(this);
    buttons_ = new QHBoxLayout(buttonRow_);
    buttons_->setContentsMargins(0, 0, 0, 0);
    buttons_->setSpacing(10);
    column->addWidget(buttonRow_);
    // Secondary text, in the colour the panel has when it paints.
    auto* message = new ui::ToneLabel(QString(), 0.55, this);
    message->setWordWrap(true);
    QFont messageFont;
    messageFont.setPixelSize(9);
    message->setFont(messageFont);
    message_ = message;
    column->addWidget(message_);
    // Fills every widget from the model once, in the light look, so the banner shows content
    // before its owner first calls sync.
    sync(false);
}

void HelperBannerView::sync(bool dark) {
    // Kept only for paintEvent, which picks the dark or light fill opacity from it.
    dark_ = dark;
    text_->setText(QString::fromStdString(model_.text()));
    // Rebuilt only when they change, so a redraw never takes a button away
    // from under a press.
    auto wanted = model_.buttons();
    // The count check forces the first build even when the model's list equals the empty
    // shownButtons_; after any build the trailing stretch keeps the count above zero.
    if (wanted != shownButtons_ || buttons_->count() == 0) rebuildButtons(std::move(wanted));
    const auto& message = model_.message();
    // An absent message hides the label, and value_or clears any old text so it cannot show stale
    // when it next appears.
    message_->setVisible(message.has_value());
    message_->setText(QString::fromStdString(message.value_or("")));
    update();
}

void HelperBannerView::rebuildButtons(std::vector<HelperBannerModel::Button> wanted) {
    shownButtons_ = std::move(wanted);
    // takeAt(0) until null empties the layout; the old stretch has no widget, and deleting a null
    // widget does nothing.
    while (auto* item = buttons_->takeAt(0)) {
        delete item->widget();
        delete item;
    }
    for (const auto& b : shownButtons_) {
        auto* button = new QPushButton(QString::fromStdString(b.title), buttonRow_);
        button->setFlat(true);
        button->setCursor(Qt::PointingHandCursor);
        QFont f;
        f.setPixelSize(10);
        f.setWeight(QFont::Medium);
        button->setFont(f);
        // Ink-coloured text with no border, padding or background, so each button reads as a link
        // in the banner's colour.
        button->setStyleSheet(
            QString("QPushButton { color: %1; border: none; padding: 0; background: transparent; }").arg(ink_.name()));
        // The action is copied into the lambda, so a press reports the action the button was built
        // with even after shownButtons_ is replaced; the this context drops the connection if the
        // banner goes first.
        const auto action = b.action;
        connect(button, &QPushButton::clicked, this, [this, action] { model_.press(action); });
        buttons_->addWidget(button);
    }
    buttons_->addStretch(1);
}

// Linear search by exact text; with duplicate titles the first button found is returned.
QWidget* HelperBannerView::button(const std::string& title) const {
    for (auto* b : buttonRow_->findChildren<QPushButton*>()) {
        if (b->text().toStdString() == title) return b;
    }
    return nullptr;
}

void HelperBannerView::paintEvent(QPaintEvent*) {
    fillRounded(this, dark_ ? HelperBannerModel::kDarkFillOpacity : HelperBannerModel::kLightFillOpacity);
}

SystemCheckBannerView::SystemCheckBannerView(std::function<void()> onClick, QColor ink, QWidget* parent)
    : QWidget(parent), onClick_(std::move(onClick)) {
    setCursor(Qt::PointingHandCursor);
    auto* row = new QHBoxLayout(this);
    row->setContentsMargins(8, 8, 8, 8);
    row->setSpacing(6);
    // Warning triangle, summary text, then an arrow; the text stays empty until setResult.
    row->addWidget(new SymbolSlot("exclamationmark.triangle.fill", ink, this), 0, Qt::AlignVCenter);
    text_ = orangeLabel(this, ink, 10, true);
    row->addWidget(text_, 1);
    row->addWidget(new SymbolSlot("arrow.up.right.square", ink, this), 0, Qt::AlignVCenter);
}

void SystemCheckBannerView::setResult(const BannerCheckResult& result) {
    // The summary is set even when no item is enabled; the title list inside it is then empty.
    text_->setText(QString::fromStdString(result.warningSummary()));
}

QString SystemCheckBannerView::text() const { return text_->text(); }

void SystemCheckBannerView::paintEvent(QPaintEvent*) { fillRounded(this, kFillOpacity); }

void SystemCheckBannerView::mouseReleaseEvent(QMouseEvent* event) {
    // Acts on release, for the left button only and only while the pointer is still inside, so a
    // press dragged off the banner does nothing; an empty onClick_ is skipped.
    if (event->button() == Qt::LeftButton && rect().contains(event->position().toPoint()) && onClick_) onClick_();
}

}  // namespace kelvara::app
