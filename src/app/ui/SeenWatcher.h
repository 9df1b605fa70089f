#pragma once
// Whether a widget can be seen: shown, in a window that is not minimised
// and that the platform still exposes (a window covered up, on another
// desktop or minimised is not). Tells its owner each time that changes,
// so animations and refreshes stop while nobody can see them.
#include <QObject>
#include <QPointer>
#include <QWidget>
#include <QWindow>
#include <functional>

namespace kelvara::ui {

class SeenWatcher final : public QObject {
public:
    SeenWatcher(QWidget* widget, std::function<void(bool seen)> changed);
    ~SeenWatcher() override;

    bool seen() const { return seen_; }
    // From the widget's show event: shown again, exposed until the
    // platform says otherwise.
    void shown();
    // From the widget's hide event, or whenever its window may have changed.
    void check();

protected:
    bool eventFilter(QObject* watched, QEvent* event) override;

private:
    void watch();

    QWidget* widget_;
    std::function<void(bool)> changed_;
    QPointer<QWidget> window_;
    QPointer<QWindow> handle_;
    bool exposed_ = true;
    bool seen_ = false;
};

}  // namespace kelvara::ui
