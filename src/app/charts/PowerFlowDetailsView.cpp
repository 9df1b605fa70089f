/*
 * Builds the scrolling details list from a snapshot of power-flow components. The constructor sets
 * up a fixed-size scroll area whose body column holds only the display diagnostics view.
 * setComponents converts the components through PowerFlowDetailsContent::of and empties the column
 * except for the diagnostics. It then re-adds, in order, the title, inputs, load, charging,
 * outputs, a new channel breakdown, the diagnostics, the optional USB notice and the closing note.
 * The helpers below build the repeated pieces: a divider, a symbol-name-value line, a section
 * title with its count, and a two-line component row.
 */
#include "app/charts/PowerFlowDetailsView.h"

#include <QFrame>
#include <QHBoxLayout>
#include <QScrollBar>
#include <QVBoxLayout>
#include <algorithm>

#include "app/charts/DetailsWidgets.h"
#include "app/charts/PowerChannelBreakdownView.h"
#include "app/energy/views/DisplayPowerDiagnosticsView.h"
#include "app/ui/LayoutClearing.h"
#include "app/ui/StringTable.h"

namespace kelvara::app {

namespace {

using details::kSecondary;
using details::label;

// A plain rule in the palette's text colour at 15% opacity.
QWidget* divider(QWidget* parent) {
    auto* line = new QFrame(parent);
    line->setFrameShape(QFrame::HLine);
    line->setFrameShadow(QFrame::Plain);
    QPalette p = line->palette();
    QColor c = p.color(QPalette::WindowText);
    c.setAlphaF(0.15f);
    p.setColor(QPalette::WindowText, c);
    line->setPalette(p);
    return line;
}

// The stretch pushes the value to the right edge, so values line up across rows. An empty symbol
// leaves out the slot, and the name then starts at the left.
QHBoxLayout* line(QWidget* symbolOwner, const std::string& symbol, int size, QWidget* name, QWidget* value) {
    auto* row = new QHBoxLayout;
    row->setSpacing(6);
    if (!symbol.empty()) row->addWidget(new details::SymbolSlot(symbol, size, symbolOwner));
    row->addWidget(name);
    row->addStretch(1);
    row->addWidget(value);
    return row;
}

QLayout* sectionTitle(const std::string& title, const std::string& count, QWidget* parent) {
    auto* row = new QHBoxLayout;
    row->addWidget(label(title, 11, QFont::DemiBold, 1, parent));
    row->addStretch(1);
    row->addWidget(label(count, 10, QFont::Normal, kSecondary, parent));
    return row;
}

// Name and watts sit on one line, with the explanation below in smaller secondary text. The
// accessible name joins name and watts, so both are read as one item.
QWidget* componentRow(const PowerFlowDetailRow& r, QWidget* parent) {
    auto* cell = new QWidget(parent);
    auto* lines = new QVBoxLayout(cell);
    lines->setContentsMargins(0, 0, 0, 0);
    lines->setSpacing(2);
    lines->addLayout(line(cell, r.symbol, 12, label(r.name, 12, QFont::Normal, 1, cell),
                          label(r.watts, 12, QFont::DemiBold, 1, cell)));
    lines->addWidget(label(r.explanation, 10, QFont::Normal, kSecondary, cell, true));
    cell->setAccessibleName(QString::fromStdString(r.name + " " + r.watts));
    return cell;
}

}  // namespace

// The diagnostics view is created once here and lives as long as this widget. Its parent is body_,
// which is initialised first because body_ and column_ are declared before diagnostics_.
PowerFlowDetailsView::PowerFlowDetailsView(Executor& main, QWidget* parent)
    : QScrollArea(parent),
      main_(main),
      body_(new QWidget),
      column_(new QVBoxLayout(body_)),
      diagnostics_(new DisplayPowerDiagnosticsView(main_, {}, nullptr, body_)) {
    setFixedSize(kWidth, kHeight);
    setFrameShape(QFrame::NoFrame);
    setHorizontalScrollBarPolicy(Qt::ScrollBarAlwaysOff);
    setVerticalScrollBarPolicy(Qt::ScrollBarAsNeeded);
    // Lets the body take the viewport's width, so the rows fill the fixed 350 pixels while
    // scrolling runs only vertically.
    setWidgetResizable(true);
    setAccessibleName(QString::fromUtf8(PowerFlowDetailsContent::kTitle));
    // With no fill on the viewport or the body, whatever the parent paints behind the list shows
    // through.
    viewport()->setAutoFillBackground(false);
    column_->setContentsMargins(16, 16, 16, 16);
    column_->setSpacing(12);
    column_->addWidget(diagnostics_);
    body_->setAutoFillBackground(false);
    setWidget(body_);
    body_->setAutoFillBackground(false);
    // Empty ends beside the scroll bar: the bar keeps between them.
    scrollBarTop_ = new QWidget;
    scrollBarBottom_ = new QWidget;
    addScrollBarWidget(scrollBarTop_, Qt::AlignTop);
    addScrollBarWidget(scrollBarBottom_, Qt::AlignBottom);
    // The ends start at zero height; a host raises them later through setScrollBarEndInset.
    setScrollBarEndInset(0);
}

void PowerFlowDetailsView::setScrollBarEndInset(int inset) {
    // A negative inset becomes 0.
    for (QWidget* end : {scrollBarTop_, scrollBarBottom_}) end->setFixedHeight(std::max(inset, 0));
}

void PowerFlowDetailsView::setComponents(const PowerFlowComponents& components) {
    content_ = PowerFlowDetailsContent::of(components);
    // Read before the rebuild replaces the column's contents, then restored at the end so the
    // reader keeps their place.
    const int scrolled = verticalScrollBar()->value();

    // The diagnostics stay in the body, so they are never shown again (showing
    // them reads the displays and the SMC once more).
    ui::clearLayout(column_, diagnostics_);
    column_->addWidget(label(ui::localized(PowerFlowDetailsContent::kTitle), 15, QFont::DemiBold, 1, body_));
    column_->addLayout(sectionTitle(ui::localized("输入"), content_.inputsCount, body_));
    for (const auto& r : content_.inputs) column_->addWidget(componentRow(r, body_));
    column_->addWidget(divider(body_));
    column_->addLayout(line(body_, "laptopcomputer", 12,
                            label(ui::localized("MacBook 总负载"), 12, QFont::Normal, 1, body_),
                            label(content_.loadWatts, 12, QFont::Bold, 1, body_)));
    if (content_.chargingWatts) {
        column_->addLayout(line(body_, "battery.100.bolt", 11,
                                label(ui::localized("流向电池充电"), 11, QFont::Normal, kSecondary, body_),
                                label(*content_.chargingWatts, 11, QFont::Normal, kSecondary, body_)));
    }
    column_->addLayout(sectionTitle(ui::localized("负载去向"), content_.outputsCount, body_));
    for (const auto& r : content_.outputs) column_->addWidget(componentRow(r, body_));

    // The same openGroups_ member is handed to every new breakdown, along with the channels and
    // their sample time.
    breakdown_ = new PowerChannelBreakdownView(main_, content_.channels, content_.channelsSampleAt, openGroups_, body_);
    column_->addWidget(breakdown_);

    // Re-added after the breakdown, so on every rebuild the diagnostics keep their place below it.
    column_->addWidget(diagnostics_);

    if (content_.usbUnavailable) {
        auto* usb = new QWidget(body_);
        auto* lines = new QVBoxLayout(usb);
        lines->setContentsMargins(0, 0, 0, 0);
        lines->setSpacing(2);
        auto* head = new QHBoxLayout;
        head->addWidget(label(ui::localized(PowerFlowDetailsContent::kUSBTitle), 11, QFont::Normal, kSecondary, usb));
        head->addStretch(1);
        head->addWidget(label(ui::localized("未提供"), 11, QFont::Normal, kSecondary, usb));
        lines->addLayout(head);
        lines->addWidget(
            label(ui::localized(PowerFlowDetailsContent::kUSBText), 10, QFont::Normal, kSecondary, usb, true));
        // The object name lets the notice be found with findChild.
        usb->setObjectName("usbUnavailable");
        column_->addWidget(usb);
    }
    column_->addWidget(divider(body_));
    column_->addWidget(label(content_.closingNote, 10, QFont::Normal, kSecondary, body_, true));
    // The trailing stretch keeps the rows at the top when the list is shorter than the view.
    column_->addStretch(1);
    // A widget added to a body on screen would otherwise appear only on the
    // event loop's next turn.
    for (auto* child : body_->findChildren<QWidget*>(Qt::FindDirectChildrenOnly)) child->show();
    // The slider clamps the restored value into its current range.
    verticalScrollBar()->setValue(scrolled);
}

}  // namespace kelvara::app
