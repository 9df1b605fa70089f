/*
 * Shows the diagnostics model's content as a column of widgets, rebuilt from scratch whenever the
 * model signals a change. A header holds the title and a refresh button. Below it come one block
 * per display, the optional notes, and a disclosure for the candidate values whose open state is
 * kept in the model. Showing the view and pressing the button both ask the model to refresh.
 */
#include "app/energy/views/DisplayPowerDiagnosticsView.h"

#include <QEvent>
#include <QHBoxLayout>
#include <QLabel>
#include <QPainter>
#include <QPushButton>
#include <QToolButton>
#include <QVBoxLayout>

#include "app/ui/ControlStyle.h"
#include "app/ui/LayoutClearing.h"
#include "app/ui/StringTable.h"
#include "app/ui/SymbolView.h"
#include "app/ui/ToneLabel.h"

namespace kelvara::app {

namespace {

// Every shown text except the candidate keys goes through the string table.
QString text(const std::string& key) { return QString::fromStdString(ui::localized(key)); }

QFont diagnosticsFont(double size, QFont::Weight weight = QFont::Normal) {
    QFont font;
    // The size is truncated to whole pixels, so 10.5 becomes 10.
    font.setPixelSize(static_cast<int>(size));
    font.setWeight(weight);
    return font;
}

// Secondary text is the window's text colour at the opacity the rest of the
// details use: the palette's placeholder colour is unreadable on a dark popup.
QLabel* plainLabel(const QString& value, double size, bool secondary, QWidget* parent) {
    auto* label = new ui::ToneLabel(value, secondary ? 0.55 : 1.0, parent);
    label->setFont(diagnosticsFont(size));
    return label;
}

// A 10 px label at full opacity in the generic monospace family, used for both columns of the
// candidate rows.
QLabel* monospaced(const QString& value, QWidget* parent) {
    auto* label = plainLabel(value, 10, false, parent);
    QFont font = label->font();
    font.setStyleHint(QFont::Monospace);
    font.setFamily(QStringLiteral("monospace"));
    label->setFont(font);
    return label;
}

}  // namespace

// Without a read function, the fallback captures main by reference, so main must outlive the view.
// The model's change signal triggers a rebuild, and the constructor's own rebuild fills the view
// with the model's initial content.
DisplayPowerDiagnosticsView::DisplayPowerDiagnosticsView(Executor& main, DisplayPowerDiagnosticsModel::Read read,
                                                         Executor* workExecutor, QWidget* parent)
    : QWidget(parent),
      model_(main,
             read ? std::move(read) : DisplayPowerDiagnosticsModel::Read([&main] { return DisplayPowerReader::snapshot(main.clock()); }),
             workExecutor),
      layout_(new QVBoxLayout(this)) {
    layout_->setContentsMargins(0, 0, 0, 0);
    layout_->setSpacing(8);
    changed_ = model_.changed.connect([this] { rebuild(); });
    rebuild();
}

void DisplayPowerDiagnosticsView::showEvent(QShowEvent* event) {
    QWidget::showEvent(event);
    model_.refresh();
}

void DisplayPowerDiagnosticsView::changeEvent(QEvent* event) {
    QWidget::changeEvent(event);
    // refresh_ stays null until the first rebuild has created the button.
    if (event->type() == QEvent::PaletteChange && refresh_) tintRefreshButton();
}

// The accent of the palette the view has now; disabled ("读取中…") stays grey.
void DisplayPowerDiagnosticsView::tintRefreshButton() {
    QPalette p = refresh_->palette();
    for (auto group : {QPalette::Active, QPalette::Inactive}) {
        p.setColor(group, QPalette::ButtonText, palette().color(group, QPalette::Highlight));
    }
    refresh_->setPalette(p);
}

void DisplayPowerDiagnosticsView::rebuild() {
    // Everything is cleared and made again, refresh_ included, so no widget pointer from an
    // earlier rebuild may be kept.
    ui::clearLayout(layout_);
    const auto c = model_.content();

    auto* header = new QHBoxLayout;
    auto* title = plainLabel(text(c.header), 11, false, this);
    title->setFont(diagnosticsFont(11, QFont::DemiBold));
    header->addWidget(title);
    header->addStretch(1);
    refresh_ = new QPushButton(text(c.buttonTitle), this);
    refresh_->setFlat(true);
    ui::applyControlStyle(refresh_);
    refresh_->setFont(diagnosticsFont(11));
    // The button follows c.buttonEnabled. Tinting right after creating it gives the new button the
    // current accent.
    refresh_->setEnabled(c.buttonEnabled);
    tintRefreshButton();
    connect(refresh_, &QPushButton::clicked, this, [this] { model_.refresh(); });
    header->addWidget(refresh_);
    layout_->addLayout(header);

    if (c.intro) layout_->addWidget(plainLabel(text(*c.intro), 10, true, this));

    // Each display gets its icon, title and secondary value on one row, with the wrapped note
    // beneath. The block's accessible name is the display title.
    for (const auto& d : c.displays) {
        auto* block = new QWidget(this);
        block->setAccessibleName(text(d.title));
        auto* column = new QVBoxLayout(block);
        column->setContentsMargins(0, 0, 0, 0);
        column->setSpacing(2);
        auto* row = new QHBoxLayout;
        row->setSpacing(4);
        row->addWidget(new ui::SymbolView(d.symbol, 11, ui::SymbolView::text(), QSize(13, 11), block));
        row->addWidget(plainLabel(text(d.title), 11, false, block));
        row->addStretch(1);
        row->addWidget(plainLabel(text(d.value), 11, true, block));
        column->addLayout(row);
        auto* note = plainLabel(text(d.note), 10, true, block);
        note->setWordWrap(true);
        column->addWidget(note);
        layout_->addWidget(block);
    }
    if (c.noDisplays) layout_->addWidget(plainLabel(text(*c.noDisplays), 10, true, this));
    if (c.topologyError) layout_->addWidget(plainLabel(text(*c.topologyError), 10, true, this));

    // The disclosure only flips the model's expanded flag. The arrow and the candidate group come
    // from c.expanded when the view is next built.
    if (c.hasCandidateGroup) {
        auto* disclosure = new QToolButton(this);
        disclosure->setText(text(c.candidateTitle));
        disclosure->setFont(diagnosticsFont(10));
        disclosure->setToolButtonStyle(Qt::ToolButtonTextBesideIcon);
        disclosure->setArrowType(c.expanded ? Qt::DownArrow : Qt::RightArrow);
        disclosure->setAutoRaise(true);
        // Not checkable: an open group would otherwise draw as a pressed button.
        connect(disclosure, &QToolButton::clicked, this, [this] { model_.setExpanded(!model_.expanded()); });
        layout_->addWidget(disclosure);
        if (c.expanded) {
            auto* group = new QVBoxLayout;
            group->setSpacing(4);
            group->setContentsMargins(0, 4, 0, 0);
            for (const auto& row : c.candidates) {
                auto* line = new QHBoxLayout;
                // Keys are shown as given; values go through the string table.
                line->addWidget(monospaced(QString::fromStdString(row.key), this));
                line->addStretch(1);
                line->addWidget(monospaced(text(row.value), this));
                group->addLayout(line);
            }
            auto* note = plainLabel(text(c.candidateNote), 10, true, this);
            note->setWordWrap(true);
            group->addWidget(note);
            layout_->addLayout(group);
        }
    }
}

}  // namespace kelvara::app
