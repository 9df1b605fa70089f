#pragma once
// The question before a destructive step: a warning box with the
// destructive button and a cancel button. Cancel is the default and the
// escape button, so Return and Escape never destroy anything; the
// destructive button takes a click (or Space once the user tabbed to it).
// The box takes the window's appearance and is as wide as its message
// needs, up to a readable measure, instead of wrapping it into a column.
#include <QMessageBox>

namespace kelvara::app {

class DestructiveConfirmation final : public QMessageBox {
    Q_OBJECT
public:
    // The widest the message runs before it wraps, in pixels.
    static constexpr int kMaximumTextWidth = 360;

    // text: the question in bold; informative: what the step destroys (may be empty).
    DestructiveConfirmation(const QString& text, const QString& informative, const QString& destructive,
                            const QString& cancel, QWidget* parent);

    // Whether the box was answered with the destructive button.
    bool confirmed() const;
    QPushButton* destructiveButton() const { return destructive_; }
    QPushButton* cancelButton() const { return cancel_; }

    // The width the message is given: its own on one line, up to the measure.
    static int textWidth(int oneLineWidth) { return oneLineWidth < kMaximumTextWidth ? oneLineWidth : kMaximumTextWidth; }

private:
    QPushButton* destructive_;
    QPushButton* cancel_;
};

}  // namespace kelvara::app
