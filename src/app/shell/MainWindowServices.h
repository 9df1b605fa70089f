#pragma once
// The services the settings window and its pages are built over, in the
// order the window holds them. The application delegate owns them all for
// the life of the process; a null pointer is a service this build does not
// have yet, and its pages get the null.
namespace kelvara::app {

class BatteryService;
class ChargeService;
class SettingsManager;
class LaunchAtLoginService;
class SleepService;
class TaskScheduler;
class UpdateChecker;
class HighPowerAppService;

struct MainWindowServices {
    BatteryService& batteryService;
    ChargeService& chargeService;
    SettingsManager& settingsManager;
    TaskScheduler& taskScheduler;
    LaunchAtLoginService* launchAtLoginService = nullptr;
    SleepService* sleepService = nullptr;
    UpdateChecker* updateChecker = nullptr;
    HighPowerAppService* highPowerAppService = nullptr;
};

}  // namespace kelvara::app
