/*
 * Each fake implements one of StatusBarModel's view interfaces by storing what it is given and
 * counting calls, with fixed geometry for the anchor and a fixed window level. StatusBarFixture
 * owns the fakes, the published status and mode, the settings and a call log. make builds the
 * model over raw pointers to the fakes, with hooks that append named entries to the log, so tests
 * read the order of side effects from calls. Tests call make, optionally settle, then drive the
 * model and inspect the fakes.
 */
#pragma once
// A status item over fake views and recording hooks, on virtual time.
#include <memory>
#include <optional>
#include <string>
#include <vector>

#include "app/shell/StatusBarModel.h"
#include "base/ManualExecutor.h"

namespace kelvara::app::testing {

// Counts every title and image set, even when the value is unchanged.
class FakeButton : public StatusItemButton {
public:
    std::string title() const override { return title_; }
    void setTitle(const std::string& t) override {
        title_ = t;
        ++titleSets;
    }
    StatusItemImagePtr image() const override { return image_; }
    void setImage(StatusItemImagePtr image) override {
        image_ = std::move(image);
        ++imageSets;
    }
    void setItemVisible(bool v) override { visible = v; }
    // A fixed 24 by 24 item at (700, 876) on a 1440 by 876 screen, identified by the button
    // itself.
    PanelAnchor anchor() const override { return {this, {700, 876, 24, 24}, ui::Rect{0, 0, 1440, 876}}; }

    std::string title_;
    StatusItemImagePtr image_;
    bool visible = false;
    int titleSets = 0;
    int imageSets = 0;
};

class FakePanelWindow : public PanelWindow {
public:
    ui::Rect frame() const override { return frame_; }
    void setFrame(const ui::Rect& f) override { frame_ = f; }
    // Keeps the origin and replaces only the size.
    void setContentSize(ui::Size s) override {
        frame_.width = s.width;
        frame_.height = s.height;
    }
    bool isVisible() const override { return visible; }
    // Alpha changes are ignored, and visibility changes only through makeKeyAndOrderFront and
    // orderOut.
    void setAlpha(double) override {}
    void animateAlpha(double, double) override {}
    void makeKeyAndOrderFront() override { visible = true; }
    void orderOut() override { visible = false; }
    int level() const override { return 101; }
    const void* identity() const override { return this; }

    ui::Rect frame_;
    bool visible = false;
};

class FakePanelMonitors : public PanelMonitors {
public:
    // Stores the handlers so that a test can invoke them as if an event had arrived.
    void install(PanelMonitorHandlers h) override { handlers = std::move(h); }
    void remove() override { handlers = {}; }
    PanelMonitorHandlers handlers;
};

class FakeHost : public StatusBarContentHost {
public:
    // Records the proposal and returns fit. Setting fit to nullopt makes the host report no
    // fitting size.
    std::optional<ui::Size> fittingSize(ui::Size proposal) override {
        lastProposal = proposal;
        return fit;
    }
    void layoutIfNeeded() override {}
    void makeKeyWindow() override { ++keyRequests; }

    std::optional<ui::Size> fit = ui::Size{402, 309};
    ui::Size lastProposal;
    int keyRequests = 0;
};

class TestImage : public StatusItemImage {};

struct StatusBarFixture {
    ManualExecutor main;
    Published<BatteryStatus> status;
    Published<ChargeMode> mode{ChargeMode::normal};
    SettingsManager settings{nullptr, nullptr, nullptr};
    FakeButton button;
    FakePanelWindow window;
    FakePanelMonitors monitors;
    FakeHost host;
    // Shared so that every hook lambda holds the same log by value, wherever the lambda is copied
    // to.
    std::shared_ptr<std::vector<std::string>> calls = std::make_shared<std::vector<std::string>>();
    std::vector<std::string> renderedKeys;
    bool regionHit = false;
    std::unique_ptr<StatusBarModel> model;

    StatusBarHooks recordingHooks() {
        StatusBarHooks h;
        // Builds a hook that appends the given name each time it is called.
        auto rec = [calls = calls](std::string name) { return [calls, name] { calls->push_back(name); }; };
        h.beginPresentationTransition = rec("begin");
        h.endPresentationTransition = rec("end");
        h.setPanelOpen = [calls = calls](bool open) { calls->push_back(open ? "panelOpen" : "panelClosed"); };
        h.enableCharging = rec("enableCharging");
        h.disableCharging = rec("disableCharging");
        h.startEnergyMonitoring = rec("startMonitoring");
        h.stopEnergyMonitoring = rec("stopMonitoring");
        h.performSystemCheck = rec("systemCheck");
        h.openSettings = rec("openSettings");
        h.activateApplication = rec("activate");
        // These two hooks capture this, so the fixture must not be copied or moved after make.
        // This one logs the query and answers with regionHit.
        h.widgetRegionContains = [this](ui::Point) {
            calls->push_back("regionQuery");
            return regionHit;
        };
        // Returns a new image on each render, so successive images are distinct objects.
        h.renderIcon = [this](double, const MenuBarIconFlags&) {
            renderedKeys.push_back("render");
            return std::make_shared<TestImage>();
        };
        return h;
    }

    // model is declared last, so it is destroyed before the fakes it points to.
    void make(StatusBarDebugSwitches debug = {}) {
        model = std::make_unique<StatusBarModel>(main, status, mode, settings,
                                                 StatusBarViews{&button, &window, &monitors, &host}, recordingHooks(),
                                                 std::move(debug));
    }
    // Lets the first deliveries and their deferred redraw run out.
    void settle() { main.advance(seconds(2)); }
};

}  // namespace kelvara::app::testing
