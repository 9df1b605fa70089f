#pragma once
// The two orange notices under the panel's widgets: the helper banner with
// its install and retry buttons, and the system-check banner that opens the
// system's battery settings when clicked.
#include <QWidget>
#include <functional>

#include "app/panel/BannerCheckResult.h"
#include "app/panel/HelperBannerModel.h"

class QLabel;
class QHBoxLayout;

namespace kelvara::app {

class HelperBannerView final : public QWidget {
    Q_OBJECT
public:
    HelperBannerView(HelperBannerModel& model, QWidget* parent = nullptr);
    void sync(bool dark);
    // For tests: the button with this title, or null.
    QWidget* button(const std::string& title) const;

protected:
    void paintEvent(QPaintEvent* event) override;

private:
    void rebuildButtons(std::vector<HelperBannerModel::Button> wanted);

    HelperBannerModel& model_;
    std::vector<HelperBannerModel::Button> shownButtons_;
    QLabel* text_;
    QWidget* buttonRow_;
    QHBoxLayout* buttons_;
    QLabel* message_;
    bool dark_ = false;
};

class SystemCheckBannerView final : public QWidget {
    Q_OBJECT
public:
    SystemCheckBannerView(std::function<void()> onClick, QWidget* parent = nullptr);
    void setResult(const BannerCheckResult& result);
    QString text() const;

protected:
    void paintEvent(QPaintEvent* event) override;
    void mouseReleaseEvent(QMouseEvent* event) override;

private:
    std::function<void()> onClick_;
    QLabel* text_;
};

}  // namespace kelvara::app
