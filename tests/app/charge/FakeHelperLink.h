#pragma once
// A helper link in memory: every connection the client opens is kept, and
// every call sent on it waits until the test answers or fails it. Calls are
// encoded as on the real wire, so answers are the reply values as JSON.
#include <functional>
#include <memory>
#include <optional>
#include <string>
#include <vector>

#include <nlohmann/json.hpp>

#include "app/charge/HelperConnection.h"
#include "shared/HelperProtocolProxy.h"

namespace kelvara::app::testing {

struct FakeCall {
    std::string selector;
    nlohmann::json args;
    std::function<void(std::optional<nlohmann::json>)> done;
    std::function<void(const std::string&)> errorHandler;
    bool finished = false;

    void answer(nlohmann::json values) {
        finished = true;
        done(std::move(values));
    }
    // As the link reports a failed call: the error first, then the call's
    // failure completion.
    void fail(const std::string& description) {
        finished = true;
        if (errorHandler) errorHandler(description);
        done(std::nullopt);
    }
};

class FakeConnection final : public HelperConnection {
public:
    std::function<void()> onInvalidated;
    std::function<void()> onInterrupted;
    bool resumed = false;
    int invalidations = 0;
    bool givesProxy = true;
    std::vector<std::shared_ptr<FakeCall>> calls;

    void setInvalidationHandler(std::function<void()> handler) override { onInvalidated = std::move(handler); }
    void setInterruptionHandler(std::function<void()> handler) override { onInterrupted = std::move(handler); }
    void resume() override { resumed = true; }
    void invalidate() override { ++invalidations; }

    std::shared_ptr<shared::HelperProtocol> remoteObjectProxy(
        std::function<void(const std::string&)> errorHandler) override {
        if (!givesProxy) return nullptr;
        return std::make_shared<shared::HelperProtocolProxy>(
            [this, errorHandler](const std::string& selector, nlohmann::json args,
                                 std::function<void(std::optional<nlohmann::json>)> done) {
                calls.push_back(std::make_shared<FakeCall>(FakeCall{selector, std::move(args), std::move(done),
                                                                    errorHandler}));
            });
    }

    // The latest unfinished call of a selector, or null.
    std::shared_ptr<FakeCall> pending(const std::string& selector) const {
        for (auto it = calls.rbegin(); it != calls.rend(); ++it) {
            if ((*it)->selector == selector && !(*it)->finished) return *it;
        }
        return nullptr;
    }
    int count(const std::string& selector) const {
        int n = 0;
        for (auto& c : calls) n += c->selector == selector;
        return n;
    }
};

class FakeConnector final : public HelperConnector {
public:
    std::vector<std::shared_ptr<FakeConnection>> connections;
    std::vector<std::string> serviceNames;

    std::shared_ptr<HelperConnection> connect(const std::string& serviceName) override {
        serviceNames.push_back(serviceName);
        connections.push_back(std::make_shared<FakeConnection>());
        return connections.back();
    }
    FakeConnection& last() { return *connections.back(); }
};

}  // namespace kelvara::app::testing
