// Kelvara, the application: services over the simulated Mac, shown on the
// console until the menu-bar interface takes over.
#include <signal.h>
#include <sys/signalfd.h>
#include <unistd.h>

#include <cstdio>
#include <iostream>
#include <memory>
#include <string>
#include <thread>

#include "app/entry/AppDelegate.h"
#include "app/entry/ConsoleView.h"
#include "base/Log.h"
#include "base/RunLoopExecutor.h"
#include "platform/DarwinNotifications.h"
#include "platform/DistributedNotificationCenter.h"
#include "platform/SimulationRoot.h"
#include "platform/UserDefaults.h"
#include "platform/UserNotifications.h"
#include "platform/sim/InProcessDarwinNotifications.h"
#include "platform/sim/InProcessNotificationCenter.h"
#include "platform/sim/InProcessUserNotifications.h"
#include "platform/sim/PlistUserDefaults.h"
#include "platform/sim/RemotePlatform.h"
#include "platform/sim/SimCodeSigning.h"
#include "shared/HelperIdentity.h"

using namespace kelvara;

int main() {
    // Quit requests arrive as signals; they are read on the main loop.
    sigset_t quitSignals;
    sigemptyset(&quitSignals);
    sigaddset(&quitSignals, SIGINT);
    sigaddset(&quitSignals, SIGTERM);
    pthread_sigmask(SIG_BLOCK, &quitSignals, nullptr);

    auto root = platform::SimulationRoot::current();
    Log::setFile((root / "Library" / "Logs" / "Kelvara.log").string());

    platform::sim::RemotePlatform platform(root);
    platform::Platform::setCurrent(&platform);
    platform::UserDefaults::setProvider(std::make_shared<platform::sim::PlistUserDefaultsProvider>(shared::kAppIdentifier));
    platform::DistributedNotificationCenter::setDefaultCenter(std::make_shared<platform::sim::InProcessNotificationCenter>());
    platform::DarwinNotifications::setDefaultCenter(std::make_shared<platform::sim::InProcessDarwinNotifications>());
    platform::UserNotificationCenter::setCurrent(std::make_shared<platform::sim::InProcessUserNotifications>());
    platform::sim::SimCodeSigning codeSigning(root);

    RunLoopExecutor main;
    app::AppDelegate delegate(main, platform, codeSigning, nullptr);
    main.post([&] { delegate.applicationDidFinishLaunching(); });
    app::ConsoleView console(main, delegate);
    main.post([&] {
        std::printf("%s\n", app::ConsoleView::help());
        console.start();
    });

    bool quitting = false;
    auto quit = [&] {
        if (quitting) return;
        quitting = true;
        delegate.applicationWillTerminate();
        main.stop();
    };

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
                if (!answer.empty()) std::printf("%s\n", answer.c_str());
            });
        }
    });
    input.detach();

    main.run();
    std::fflush(stdout);
    // Detached threads may still block in read(); leave without unwinding them.
    std::_Exit(0);
}
