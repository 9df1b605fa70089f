#pragma once
// The battery-care page's model over the real charge engine, sleep service
// and preferences on the simulated Mac, in virtual time, with the helper's
// two lid-closed requests answered by the test.
#include <deque>
#include <functional>
#include <memory>
#include <optional>
#include <string>
#include <vector>

#include "app/charge/ChargeServiceFixture.h"
#include "app/charge/SleepService.h"
#include "app/model/SettingsManager.h"
#include "app/settings/BatteryCareModel.h"
#include "app/shell/SettingsPageRefreshTimer.h"

namespace kelvara::app::testing {

class NoSystemEvents final : public platform::SystemEvents {
public:
    Subscription observe(Executor&, std::function<void(platform::SystemEvent)>) override { return {}; }
};

// The lid-closed requests as the helper link carries them: each waits until
// the test answers it.
struct FakeClamshellLink {
    std::vector<std::string> calls;
    std::deque<std::function<void(std::optional<bool>)>> gets;
    std::deque<std::function<void(bool, std::string)>> sets;

    ClamshellSwitch::Link link() {
        return {[this](std::function<void(std::optional<bool>)> done) {
                    calls.push_back("get");
                    gets.push_back(std::move(done));
                },
                [this](bool disabled, std::function<void(bool, std::string)> done) {
                    calls.push_back(disabled ? "set on" : "set off");
                    sets.push_back(std::move(done));
                }};
    }
    void answerGet(std::optional<bool> value) {
        auto done = std::move(gets.front());
        gets.pop_front();
        done(value);
    }
    void answerSet(bool success, const std::string& message) {
        auto done = std::move(sets.front());
        sets.pop_front();
        done(success, message);
    }
};

struct BatteryCareTest : ChargeEngineTest {
    explicit BatteryCareTest(sim::MachineProfile profile = sim::MachineProfile::appleSiliconSequoia())
        : ChargeEngineTest(std::move(profile)) {}

    NoSystemEvents events;
    std::shared_ptr<SettingsManager> settings = std::make_shared<SettingsManager>(defaults, nullptr, nullptr);
    std::unique_ptr<SleepService> sleep;
    std::unique_ptr<SettingsPageRefreshTimer> timer;
    FakeClamshellLink clamshell;
    int energyRefreshes = 0;
    std::unique_ptr<BatteryCareModel> page;

    // A page over an engine connected to the helper, the battery at level.
    void open(std::optional<BatteryCareFocus> focus, double level = 70, bool plugged = true) {
        if (!engine) start(level, plugged);
        if (!sleep) sleep = std::make_unique<SleepService>(main, *engine, battery, xpc, defaults, events);
        timer = std::make_unique<SettingsPageRefreshTimer>(main, seconds(5.0));
        page = std::make_unique<BatteryCareModel>(
            main, BatteryCareServices{*battery, *engine, *settings, sleep.get(), [this] { ++energyRefreshes; }}, focus,
            clamshell.link(), timer.get());
        main.runUntilIdle();
    }
    void close() {
        page.reset();
        timer.reset();
    }
    BatteryCareState state() const { return page->state(); }

    ~BatteryCareTest() override {
        close();
        sleep.reset();
    }
};

}  // namespace kelvara::app::testing
