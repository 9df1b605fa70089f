// Kelvara, the application: services over the simulated Mac, the status item
// with its panel and the settings window on Qt. Without a display it runs
// offscreen and prints its state once a second; typed commands work either
// way.
#include <signal.h>
#include <spawn.h>
#include <sys/wait.h>
#include <sys/signalfd.h>
#include <unistd.h>

#include <QApplication>
#include <QGuiApplication>
#include <cstdio>
#include <cstdlib>
#include <iostream>
#include <memory>
#include <string>
#include <thread>
#include <vector>

#include "app/automation/SystemTimeZone.h"
#include "app/entry/AppDelegate.h"
#include "app/entry/ConsoleView.h"
#include "app/entry/LaunchHandOff.h"
#include "app/entry/QtAppInterface.h"
#include "app/entry/QtApplicationActivation.h"
#include "app/energy/EnergyBreakdownReader.h"
#include "app/energy/IOReportEnergyReader.h"
#include "app/model/BatteryHistoryFile.h"
#include "app/ui/QtMainExecutor.h"
#include "base/Log.h"
#include "base/OffsetClock.h"
#include "platform/DarwinNotifications.h"
#include "platform/DistributedNotificationCenter.h"
#include "platform/SimulationRoot.h"
#include "platform/Pasteboard.h"
#include "platform/UserDefaults.h"
#include "platform/UserNotifications.h"
#include "platform/Workspace.h"
#include "platform/sim/InProcessApplicationEvents.h"
#include "platform/sim/InProcessDarwinNotifications.h"
#include "platform/sim/InProcessNotificationCenter.h"
#include "platform/sim/PlistUserDefaults.h"
#include "app/charge/HelperInstallation.h"
#include "app/charge/OsascriptRunner.h"
#include "app/charge/ReferenceBehaviorService.h"
#include "platform/sim/RemoteIntents.h"
#include "platform/sim/RemoteIOReport.h"
#include "platform/sim/RemotePlatform.h"
#include "platform/sim/RemotePowerAssertions.h"
#include "platform/sim/RemotePowerUI.h"
#include "platform/sim/RemoteProcessInfo.h"
#include "platform/sim/RemoteMainAppService.h"
#include "platform/sim/RemoteSystemTimeSettings.h"
#include "platform/sim/RemoteUserNotifications.h"
#include "platform/sim/RemotePasteboard.h"
#include "platform/sim/RemoteWorkspace.h"
#include "platform/sim/SimCodeSigning.h"
#include "platform/sim/SimServiceManagement.h"
#include "shared/HelperIdentity.h"
#include "shared/NativeChargeLimitController.h"

using namespace kelvara;

namespace {

bool hasDisplay() {
    auto set = [](const char* name) {
        const char* value = std::getenv(name);
        return value && *value;
    };
    return set("QT_QPA_PLATFORM") || set("DISPLAY") || set("WAYLAND_DISPLAY");
}

// The offscreen platform warns about every raise, mask and fade it cannot
// show; those say nothing about the application.
void quietOffscreenMessages(QtMsgType type, const QMessageLogContext& context, const QString& message) {
    if (type == QtWarningMsg && message.startsWith(QLatin1String("This plugin does not support"))) return;
    std::fprintf(stderr, "%s\n", qFormatLogMessage(type, context, message).toLocal8Bit().constData());
}

// The simulated machine's own `open`, given an argument list (no shell);
// a failure to start it is of no interest. The child is reaped on a thread
// of its own so it leaves no zombie.
void startScreenSaver() {
    const std::string open = platform::SimulationRoot::map("/usr/bin/open").string();
    std::string app = "/System/Library/CoreServices/ScreenSaverEngine.app";
    char* args[] = {const_cast<char*>(open.c_str()), app.data(), nullptr};
    pid_t pid = 0;
    if (posix_spawn(&pid, open.c_str(), nullptr, nullptr, args, environ) != 0) return;
    std::thread([pid] { waitpid(pid, nullptr, 0); }).detach();
}

}  // namespace

int main(int argc, char** argv) {
    // Quit requests arrive as signals; they are read on the main loop.
    sigset_t quitSignals;
    sigemptyset(&quitSignals);
    sigaddset(&quitSignals, SIGINT);
    sigaddset(&quitSignals, SIGTERM);
    pthread_sigmask(SIG_BLOCK, &quitSignals, nullptr);

    if (!hasDisplay()) setenv("QT_QPA_PLATFORM", "offscreen", 1);
    QApplication application(argc, argv);
    QApplication::setQuitOnLastWindowClosed(false);
    const bool offscreen = QGuiApplication::platformName() == QLatin1String("offscreen");
    if (offscreen) qInstallMessageHandler(quietOffscreenMessages);
    std::vector<std::string> arguments(argv, argv + argc);

    auto root = platform::SimulationRoot::current();
    Log::setFile((root / "Library" / "Logs" / "Kelvara.log").string());
    // One application per Mac: a second launch hands a reopen to the running
    // one and ends, as the Mac's launch services do.
    app::LaunchHandOff handOff(root / "run");
    switch (handOff.role()) {
        case app::LaunchHandOff::Role::running:
            if (!handOff.error().empty()) Log::write("Kelvara", "无法接收再次打开的请求：" + handOff.error());
            break;
        case app::LaunchHandOff::Role::handedOver:
            Log::write("Kelvara", "Kelvara 已在运行，已请它再次打开");
            return 0;
        case app::LaunchHandOff::Role::failed:
            Log::write("Kelvara", "Kelvara 已在运行，但未能请它再次打开：" + handOff.error());
            return 1;
    }

    platform::sim::RemotePlatform platform(root);
    platform::Platform::setCurrent(&platform);
    platform::UserDefaults::setProvider(std::make_shared<platform::sim::PlistUserDefaultsProvider>(shared::kAppIdentifier));
    platform::DistributedNotificationCenter::setDefaultCenter(std::make_shared<platform::sim::InProcessNotificationCenter>());
    platform::DarwinNotifications::setDefaultCenter(std::make_shared<platform::sim::InProcessDarwinNotifications>());
    platform::UserNotificationCenter::setCurrent(
        std::make_shared<platform::sim::RemoteUserNotifications>(platform.link().shared_from_this()));
    platform::Workspace::setCurrent(std::make_shared<platform::sim::RemoteWorkspace>(platform.link().shared_from_this()));
    platform::Pasteboard::setGeneral(std::make_shared<platform::sim::RemotePasteboard>(platform.link().shared_from_this()));
    // The system's native charge limit is set in this process, not through the helper.
    platform::sim::RemotePowerUI powerUI(platform.link().shared_from_this());
    platform::PowerUI::setCurrent(&powerUI);
    shared::NativeChargeLimitController::setShared(
        std::make_shared<shared::NativeChargeLimitController>(powerUI, platform.systemInfo()));
    platform::sim::SimCodeSigning codeSigning(root);

    ui::QtMainExecutor main;
    // The simulated Mac's wall clock and time zone, followed as they move.
    OffsetClock macClock;
    platform::sim::RemoteSystemTimeSettings timeSettings(platform.link().shared_from_this());
    auto followMacClock = [&macClock, &timeSettings] {
        if (auto state = timeSettings.read()) {
            macClock.setOffset(state->wallOffset);
            app::setSystemTimeZoneName(state->timeZone);
        }
    };
    followMacClock();
    main.setClock(macClock);
    Subscription clockChanges = platform.systemEvents().observe(main, [followMacClock](platform::SystemEvent event) {
        if (event == platform::SystemEvent::ClockChanged) followMacClock();
    });
    platform::sim::RemotePowerAssertions powerAssertions(platform.link().shared_from_this());
    app::ReferenceBehaviorDependencies behavior;
    behavior.assertions = &powerAssertions;
    behavior.iokit = &platform.iokit();
    behavior.systemEvents = &platform.systemEvents();
    behavior.startScreenSaver = [] { startScreenSaver(); };
    app::ReferenceBehaviorService::setShared(std::make_shared<app::ReferenceBehaviorService>(main, std::move(behavior)));
    platform::sim::InProcessApplicationEvents applicationEvents;
    app::QtApplicationActivation activation(applicationEvents);

    bool quitting = false;
    app::AppDelegate* delegatePtr = nullptr;
    auto quit = [&] {
        if (quitting) return;
        quitting = true;
        if (delegatePtr) delegatePtr->applicationWillTerminate();
        QCoreApplication::quit();
    };

    app::QtAppInterface interface(main, arguments, [&] { main.post(quit); });
    platform::sim::RemoteIntents intents(platform.link().shared_from_this(), main);
    app::AppDelegateOptions options;
    options.intents = &intents;
    options.interface = &interface;
    platform::sim::SimServiceManagement serviceManagement(platform.link().shared_from_this());
    app::HelperInstallationDependencies installation;
    installation.serviceManagement = &serviceManagement;
    installation.systemInfo = &platform.systemInfo();
    installation.codeSigning = &codeSigning;
    installation.runner =
        std::make_shared<app::OsascriptRunner>(platform::SimulationRoot::map("/usr/bin/osascript").string());
    installation.openURL = [](const std::string& url) {
        auto workspace = platform::Workspace::current();
        return workspace && workspace->openURL(url);
    };
    installation.label = shared::kHelperIdentifier;
    installation.teamIdentifier = shared::kTeamIdentifier;
    options.helperInstaller = std::make_shared<app::HelperInstallation>(main, std::move(installation));
    options.historyFile = platform::SimulationRoot::map(app::BatteryHistoryFile::kDefaultPath);
    // The process's low-power state, kept until the machine announces a change.
    platform::sim::RemoteProcessInfo processInfo(platform.link().shared_from_this());
    options.chargeHooks.lowPowerFlag = [&processInfo] { return processInfo.isLowPowerModeEnabled(); };
    // The energy readers: IOReport counters and the process table of the simulated Mac.
    platform::ProcessInfo::setCurrent(&processInfo);
    platform::sim::RemoteIOReport ioreport(platform.link().shared_from_this());
    platform::IOReport::setCurrent(&ioreport);
    auto ioreportReader = std::make_shared<app::IOReportEnergyReader>(main, &ioreport);
    app::IOReportEnergyReader::setShared(ioreportReader);
    app::EnergyBreakdownReader::setShared(std::make_shared<app::EnergyBreakdownReader>(main, ioreportReader, &processInfo));
    options.chargeHooks.observePowerState = [&platform, &main, &processInfo](std::function<void()> changed) {
        return platform.systemEvents().observe(main, [&processInfo, changed](platform::SystemEvent event) {
            if (event != platform::SystemEvent::PowerStateChanged) return;
            processInfo.powerStateChanged();
            changed();
        });
    };
    // Onboarding reads the same low-power state as the engine.
    app::OnboardingHooks onboardingHooks;
    onboardingHooks.lowPowerModeEnabled = [&processInfo] { return processInfo.isLowPowerModeEnabled(); };
    options.onboarding = std::make_shared<app::OnboardingManager>(nullptr, std::move(onboardingHooks));
    app::OnboardingManager::setShared(options.onboarding);
    // The login item: the machine's record from macOS 13 on, a launch agent
    // loaded with the machine's own launchctl before.
    platform::sim::RemoteMainAppService mainApp(platform.link().shared_from_this(), shared::kAppIdentifier);
    app::LaunchAtLoginDependencies login;
    login.osMajorVersion = [&] {
        int major = 0;
        if (auto version = platform.systemInfo().stringValue("kern.osproductversion")) {
            std::sscanf(version->c_str(), "%d", &major);
        }
        return major;
    }();
    login.mainApp = &mainApp;
    login.userLibrary = platform::SimulationRoot::map("~/Library");
    login.launchctl = platform::SimulationRoot::map("/bin/launchctl");
    std::error_code noExecutable;
    login.program = std::filesystem::read_symlink("/proc/self/exe", noExecutable).string();
    options.launchAtLogin = std::move(login);
    app::AppDelegate delegate(main, platform, codeSigning, &applicationEvents, std::move(options));
    delegatePtr = &delegate;
    app::ConsoleView console(main, delegate, [&] { return interface.statusItemText(); });
    handOff.onReopen = [&] {
        const bool visible = interface.hasVisibleWindows();
        Log::write("Kelvara", visible ? "再次打开：已有窗口在前" : "再次打开：打开设置窗口");
        delegate.applicationShouldHandleReopen(visible);
    };

    // The state line is for runs nobody can see, and for whoever reads the
    // output through a pipe or a file.
    const bool printsState = offscreen || !isatty(STDOUT_FILENO);
    main.post([&] {
        delegate.applicationDidFinishLaunching();
        // Offscreen with no window shown, or behind another application:
        // polling slows down until a window of ours comes forward.
        activation.reportStartingState();
        std::printf("%s\n", app::ConsoleView::help());
        std::fflush(stdout);
        if (printsState) console.start();
    });

    std::thread signals([&] {
        int fd = signalfd(-1, &quitSignals, 0);
        signalfd_siginfo info{};
        if (fd >= 0 && read(fd, &info, sizeof info) == static_cast<ssize_t>(sizeof info)) main.post(quit);
        if (fd >= 0) close(fd);
    });
    signals.detach();

    // Typed commands; the end of input is not a quit, so the program also
    // runs with no terminal attached.
    std::thread input([&] {
        std::string line;
        while (std::getline(std::cin, line)) {
            main.post([&console, &quit, line] {
                if (line == "quit") {
                    quit();
                    return;
                }
                auto answer = console.handle(line);
                if (!answer.empty()) {
                    std::printf("%s\n", answer.c_str());
                    std::fflush(stdout);
                }
            });
        }
    });
    input.detach();

    application.exec();
    std::fflush(stdout);
    // Detached threads may still block in read(); leave without unwinding them.
    std::_Exit(0);
}
