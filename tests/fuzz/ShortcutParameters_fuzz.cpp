// A Shortcuts run as the system hands it over: the first line names the
// action, each further line is NAME=VALUE. Checked as the application's
// intent service checks a run; a request that passes goes to a performer
// with no engine behind it, which answers that the service is not ready.
#include <cstddef>
#include <cstdint>
#include <string>
#include <string_view>

#include "app/automation/AppIntentPerformer.h"
#include "app/automation/AppIntentService.h"
#include "base/ManualExecutor.h"

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
    using namespace kelvara;
    static ManualExecutor main;
    static app::AppIntentPerformer performer(main);
    platform::IntentRun run;
    std::string_view rest(reinterpret_cast<const char*>(data), size);
    bool first = true;
    while (!rest.empty() || first) {
        auto end = rest.find('\n');
        std::string_view line = rest.substr(0, end);
        rest = end == std::string_view::npos ? std::string_view() : rest.substr(end + 1);
        if (first) {
            run.type = std::string(line);
            first = false;
            continue;
        }
        auto equals = line.find('=');
        run.parameters.emplace_back(std::string(line.substr(0, equals)),
                                    equals == std::string_view::npos ? std::string() : std::string(line.substr(equals + 1)));
    }
    app::AppIntentService::handle(performer, run, [](platform::IntentRunAnswer) {});
    main.runUntilIdle();
    return 0;
}
