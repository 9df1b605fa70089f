// One client of kelvara-simd holding the privileged channel: the message
// reader and the request handler of a session, over a simulated Mac on a
// temporary root. The tools that start programs (sudo, launchd, the
// administrator's shell) have nothing to start here and refuse; so does the
// Shortcuts host, whose runs wait for the application to answer.
#include <sys/socket.h>
#include <unistd.h>

#include <cstddef>
#include <cstdint>
#include <cstdlib>
#include <memory>
#include <string>

#include "FuzzRoot.h"
#include "FuzzSocket.h"
#include "base/ManualExecutor.h"
#include "sim/Machine.h"
#include "sim/MachineDriver.h"
#include "sim/simd/ClientSession.h"
#include "sim/simd/IntentsHost.h"

namespace {

using namespace kelvara;

struct Simd {
    ManualExecutor executor;
    sim::Machine machine;
    sim::MachineDriver driver{machine, executor};
    sim::IntentsHost intents{false};
    sim::RequestHandler::Context context{machine,  driver,  fuzz::fuzzRoot(), [](int fd, int) { ::close(fd); },
                                         nullptr,  nullptr, nullptr,          &intents};
};

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
    static Simd simd;
    int fds[2];
    if (::socketpair(AF_UNIX, SOCK_STREAM | SOCK_CLOEXEC, 0, fds) != 0) std::abort();
    // The input arrives as bytes the session read before it began, then the
    // client has nothing more to say.
    ::shutdown(fds[1], SHUT_WR);
    {
        auto session = std::make_shared<sim::ClientSession>(fds[0], 0, true, "fuzz", simd.context,
                                                            std::string(reinterpret_cast<const char*>(data), size));
        session->start();
        fuzz::drainUntilClosed(fds[1]);
    }
    ::close(fds[1]);
    return 0;
}
