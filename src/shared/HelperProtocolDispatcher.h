#pragma once
// The helper's side of the wire: decodes a request, calls the exported
// object, and encodes its reply.
#include <functional>
#include <string>

#include <nlohmann/json.hpp>

#include "shared/HelperProtocol.h"

namespace kelvara::shared {

class HelperProtocolDispatcher {
public:
    // The object must outlive the dispatcher.
    explicit HelperProtocolDispatcher(HelperProtocol& object) : object_(object) {}

    // False, with nothing called, for an unknown selector or arguments that
    // do not match its declaration. Otherwise the object's reply reaches
    // `reply` once, encoded; further calls of that reply are ignored.
    bool dispatch(const std::string& selector, const nlohmann::json& args,
                  std::function<void(nlohmann::json replyValues)> reply) const;

private:
    HelperProtocol& object_;
};

}  // namespace kelvara::shared
