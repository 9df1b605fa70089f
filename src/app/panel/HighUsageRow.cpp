/*
 * Lays out one high-usage row from left to right: an IconSquare, the name label taking the spare
 * width, a fixed gap, then the power label. IconSquare loads the icon image once at construction
 * and paints either that image or the centred fallback symbol.
 */
#include "app/panel/HighUsageRow.h"

#include <QHBoxLayout>
#include <QPainter>
#include <QPixmap>
#include <cmath>

#include "app/ui/ElidedLabel.h"
#include "app/ui/SymbolIcons.h"
#include "app/ui/ToneLabel.h"

namespace kelvara::app {

namespace {


// Rounds the model's size to whole pixels, since pixel sizes are integers.
QFont rowFont(double size, QFont::Weight weight) {
    QFont f;
    f.setPixelSize(int(std::lround(size)));
    f.setWeight(weight);
    return f;
}

// The application's icon, drawn smoothly into the square; without one (or
// when its image cannot be read) the gear symbol in the secondary colour.
class IconSquare final : public QWidget {
public:
    IconSquare(const std::optional<platform::FileIcon>& icon, double side, double symbolSize, QWidget* parent)
        : QWidget(parent), symbolSize_(symbolSize) {
        setFixedSize(int(side), int(side));
        if (icon && !icon->imageFile.empty()) image_.load(QString::fromStdString(icon->imageFile));
        // The object name records which of the two paint paths this square will take.
        setObjectName(image_.isNull() ? "symbol" : "image");
    }

protected:
    void paintEvent(QPaintEvent*) override {
        QPainter p(this);
        p.setRenderHint(QPainter::Antialiasing);
        if (!image_.isNull()) {
            p.setRenderHint(QPainter::SmoothPixmapTransform);
            p.drawPixmap(rect(), image_);
            return;
        }
        QColor c = palette().color(QPalette::WindowText);
        c.setAlphaF(float(ui::kSecondaryOpacity));
        // Centres the symbol in the square. Compact sizes give a 13-pixel square and a 10-pixel
        // symbol, so the symbol starts 1.5 pixels in.
        const QRectF r((width() - symbolSize_) / 2, (height() - symbolSize_) / 2, symbolSize_, symbolSize_);
        ui::SymbolIcons::draw(p, r, HighUsageListModel::kFallbackSymbol, c);
    }

private:
    QPixmap image_;
    double symbolSize_;
};

}  // namespace

HighUsageRow::HighUsageRow(const HighUsageListModel::Row& row, const HighUsageListModel::Sizes& sizes,
                           QWidget* parent)
    : QWidget(parent) {
    setSizePolicy(QSizePolicy::Expanding, QSizePolicy::Fixed);
    auto* l = new QHBoxLayout(this);
    l->setContentsMargins(0, 0, 0, 0);
    l->setSpacing(int(sizes.innerSpacing));
    icon_ = new IconSquare(row.icon, sizes.iconSize, sizes.fontSize, this);
    l->addWidget(icon_, 0, Qt::AlignVCenter);
    name_ = new ui::ElidedLabel(QString::fromStdString(row.name), rowFont(sizes.fontSize, QFont::Normal), 1, this);
    name_->setElideMode(Qt::ElideMiddle);
    // Stretch 1 gives the name all the spare width, so a long name is cut in the middle instead of
    // pushing the power aside.
    l->addWidget(name_, 1);
    l->addSpacing(int(HighUsageListModel::kMinimumGap));
    // Digits are the font's own: Qt here has no tabular-figures feature.
    power_ = new ui::ElidedLabel(QString::fromStdString(row.power), rowFont(sizes.fontSize, QFont::Medium),
                                 ui::kSecondaryOpacity, this);
    // Pinning the minimum to the text's own width keeps the power from being elided; the name
    // shrinks first.
    power_->setMinimumWidth(power_->sizeHint().width());
    l->addWidget(power_, 0);
}

}  // namespace kelvara::app
