#pragma once
// The simulated Mac's Shortcuts host: one application's catalogue of actions
// and spoken shortcuts, and runs handed to that application, whose answer is
// awaited for at most 30 s. Present from macOS 13 on. Thread-safe: runs come
// from the tool's connection, answers on the application's.
#include <condition_variable>
#include <cstdint>
#include <functional>
#include <map>
#include <mutex>
#include <optional>
#include <string>

#include <nlohmann/json.hpp>

#include "base/Clock.h"

namespace kelvara::sim {

class IntentsHost {
public:
    static constexpr Duration kAnswerTimeout = std::chrono::seconds(30);

    explicit IntentsHost(bool present) : present_(present) {}

    bool isPresent() const { return present_; }
    // A new registration replaces the one before. 0 with the reason when refused.
    std::uint64_t registerApplication(const nlohmann::json& catalogue, std::function<void(nlohmann::json)> send,
                                      std::string* error);
    // Also ends the registration's runs still waiting.
    void withdraw(std::uint64_t registration);
    std::optional<nlohmann::json> catalogue() const;

    // The application's answer, or nullopt with the reason: no application,
    // a type or parameter the catalogue does not offer, no answer in time.
    std::optional<nlohmann::json> run(const std::string& type, const nlohmann::json& parameters, std::string* error,
                                      Duration timeout = kAnswerTimeout);
    // False for a run that is no longer awaited or not the registration's.
    bool answer(std::uint64_t registration, std::uint64_t runId, nlohmann::json answer);

private:
    struct Pending {
        std::uint64_t registration;
        std::optional<nlohmann::json> answer;
        bool ended = false;
    };

    const bool present_;
    mutable std::mutex mutex_;
    std::condition_variable answered_;
    std::uint64_t registration_ = 0;
    std::uint64_t nextRegistration_ = 1;
    nlohmann::json catalogue_;
    std::function<void(nlohmann::json)> send_;
    std::map<std::uint64_t, Pending> pending_;
    std::uint64_t nextRun_ = 1;
};

}  // namespace kelvara::sim
