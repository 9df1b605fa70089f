/*
 * Builds the sidebar as a list whose items are either headers or rows. Headers carry no flags and
 * no section data. Rows carry their section's integer under kSectionRole. The delegate paints both
 * kinds from the palette each time it paints. selectionCommand stops clicks on headers or blank
 * space, and any deselect, from clearing the selection. currentItemChanged forwards the user's
 * choice to onSelect_, except while setSelectedSection moves the row, which updating_ marks.
 */
#include "app/shell/SidebarView.h"

#include <QPainter>
#include <QPainterPath>
#include <QStyledItemDelegate>

#include "app/ui/FocusRing.h"
#include "app/ui/SymbolIcons.h"

namespace kelvara::app {

namespace {

// The delegate, sizeHint and sectionAt all tell a row from a header by whether this role holds a
// value.
constexpr int kSectionRole = Qt::UserRole + 1;
constexpr int kRowHeight = 28;
constexpr int kSidebarHeaderHeight = 28;
constexpr double kSelectionRadius = 6;

QFont pixelFont(const QFont& base, int size, QFont::Weight weight) {
    QFont font = base;
    font.setPixelSize(size);
    font.setWeight(weight);
    return font;
}

// Scales the colour's existing alpha rather than replacing it. An alpha of 0.8 dimmed by 0.5 ends
// at 0.4.
QColor withAlpha(QColor color, double alpha) {
    color.setAlphaF(float(color.alphaF() * alpha));
    return color;
}

// The symbol starts 10 + 8 = 18 px from the row's left and is centred vertically, nudged down 1.
// For a row at top 0 and height 28, center().y() is 13, so the 16 px square spans y 6 to 21.
QRect symbolRectIn(const QRect& row) {
    const int x = row.left() + SidebarView::kSideInset + SidebarView::kContentInset;
    return QRect(x, row.center().y() - SidebarView::kSymbolSize / 2 + 1, SidebarView::kSymbolSize,
                 SidebarView::kSymbolSize);
}

// Draws headers as small secondary text and rows as symbol and label on an
// inset, rounded selection.
class SidebarDelegate final : public QStyledItemDelegate {
public:
    using QStyledItemDelegate::QStyledItemDelegate;

    void paint(QPainter* p, const QStyleOptionViewItem& option, const QModelIndex& index) const override {
        const QPalette& palette = option.palette;
        // Headers are never selectable; only the sidebar's own state dims them.
        const bool enabled = !option.widget || option.widget->isEnabled();
        // A disabled sidebar draws its text and selection at 0.45 of their alpha.
        const double dim = enabled ? 1.0 : 0.45;
        const QColor text = withAlpha(palette.color(QPalette::Active, QPalette::Text), dim);
        const QRect r = option.rect;
        p->save();
        p->setRenderHint(QPainter::Antialiasing);
        p->setRenderHint(QPainter::TextAntialiasing);
        const QString label = index.data(Qt::DisplayRole).toString();
        // Header branch: the text is bottom-aligned 4 px above the row's bottom, so it sits close
        // to the rows it titles.
        if (!index.data(kSectionRole).isValid()) {
            p->setFont(pixelFont(option.font, 11, QFont::DemiBold));
            p->setPen(withAlpha(text, 0.5));
            const QRect textRect = r.adjusted(SidebarView::kSideInset + SidebarView::kContentInset, 0,
                                              -SidebarView::kSideInset, -4);
            p->drawText(textRect, Qt::AlignLeft | Qt::AlignBottom, label);
            p->restore();
            return;
        }
        const bool selected = option.state & QStyle::State_Selected;
        QColor foreground = text;
        if (selected) {
            const QColor accent = palette.color(QPalette::Active, QPalette::Highlight);
            p->setPen(Qt::NoPen);
            p->setBrush(withAlpha(accent, dim));
            // The selection is inset 10 px from each side and 1 px top and bottom.
            const QRectF selection = QRectF(r).adjusted(SidebarView::kSideInset, 1, -SidebarView::kSideInset, -1);
            p->drawRoundedRect(selection, kSelectionRadius, kSelectionRadius);
            // Rows abut, so the keyboard's ring runs just inside the selection.
            if ((option.state & QStyle::State_HasFocus) && option.widget && ui::showsFocusRing(option.widget)) {
                // The ring's path shrinks by room on every side, and its radius by the same room,
                // so it stays concentric with the selection.
                const double room = ui::kFocusRingRoom;
                QPainterPath inner;
                inner.addRoundedRect(selection.adjusted(room, room, -room, -room), kSelectionRadius - room,
                                     kSelectionRadius - room);
                ui::drawFocusRing(*p, inner, palette, accent);
            }
            foreground = withAlpha(palette.color(QPalette::Active, QPalette::HighlightedText), dim);
        }
        const QRect symbol = symbolRectIn(r);
        const auto section = static_cast<SidebarSection>(index.data(kSectionRole).toInt());
        ui::SymbolIcons::draw(*p, QRectF(symbol), symbolName(section), foreground);
        p->setFont(pixelFont(option.font, 13, QFont::Normal));
        p->setPen(foreground);
        // right() is inclusive, hence the +1. With the symbol spanning x 18 to 33, the text starts
        // at 42 and runs to kSideInset short of the row's right edge.
        const QRect textRect(symbol.right() + 1 + SidebarView::kSymbolGap, r.top(),
                             r.right() - SidebarView::kSideInset - symbol.right() - SidebarView::kSymbolGap, r.height());
        // The label is cut with a trailing ellipsis when it is wider than the space left.
        p->drawText(textRect, Qt::AlignLeft | Qt::AlignVCenter,
                    QFontMetrics(p->font()).elidedText(label, Qt::ElideRight, textRect.width()));
        p->restore();
    }

    QSize sizeHint(const QStyleOptionViewItem&, const QModelIndex& index) const override {
        // Width 0 leaves the width to the view. Rows and headers have separate height constants,
        // though both are 28 now.
        return QSize(0, index.data(kSectionRole).isValid() ? kRowHeight : kSidebarHeaderHeight);
    }
};

}  // namespace

SidebarView::SidebarView(std::function<void(SidebarSection)> onSelect, QWidget* parent)
    : QListWidget(parent), onSelect_(std::move(onSelect)) {
    setObjectName("SidebarView");
    setFrameShape(QFrame::NoFrame);
    setSelectionMode(QAbstractItemView::SingleSelection);
    setHorizontalScrollBarPolicy(Qt::ScrollBarAlwaysOff);
    // The delegate is parented to the view, so the view deletes it.
    setItemDelegate(new SidebarDelegate(this));
    // The margins above and below the rows share the rows' background.
    setBackgroundRole(QPalette::Base);
    setAutoFillBackground(true);
    setViewportMargins(0, 6, 0, 6);
    // Headers are list items too, so a row index is not a section's enum value. sectionAt maps
    // between the two.
    for (const auto& group : SidebarGroup::all()) {
        if (group.title) addHeader(*group.title);
        for (auto section : group.sections) addRow(section);
    }
    connect(this, &QListWidget::currentItemChanged, this, [this](QListWidgetItem* item, QListWidgetItem*) {
        // updating_ drops the change that setSelectedSection makes itself, so it is not reported
        // back. A null item or an unset callback is ignored.
        if (updating_ || !item || !onSelect_) return;
        if (auto section = sectionAt(row(item))) onSelect_(*section);
    });
}

void SidebarView::addHeader(const std::string& title) {
    auto* item = new QListWidgetItem(QString::fromStdString(title), this);
    // With no flags the header cannot be selected or enabled, which selectionCommand tests.
    item->setFlags(Qt::NoItemFlags);
}

void SidebarView::addRow(SidebarSection section) {
    auto* item = new QListWidgetItem(QString::fromUtf8(rawValue(section)), this);
    item->setData(kSectionRole, static_cast<int>(section));
}

// Returns none for an out-of-range row and for a header.
std::optional<SidebarSection> SidebarView::sectionAt(int index) const {
    auto* entry = item(index);
    if (!entry) return std::nullopt;
    auto value = entry->data(kSectionRole);
    if (!value.isValid()) return std::nullopt;
    return static_cast<SidebarSection>(value.toInt());
}

QItemSelectionModel::SelectionFlags SidebarView::selectionCommand(const QModelIndex& index, const QEvent* event) const {
    // Clicks on blank space or on a header change nothing.
    if (!index.isValid() || !(index.flags() & Qt::ItemIsSelectable)) return QItemSelectionModel::NoUpdate;
    const auto command = QListWidget::selectionCommand(index, event);
    // Nothing deselects the page on show (a control-click would).
    if (command & (QItemSelectionModel::Deselect | QItemSelectionModel::Toggle)) return QItemSelectionModel::NoUpdate;
    return command;
}

QRect SidebarView::symbolRect(int row) const { return symbolRectIn(visualItemRect(item(row))); }

// Selects the first row whose section matches. If none matches, the current row stays.
void SidebarView::setSelectedSection(SidebarSection section) {
    updating_ = true;
    for (int i = 0; i < count(); ++i) {
        if (sectionAt(i) == section) {
            setCurrentRow(i);
            break;
        }
    }
    // Cleared only after setCurrentRow, whose signal fires synchronously inside the loop.
    updating_ = false;
}

}  // namespace kelvara::app
