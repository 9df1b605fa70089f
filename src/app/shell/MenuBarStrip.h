#pragma once
// The simulated menu bar: a thin frameless strip across the top of the
// primary screen, holding the status item (battery picture, then title)
// at its right end. A system tray icon could not show the title.
#include <QWidget>
#include <functional>
#include <string>

#include "app/shell/StatusBarModel.h"
#include "app/shell/StatusItemButton.h"
#include "app/ui/UsableScreenArea.h"

namespace kelvara::app {

class MenuBarStrip final : public QWidget, public StatusItemButton {
    Q_OBJECT
public:
    static constexpr int kHeight = ui::kMenuBarHeight;
    static constexpr int kItemMargin = 12;
    static constexpr int kItemPadding = 6;
    static constexpr int kImageTitleGap = 4;
    static constexpr double kTitleFontSize = 13;

    explicit MenuBarStrip(QWidget* parent = nullptr);

    // Spans the top of the primary screen.
    void placeOnPrimaryScreen();

    std::string title() const override { return title_; }
    void setTitle(const std::string& title) override;
    StatusItemImagePtr image() const override { return image_; }
    void setImage(StatusItemImagePtr image) override;
    void setItemVisible(bool visible) override;
    bool isItemVisible() const { return itemVisible_; }
    PanelAnchor anchor() const override;

    // The item's rectangle in the strip (Qt coordinates); empty when hidden.
    QRect itemRect() const;

    std::function<void(StatusItemClick)> onClick;

protected:
    void paintEvent(QPaintEvent* event) override;
    void mouseReleaseEvent(QMouseEvent* event) override;

private:
    QFont titleFont() const;
    QSize imageSize() const;

    std::string title_;
    StatusItemImagePtr image_;
    bool itemVisible_ = true;
};

}  // namespace kelvara::app
