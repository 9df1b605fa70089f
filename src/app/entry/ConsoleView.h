#pragma once
// Until the menu-bar interface exists, the application shows the engine's
// state as one line a second and takes the few requests a user makes of
// it as typed commands.
#include <string>

#include "app/entry/AppDelegate.h"
#include "base/Timer.h"

namespace kelvara::app {

class ConsoleView {
public:
    ConsoleView(Executor& main, AppDelegate& delegate);

    void start();
    std::string statusLine() const;
    // One typed command; returns the answer to print ("" for none).
    std::string handle(const std::string& line);

    static const char* help();

private:
    AppDelegate& delegate_;
    Timer timer_;
};

}  // namespace kelvara::app
