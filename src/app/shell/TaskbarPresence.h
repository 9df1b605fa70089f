#pragma once
// The Dock icon on this desktop: the application's entries in the task bar.
// A regular application keeps its ordinary windows (settings, onboarding) in
// the task bar; an accessory keeps every window of the application out of it
// (skip-taskbar). Applied to each window as it is shown, and at once to the
// windows already up when the policy changes.
#include <QObject>
#include <functional>

class QWidget;

namespace kelvara::app {

class TaskbarPresence final : public QObject {
    Q_OBJECT
public:
    // isOrdinary: the windows a regular application lists in the task bar.
    explicit TaskbarPresence(std::function<bool(const QWidget*)> isOrdinary, QObject* parent = nullptr);
    ~TaskbarPresence() override;

    void setRegular(bool regular);
    bool regular() const { return regular_; }
    // Whether the window was last told to stay out of the task bar.
    static bool skipsTaskbar(const QWidget* window);

protected:
    bool eventFilter(QObject* watched, QEvent* event) override;

private:
    void apply(QWidget* window);

    std::function<bool(const QWidget*)> isOrdinary_;
    bool regular_ = false;
};

}  // namespace kelvara::app
