#pragma once
// The settings window's root view: the sidebar beside the chosen page, the
// whole disabled under the settings lock, with the lock banner above it.
#include <QWidget>
#include <memory>

#include "app/shell/MainContentModel.h"
#include "app/shell/MainWindowServices.h"
#include "app/shell/SettingsPageTable.h"
#include "base/Executor.h"

class QGraphicsOpacityEffect;
class QSplitter;
class QParallelAnimationGroup;
class QPropertyAnimation;
class QLabel;
class QPushButton;

namespace kelvara::app {

class SidebarView;

class MainContentView final : public QWidget {
public:
    MainContentView(Executor& main, const MainWindowServices& services, SettingsPageTable pages,
                    SidebarSection startSection, QWidget* parent = nullptr);
    ~MainContentView() override;

    MainContentModel& model() { return model_; }
    QWidget* currentPage() const { return page_; }
    SidebarView* sidebar() const { return sidebar_; }
    QWidget* lockBanner() const { return banner_; }
    QWidget* body() const { return body_; }
    // The sidebar beside the page; the user drags the line between them.
    QSplitter* split() const { return split_; }
    // The banner's entrance or exit; finished when nothing is moving.
    QParallelAnimationGroup* lockAnimation() const { return lockAnimation_; }

protected:
    void resizeEvent(QResizeEvent* event) override;

private:
    void refresh();
    void rebuildPage();
    QWidget* buildPage(const SettingsPageRoute& route);
    QWidget* buildBanner();
    void placeBanner();
    void animateLock(bool locked);
    QPoint bannerShownAt() const;
    QPoint bannerHiddenAt() const;
    void applyColorScheme();

    Executor& main_;
    MainWindowServices services_;
    SettingsPageTable pages_;
    MainContentModel model_;
    SidebarSection shownSection_;
    QWidget* body_ = nullptr;
    QSplitter* split_ = nullptr;
    SidebarView* sidebar_ = nullptr;
    QWidget* page_ = nullptr;
    QWidget* banner_ = nullptr;
    QGraphicsOpacityEffect* bannerOpacity_ = nullptr;
    QParallelAnimationGroup* lockAnimation_ = nullptr;
    QPropertyAnimation* bannerMove_ = nullptr;
    QPropertyAnimation* bannerFade_ = nullptr;
    bool shownLocked_ = false;
    Subscription changed_;
};

}  // namespace kelvara::app
