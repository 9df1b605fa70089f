/*
 * Builds ToolRequest callables that send each operation over a shared RemoteConnection with a
 * fixed timeout. When no connection was made, every request fails with the stored message.
 */
#include "sim/tool/ToolConnection.h"

#include "platform/SimulationRoot.h"

namespace kelvara::sim {

ToolRequest requestThrough(std::shared_ptr<platform::sim::RemoteConnection> connection, std::string unreachable,
                           double timeoutSeconds) {
    // The lambda holds its own shared reference, so the connection lives as long as any copy of
    // the request does.
    return [connection = std::move(connection), unreachable = std::move(unreachable), timeoutSeconds](
               const std::string& op, nlohmann::json request, std::string* error) -> std::optional<nlohmann::json> {
        if (!connection) {
            *error = unreachable;
            return std::nullopt;
        }
        return connection->request(op, std::move(request), seconds(timeoutSeconds), error);
    };
}

ToolRequest requestAsCaller(const std::string& unreachable) {
    using platform::sim::RemoteConnection;
    std::string why;
    auto connection = RemoteConnection::connectAsCaller(platform::SimulationRoot::defaultRoot(), &why);
    return requestThrough(std::move(connection), unreachable + ": " + why);
}

}  // namespace kelvara::sim
