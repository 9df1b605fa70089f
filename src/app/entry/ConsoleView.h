#pragma once
// The application's state as one line a second, for runs without a display
// and for whoever reads its output, and the few requests a user makes of it
// as typed commands.
#include <functional>
#include <string>

#include "app/entry/AppDelegate.h"
#include "app/entry/ConsoleCareCommands.h"
#include "base/Timer.h"

namespace kelvara::app {

class ConsoleView {
public:
    // itemText: the status item's title, shown first when not empty.
    ConsoleView(Executor& main, AppDelegate& delegate, std::function<std::string()> itemText = {});

    void start();
    std::string statusLine() const;
    // What start() prints each second.
    std::string outputLine() const;
    // One typed command; returns the answer to print ("" for none).
    std::string handle(const std::string& line);

    static const char* help();

private:
    std::string handlePowerMode(const std::string& argument, bool highPower);
    // One line per USB-C or MagSafe port.
    std::string portsText() const;

    AppDelegate& delegate_;
    std::function<std::string()> itemText_;
    Timer timer_;
    ConsoleCareCommands care_;
    // Prints the result of a typed check.
    Subscription checkPrint_;
};

}  // namespace kelvara::app
