#pragma once
// The panel's glass host: the content sits on a tinted glass layer (as
// opaque as GlassPalette says) clipped to 28 pt corners, or directly on an opaque light background when
// transparency is reduced. Built in code only.
#include <QWidget>

#include "app/shell/GlassPalette.h"
#include "app/shell/NativeMenuGlassModel.h"

namespace kelvara::app {

class NativeMenuGlassView final : public QWidget {
    Q_OBJECT
public:
    explicit NativeMenuGlassView(QWidget* content, QWidget* parent = nullptr);

    void configure(bool reduced, bool dark);
    const NativeMenuGlassModel& model() const { return model_; }
    QWidget* glass() const { return glass_; }
    QWidget* content() const { return content_; }
    // The colours of the glass its content is drawn on.
    const GlassPalette& look() const { return look_; }
    // What the panel is seen on: the glass, or the opaque background while
    // transparency is reduced.
    QColor surfaceColor() const;

protected:
    void resizeEvent(QResizeEvent* event) override;
    void paintEvent(QPaintEvent* event) override;
    void changeEvent(QEvent* event) override;

private:
    void applyBrightPanel();
    void applyPalette();
    void layoutChildren();

    QWidget* glass_;
    QWidget* content_;
    NativeMenuGlassModel model_;
    GlassPalette look_;
};

// Wraps the panel's content in the glass host; the panel installs it as its
// content and turns the window shadow off.
class NativeMenuGlassController {
public:
    explicit NativeMenuGlassController(QWidget* content) : contentController(content) {}
    // A new host around the content.
    NativeMenuGlassView* loadView(QWidget* parent = nullptr) const {
        return new NativeMenuGlassView(contentController, parent);
    }
    QWidget* contentController;
};

// Placed behind the panel content: tells the enclosing glass host whether
// transparency is reduced. Never takes mouse events.
class MenuGlassAppearanceBridge final : public QWidget {
    Q_OBJECT
public:
    // glassAvailable false: the bridge is inert, as on systems without glass.
    MenuGlassAppearanceBridge(bool glassAvailable, QWidget* parent = nullptr);

    void update(bool reduced, bool dark);
    NativeMenuGlassView* findHost() const;

protected:
    bool event(QEvent* event) override;

private:
    void tellHost();

    bool glassAvailable_;
    bool reduced_ = false;
    bool dark_ = false;
};

}  // namespace kelvara::app
