// The helper's side of the link as a signed application reaches it: frames
// on the socket, the request check, the dispatcher and the helper service
// over a simulated Mac with the privileged channel.
#include <arpa/inet.h>

#include <cerrno>
#include <chrono>
#include <cstddef>
#include <cstdint>
#include <cstdlib>
#include <memory>
#include <string>
#include <thread>

#include "FuzzRoot.h"
#include "FuzzSocket.h"
#include "base/ManualExecutor.h"
#include "helper/DischargeOwnerWatch.h"
#include "helper/HelperDelegate.h"
#include "helper/HelperServiceFixture.h"
#include "platform/xpc/XPCConnection.h"
#include "platform/xpc/XPCListener.h"
#include "platform/xpc/XPCSocket.h"
#include "shared/HelperIdentity.h"
#include "sim/simd/CodeIdentityStore.h"

namespace {

using namespace kelvara;

// Every process is the application, signed with our team's Developer ID.
class SignedApplication final : public platform::CodeSigning {
public:
    std::optional<platform::CodeIdentity> identityOfProcess(std::int32_t) override {
        return sim::CodeIdentityStore::makeIdentity(shared::kAppIdentifier, shared::kTeamIdentifier, true);
    }
};

struct Helper {
    Helper() {
        fuzz::fuzzRoot();
        listener = platform::XPCListener::forService(shared::kHelperIdentifier, signing, timers);
        if (!listener) std::abort();
        listener->setDelegate(&delegate);
        listener->resume();
    }

    ManualExecutor timers;
    helper::test::HelperServiceRig rig;
    SignedApplication signing;
    helper::DischargeOwnerWatch dischargeWatch{timers, [] {}};
    helper::HelperDelegate delegate{timers, shared::helperClientRequirement(),
                                    [this]() -> shared::HelperProtocol& { return *rig.service; }, &dischargeWatch};
    std::unique_ptr<platform::XPCListener> listener;
};

// The listener's word that the connection was admitted: one frame, read
// before anything is sent. False when the connection was refused.
bool admitted(int fd) {
    std::uint32_t length = 0;
    if (!fuzz::receiveAll(fd, &length, sizeof length)) return false;
    std::string greeting(ntohl(length), '\0');
    return fuzz::receiveAll(fd, greeting.data(), greeting.size());
}

// The helper may still be handling a request of a connection whose peer
// already saw it close, and its threads end after it. An input ends only
// once nothing of the connection is left: no request runs on while the
// program ends, and a leak reported is a leak.
void waitUntilNoConnectionIsLeft() {
    const auto deadline = std::chrono::steady_clock::now() + std::chrono::seconds(30);
    while (platform::XPCConnection::liveCount() > 0) {
        if (std::chrono::steady_clock::now() > deadline) std::abort();
        std::this_thread::sleep_for(std::chrono::milliseconds(1));
    }
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
    static Helper helper;
    const auto socket = platform::XPCListener::socketPath(shared::kHelperIdentifier);
    int fd = platform::xpcsocket::connectTo(socket);
    while (fd < 0 && errno == EINTR) fd = platform::xpcsocket::connectTo(socket);
    if (fd < 0 || !admitted(fd)) std::abort();
    fuzz::sendThenDrain(fd, data, size);
    ::close(fd);
    waitUntilNoConnectionIsLeft();
    return 0;
}
