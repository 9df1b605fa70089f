#include "app/shell/SidebarView.h"

#include <QEvent>
#include <QPainter>
#include <QPixmap>

#include "app/ui/SymbolIcons.h"

namespace kelvara::app {

namespace {

constexpr int kSectionRole = Qt::UserRole + 1;

QIcon symbolIcon(const char* name, const QColor& color) {
    QPixmap pixmap(32, 32);
    pixmap.setDevicePixelRatio(2.0);
    pixmap.fill(Qt::transparent);
    QPainter painter(&pixmap);
    painter.setRenderHint(QPainter::Antialiasing);
    ui::SymbolIcons::draw(painter, QRectF(1, 1, 14, 14), name, color);
    return QIcon(pixmap);
}

}  // namespace

SidebarView::SidebarView(std::function<void(SidebarSection)> onSelect, QWidget* parent)
    : QListWidget(parent), onSelect_(std::move(onSelect)) {
    setObjectName("SidebarView");
    setFrameShape(QFrame::NoFrame);
    setIconSize(QSize(16, 16));
    setSelectionMode(QAbstractItemView::SingleSelection);
    setHorizontalScrollBarPolicy(Qt::ScrollBarAlwaysOff);
    for (const auto& group : SidebarGroup::all()) {
        if (group.title) addHeader(*group.title);
        for (auto section : group.sections) addRow(section);
    }
    applyColors();
    connect(this, &QListWidget::currentItemChanged, this, [this](QListWidgetItem* item, QListWidgetItem*) {
        if (updating_ || !item || !onSelect_) return;
        if (auto section = sectionAt(row(item))) onSelect_(*section);
    });
}

void SidebarView::addHeader(const std::string& title) {
    auto* item = new QListWidgetItem(QString::fromStdString(title), this);
    item->setFlags(Qt::NoItemFlags);
    QFont font = item->font();
    font.setPointSizeF(10);
    font.setWeight(QFont::DemiBold);
    item->setFont(font);
    item->setSizeHint(QSize(0, 26));
}

void SidebarView::addRow(SidebarSection section) {
    auto* item = new QListWidgetItem(QString::fromUtf8(rawValue(section)), this);
    item->setData(kSectionRole, static_cast<int>(section));
    item->setSizeHint(QSize(0, 28));
}

void SidebarView::changeEvent(QEvent* event) {
    QListWidget::changeEvent(event);
    if (event->type() == QEvent::PaletteChange) applyColors();
}

// Headers and symbols are drawn in the palette's colours, so they follow
// the window's light or dark look.
void SidebarView::applyColors() {
    const QColor secondary = palette().color(QPalette::PlaceholderText);
    const QColor primary = palette().color(QPalette::Text);
    for (int i = 0; i < count(); ++i) {
        auto* entry = item(i);
        if (auto section = sectionAt(i)) {
            entry->setIcon(symbolIcon(symbolName(*section), primary));
        } else {
            entry->setForeground(secondary);
        }
    }
}

std::optional<SidebarSection> SidebarView::sectionAt(int index) const {
    auto* entry = item(index);
    if (!entry) return std::nullopt;
    auto value = entry->data(kSectionRole);
    if (!value.isValid()) return std::nullopt;
    return static_cast<SidebarSection>(value.toInt());
}

void SidebarView::setSelectedSection(SidebarSection section) {
    updating_ = true;
    for (int i = 0; i < count(); ++i) {
        if (sectionAt(i) == section) {
            setCurrentRow(i);
            break;
        }
    }
    updating_ = false;
}

}  // namespace kelvara::app
