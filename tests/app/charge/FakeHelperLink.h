#pragma once
// A helper link in memory: every connection the client opens is kept, and
// every call sent on it waits until the test answers or fails it, or until
// the service the connection reaches answers it. Calls are encoded as on
// the real wire, so answers are the reply values as JSON. As the transport
// does, a call completes once: an interruption or invalidation fails every
// unanswered call, and a reply after that is dropped.
#include <functional>
#include <memory>
#include <optional>
#include <string>
#include <utility>
#include <vector>

#include <nlohmann/json.hpp>

#include "app/charge/HelperConnection.h"
#include "shared/HelperProtocolDispatcher.h"
#include "shared/HelperProtocolProxy.h"

namespace kelvara::app::testing {

struct FakeCall {
    std::string selector;
    nlohmann::json args;
    std::function<void(std::optional<nlohmann::json>)> done;
    std::function<void(const std::string&)> errorHandler;
    bool finished = false;

    // A finished call lets its completion go, as the transport does, so
    // what the completion holds (often the client) is not kept alive.
    void answer(nlohmann::json values) {
        if (finished) return;
        finished = true;
        errorHandler = nullptr;
        std::exchange(done, nullptr)(std::move(values));
    }
    // As the link reports a failed call: the error first, then the call's
    // failure completion.
    void fail(const std::string& description) {
        if (finished) return;
        finished = true;
        if (auto report = std::exchange(errorHandler, nullptr)) report(description);
        std::exchange(done, nullptr)(std::nullopt);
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
    // When set, every call reaches this object and its reply answers it.
    std::shared_ptr<shared::HelperProtocol> service;

    void setInvalidationHandler(std::function<void()> handler) override { onInvalidated = std::move(handler); }
    void setInterruptionHandler(std::function<void()> handler) override { onInterrupted = std::move(handler); }
    void resume() override { resumed = true; }
    void invalidate() override {
        ++invalidations;
        if (invalidations > 1) return;
        failUnanswered("与帮助程序的连接已失效");
        if (onInvalidated) onInvalidated();
    }
    // The service's process went away: the next call reaches it anew.
    void interrupt() {
        failUnanswered("与帮助程序的连接已中断");
        if (onInterrupted) onInterrupted();
    }

    std::shared_ptr<shared::HelperProtocol> remoteObjectProxy(
        std::function<void(const std::string&)> errorHandler) override {
        if (!givesProxy) return nullptr;
        return std::make_shared<shared::HelperProtocolProxy>(
            [this, errorHandler](const std::string& selector, nlohmann::json args,
                                 std::function<void(std::optional<nlohmann::json>)> done) {
                auto call = std::make_shared<FakeCall>(FakeCall{selector, std::move(args), std::move(done),
                                                                errorHandler});
                calls.push_back(call);
                if (service) {
                    shared::HelperProtocolDispatcher(*service).dispatch(
                        selector, call->args, [call](nlohmann::json values) { call->answer(std::move(values)); });
                }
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

private:
    void failUnanswered(const std::string& description) {
        // Copied: a failure handler may send the next call.
        auto open = calls;
        for (auto& call : open) call->fail(description);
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
