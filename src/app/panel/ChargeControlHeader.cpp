/*
 * Builds the header row as Qt widgets and keeps them in step with ChargeControlHeaderModel: clicks
 * and key events call into the model, and sync() copies the model's texts, states and visibility
 * back onto the widgets. The limit pill and the number field sit in separate wrappers, and the
 * model's editing flag decides which one is shown. Typed text passes through the model, which may
 * shorten it. An event filter ends the edit on Return, loss of focus or Escape.
 */
#include "app/panel/ChargeControlHeader.h"

#include <QHBoxLayout>
#include <QKeyEvent>
#include <QLabel>
#include <QLineEdit>
#include <QPainter>
#include <QPainterPath>

#include "app/panel/HeaderButton.h"
#include "app/ui/ToneLabel.h"

namespace kelvara::app {

namespace {

using HeaderModel = ChargeControlHeaderModel;
// Margin on every side of each wrapped control, so a 30 pt button sits in a 38 pt tall wrapper.
constexpr int kHeaderShadowReserve = 4;

// The field's capsule on the header glass.
class FieldBox final : public QWidget {
public:
    using QWidget::QWidget;

protected:
    void paintEvent(QPaintEvent*) override {
        QPainter p(this);
        p.setRenderHint(QPainter::Antialiasing);
        // Inset by 0.3 so the 0.6-wide outline, which is centred on the path, stays inside the
        // widget; a radius of half the height makes both ends full semicircles.
        const QRectF r = QRectF(rect()).adjusted(0.3, 0.3, -0.3, -0.3);
        QPainterPath shape;
        shape.addRoundedRect(r, r.height() / 2, r.height() / 2);
        QColor glass = palette().color(QPalette::Base);
        glass.setAlphaF(0.55f);
        p.fillPath(shape, glass);
        p.setPen(QPen(QColor::fromRgbF(1, 1, 1, 0.25f), 0.6));
        p.drawPath(shape);
    }
};

QFont semibold(int size) {
    QFont f;
    f.setPixelSize(size);
    f.setWeight(QFont::DemiBold);
    return f;
}

}  // namespace

ChargeControlHeader::ChargeControlHeader(ChargeControlHeaderModel& model, QWidget* parent)
    : QWidget(parent), model_(model) {
    auto* row = new QHBoxLayout(this);
    row->setContentsMargins(0, 0, 0, 0);
    row->setSpacing(0);
    // Each control gets its own box, added to the row in call order, so the left-to-right order
    // follows the order of the wrap calls below.
    const auto wrap = [&](QWidget* w) {
        // Every pill and button keeps room for its edge shadow.
        auto* box = new QWidget(this);
        auto* l = new QHBoxLayout(box);
        l->setContentsMargins(kHeaderShadowReserve, kHeaderShadowReserve, kHeaderShadowReserve, kHeaderShadowReserve);
        l->addWidget(w);
        row->addWidget(box);
    };

    pill_ = new HeaderButton(this);
    connect(pill_, &QAbstractButton::clicked, this, [this] { beginEditing(); });
    wrap(pill_);

    fieldBox_ = new FieldBox(this);
    fieldBox_->setFixedHeight(int(HeaderModel::kHeight));
    auto* fieldRow = new QHBoxLayout(fieldBox_);
    fieldRow->setContentsMargins(int(HeaderModel::kFieldPadding), 0, int(HeaderModel::kFieldPadding), 0);
    fieldRow->setSpacing(3);
    field_ = new QLineEdit(fieldBox_);
    field_->setFrame(false);
    field_->setAlignment(Qt::AlignCenter);
    field_->setFont(semibold(14));
    field_->setFixedWidth(int(HeaderModel::kFieldWidth));
    field_->setStyleSheet("background: transparent;");
    field_->installEventFilter(this);
    auto* percent = new ui::ToneLabel("%", 0.5, fieldBox_);
    percent->setFont(semibold(13));
    fieldRow->addWidget(field_);
    fieldRow->addWidget(percent);
    wrap(fieldBox_);
    // textEdited fires only on user edits and not on setText, so writing the filtered text back
    // does not loop; the text is replaced only when the model dropped something.
    connect(field_, &QLineEdit::textEdited, this, [this](const QString& text) {
        const std::string& kept = model_.setLimitDraft(text.toStdString());
        if (QString::fromStdString(kept) != text) field_->setText(QString::fromStdString(kept));
    });
    connect(field_, &QLineEdit::returnPressed, this, [this] { commit(); });

    row->addStretch(1);
    discharge_ = new HeaderButton(this);
    connect(discharge_, &QAbstractButton::clicked, this, [this] {
        model_.pressDischarge();
        sync();
    });
    wrap(discharge_);
    fullCharge_ = new HeaderButton(this);
    connect(fullCharge_, &QAbstractButton::clicked, this, [this] {
        model_.pressFullCharge();
        sync();
    });
    wrap(fullCharge_);
    settings_ = new HeaderButton(this);
    settings_->setContent("", HeaderModel::kSettingsSymbol, 18, 14);
    settings_->setToolTip(QString::fromUtf8(HeaderModel::kSettingsTooltip));
    connect(settings_, &QAbstractButton::clicked, this, [this] { model_.pressSettings(); });
    wrap(settings_);
    sync();
}

void ChargeControlHeader::setReduced(bool reduced) {
    for (auto* b : {pill_, discharge_, fullCharge_, settings_}) b->setReduced(reduced);
}

void ChargeControlHeader::beginEditing() {
    // The model is switched first so that sync() shows the field before the field receives its
    // text and focus.
    model_.beginEditing();
    sync();
    field_->setText(QString::fromStdString(model_.limitDraft()));
    field_->selectAll();
    field_->setFocus(Qt::OtherFocusReason);
}

void ChargeControlHeader::commit() {
    model_.commitLimitDraft();
    sync();
}

bool ChargeControlHeader::eventFilter(QObject* watched, QEvent* event) {
    if (watched == field_ && !syncing_) {
        // Called only after the event type has been checked, so the cast to QKeyEvent is made on
        // key events alone.
        const auto isEscape = [event] { return static_cast<QKeyEvent*>(event)->key() == Qt::Key_Escape; };
        // Claims Escape ahead of the panel, which would otherwise close on it
        // and let the loss of focus commit the draft.
        if (event->type() == QEvent::ShortcutOverride && isEscape() && model_.editingLimit()) {
            event->accept();
            return true;
        }
        // Escape discards the draft and sync() hides the field; a commit from the focus loss that
        // follows finds the field closed and does nothing.
        if (event->type() == QEvent::KeyPress && isEscape()) {
            model_.cancelEditing();
            sync();
            return true;
        }
        // Loss of focus commits, as Return does; the model ignores it when the field is already
        // closed.
        if (event->type() == QEvent::FocusOut) commit();
    }
    return QWidget::eventFilter(watched, event);
}

void ChargeControlHeader::sync() {
    // Re-entrant calls return at once, and eventFilter reads the same flag to ignore the field's
    // events while the widgets are being changed here.
    if (syncing_) return;
    syncing_ = true;
    const bool editing = model_.editingLimit();
    pill_->setContent(model_.pillText(), "", 0, 14);
    pill_->setToolTip(QString::fromStdString(model_.pillTooltip()));
    // The wrappers are hidden rather than the controls, so the shadow margin goes with them and
    // the hidden side leaves no gap in the row.
    pill_->parentWidget()->setVisible(!editing);
    fieldBox_->parentWidget()->setVisible(editing);

    const auto apply = [](HeaderButton* w, const HeaderModel::Button& b) {
        w->setContent(b.title, b.symbol, 20, 14);
        w->setActive(b.active);
        w->setEnabled(b.enabled);
        w->setOpacity(b.opacity);
        w->setToolTip(QString::fromStdString(b.tooltip));
    };
    apply(discharge_, model_.dischargeButton());
    apply(fullCharge_, model_.fullChargeButton());
    syncing_ = false;
}

}  // namespace kelvara::app
