// The console's typed commands, one a line, against the application
// delegate over an in-process simulated Mac in virtual time (the entry
// tests' rig, which reaches no helper and no network); the files a command
// writes go to a temporary root.
#include <cstddef>
#include <cstdint>
#include <memory>
#include <string>

#include "FuzzRoot.h"
#include "app/entry/ConsoleView.h"
#include "app/entry/EntryFixture.h"
#include "platform/Platform.h"

namespace {

using namespace kelvara;

struct Console : app::testing::EntryTest {
    Console() {
        fuzz::fuzzRoot();
        // As the application's main runs: on Qt, with its platform installed.
        test_support::ensureOffscreenApplication();
        platform::Platform::setCurrent(&simulated);
        delegate = launch();
        view = std::make_unique<app::ConsoleView>(main, *delegate);
    }
    ~Console() override {
        view.reset();
        delegate.reset();
        platform::Platform::setCurrent(nullptr);
    }
    void TestBody() override {}

    void type(const std::string& line) {
        (void)view->handle(line);
        main.runUntilIdle();
    }

private:
    std::unique_ptr<app::AppDelegate> delegate;
    std::unique_ptr<app::ConsoleView> view;
};

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
    static Console console;
    std::string line;
    for (std::size_t i = 0; i <= size; ++i) {
        if (i < size && data[i] != '\n') {
            line.push_back(static_cast<char>(data[i]));
            continue;
        }
        console.type(line);
        line.clear();
    }
    return 0;
}
