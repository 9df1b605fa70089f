#pragma once
// The system's switch at the small control size. It draws the value it was
// last given and reports a click as the value the user asked for; it never
// flips itself, so a setter that refuses or corrects the change shows at
// once when the owner hands the published value back. Around the track it
// keeps the room of the keyboard's focus ring.
#include <QWidget>
#include <functional>

namespace kelvara::app {

class SwitchControl final : public QWidget {
public:
    // The track's size.
    static constexpr int kWidth = 32;
    static constexpr int kHeight = 18;

    explicit SwitchControl(std::function<void(bool)> onUserToggle, QWidget* parent = nullptr);

    // Draws on; reports nothing.
    void setOn(bool on);
    bool isOn() const { return on_; }

    // What a click does: asks for the opposite of what is shown.
    void click();

protected:
    void paintEvent(QPaintEvent* event) override;
    void mousePressEvent(QMouseEvent* event) override;
    void mouseReleaseEvent(QMouseEvent* event) override;
    void keyPressEvent(QKeyEvent* event) override;

private:
    std::function<void(bool)> onUserToggle_;
    bool on_ = false;
    bool pressed_ = false;
};

}  // namespace kelvara::app
