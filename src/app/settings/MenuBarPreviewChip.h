#pragma once
// One chip of the menu-bar page's preview: it starts a drag carrying its
// item's id as plain text, and is a drop target whose handler reorders the
// items while a chip of the same page is dragged over it.
#include <QWidget>
#include <string>

#include "app/model/MenubarSegment.h"
#include "app/settings/MenubarItemDropDelegate.h"

class QDropEvent;

namespace kelvara::app {

class MenuBarSettingsView;

class MenuBarPreviewChip final : public QWidget {
public:
    MenuBarPreviewChip(MenuBarSettingsView& page, QWidget* parent);

    // The preview's strip, a chip on it and the chip's text, for a palette:
    // the text keeps 4.5:1 against the chip in light and dark.
    struct Colors {
        QColor strip;
        QColor chip;
        QColor text;
    };
    static Colors colors(const QPalette& palette);

    void showItem(const MenubarSegment& item, double opacity);
    const std::string& itemID() const { return item_.id; }
    const std::string& text() const { return item_.text; }
    double opacity() const { return opacity_; }
    QSize sizeHint() const override;

protected:
    void paintEvent(QPaintEvent* event) override;
    void mousePressEvent(QMouseEvent* event) override;
    void mouseMoveEvent(QMouseEvent* event) override;
    void dragEnterEvent(QDragEnterEvent* event) override;
    void dragMoveEvent(QDragMoveEvent* event) override;
    void dropEvent(QDropEvent* event) override;

private:
    MenubarDropInfo dropInfo(const QDropEvent* event) const;

    MenuBarSettingsView& page_;
    MenubarSegment item_;
    double opacity_ = 1.0;
    QPoint pressedAt_;
    bool pressed_ = false;
};

}  // namespace kelvara::app
