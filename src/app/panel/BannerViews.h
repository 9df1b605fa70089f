#pragma once
// The two orange notices under the panel's widgets: the helper banner with
// its install and retry buttons, and the system-check banner that opens the
// system's battery settings when clicked.
#include <QWidget>
#include <functional>
#include <optional>

#include "app/panel/BannerCheckResult.h"
#include "app/panel/HelperBannerModel.h"
#include "app/shell/GlassPalette.h"

class QLabel;
class QHBoxLayout;

namespace kelvara::app {

// What the notices draw their texts and symbols in: orange, or on the
// panel's glass the orange deepened until it reads on the strongest of
// their fills whatever shows through the glass.
QColor bannerInk(const std::optional<GlassPalette>& glass);

class HelperBannerView final : public QWidget {
    Q_OBJECT
public:
    HelperBannerView(HelperBannerModel& model, QColor ink, QWidget* parent = nullptr);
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
    QColor ink_;
    bool dark_ = false;
};

class SystemCheckBannerView final : public QWidget {
    Q_OBJECT
public:
    static constexpr double kFillOpacity = 0.12;

    SystemCheckBannerView(std::function<void()> onClick, QColor ink, QWidget* parent = nullptr);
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
