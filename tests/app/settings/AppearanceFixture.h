/*
 * The fixture makes a fresh, empty home folder named after the process and the test, then sets the
 * manual clock and grants notification permission. Only then does it run the base fixture's
 * build(), create a SettingsManager over the shared defaults, and create the model from
 * services(). services() returns a new bundle on each call, so a test can copy it, swap the update
 * checker or state, and build its own model or view. TearDown destroys the model before deleting
 * the home folder.
 */
#pragma once
// The general page's model over the charge engine on the simulated Mac, in
// virtual time: the preferences and the engine share one defaults domain,
// the home folder is a fresh temporary one with Downloads and Desktop, and
// the workspace, pasteboard and notices are the machine's.
#include <gtest/gtest.h>

#include <filesystem>
#include <memory>

#include "app/charge/ChargeServiceFixture.h"
#include "app/charge/NotificationService.h"
#include "app/model/SettingsManager.h"
#include "app/settings/AppearanceModel.h"
#include "base/Clock.h"
#include "platform/sim/InProcessPasteboard.h"
#include "platform/sim/InProcessWorkspace.h"

namespace kelvara::app::testing {

struct AppearanceTest : ChargeEngineTest {
    std::filesystem::path home;
    ManualClock clock;
    std::shared_ptr<SettingsManager> settings;
    // Both are built in-class from the base fixture's machine, so tests can inspect what they
    // received through machine.workspace() and the like.
    std::shared_ptr<platform::sim::InProcessWorkspace> workspace =
        std::make_shared<platform::sim::InProcessWorkspace>(machine);
    std::shared_ptr<platform::sim::InProcessPasteboard> pasteboard =
        std::make_shared<platform::sim::InProcessPasteboard>(machine);
    std::unique_ptr<NotificationService> noticeService;
    std::unique_ptr<AppearanceModel> model;

    void SetUp() override {
        // The process id and the test name make the path unique, so parallel test processes and
        // different tests never share a home.
        home = std::filesystem::temp_directory_path() /
               ("kelvara-home-" + std::to_string(::getpid()) + "-" +
                ::testing::UnitTest::GetInstance()->current_test_info()->name());
        // This clears anything a crashed earlier run left behind, so filesIn() starts from empty
        // Downloads and Desktop folders.
        std::filesystem::remove_all(home);
        std::filesystem::create_directories(home / "Downloads");
        std::filesystem::create_directories(home / "Desktop");
        // 2026-03-04 05:06:07 UTC.
        clock.setWall(std::chrono::system_clock::from_time_t(1772600767));
        // Authorization is set before the NotificationService is built on the same notification
        // center, so the service starts out authorized.
        notificationCenter->setAuthorizationStatus(platform::NotificationAuthorizationStatus::Authorized);
        noticeService = std::make_unique<NotificationService>(notificationCenter);
        // The model comes last: services() hands it settings and the base fixture's engine, so
        // both must exist first.
        build();
        settings = std::make_shared<SettingsManager>(defaults, nullptr, nullptr);
        model = std::make_unique<AppearanceModel>(services());
    }
    void TearDown() override {
        // The model is dropped first, while the home folder and every fixture member it points
        // into still exist.
        model.reset();
        std::filesystem::remove_all(home);
    }

    // The bundle is assembled fresh on each call; tests that need other update behaviour copy it
    // and override updateState and checkForUpdates.
    AppearanceServices services() {
        AppearanceServices s;
        s.main = &main;
        s.settings = settings.get();
        s.charge = engine.get();
        s.defaults = defaults;
        s.clock = &clock;
        s.home = home;
        // These version strings match the currentVersion "1.4.2" the update tests put in their
        // checker states.
        s.bundleInfo = {{"CFBundleShortVersionString", platform::PropertyValue::string("1.4.2")},
                        {"CFBundleVersion", platform::PropertyValue::string("142")}};
        s.systemInfo = &simulated.systemInfo();
        s.notifications = noticeService.get();
        s.workspace = workspace;
        s.pasteboard = pasteboard;
        s.addresses = {"https://tracker.example/kelvara/issues/new", "https://tracker.example/kelvara/issues",
                       "Example Issues", "https://tracker.example/kelvara/releases"};
        return s;
    }

    // The listing is not recursive and has no fixed order. directory_iterator throws if the folder
    // is missing; SetUp creates only Downloads and Desktop.
    std::vector<std::filesystem::path> filesIn(const char* folder) const {
        std::vector<std::filesystem::path> out;
        for (const auto& e : std::filesystem::directory_iterator(home / folder)) out.push_back(e.path());
        return out;
    }
};

}  // namespace kelvara::app::testing
