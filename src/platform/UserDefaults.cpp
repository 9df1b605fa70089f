/*
 * Holds the installed Provider in a static shared_ptr guarded by a mutex. standard() and suite()
 * copy it under the lock and ask it outside the lock, so they give null when no provider is
 * installed.
 */
#include "platform/UserDefaults.h"

#include <mutex>

namespace kelvara::platform {

namespace {

std::mutex& providerMutex() {
    static std::mutex m;
    return m;
}

std::shared_ptr<UserDefaults::Provider>& providerStorage() {
    static std::shared_ptr<UserDefaults::Provider> provider;
    return provider;
}

// The copy keeps the provider alive through the call even if setProvider replaces it meanwhile.
std::shared_ptr<UserDefaults::Provider> currentProvider() {
    std::lock_guard lock(providerMutex());
    return providerStorage();
}

}  // namespace

void UserDefaults::setProvider(std::shared_ptr<Provider> provider) {
    std::lock_guard lock(providerMutex());
    providerStorage() = std::move(provider);
}

std::shared_ptr<UserDefaults> UserDefaults::standard() {
    auto provider = currentProvider();
    return provider ? provider->standard() : nullptr;
}

std::shared_ptr<UserDefaults> UserDefaults::suite(const std::string& name) {
    auto provider = currentProvider();
    return provider ? provider->suite(name) : nullptr;
}

}  // namespace kelvara::platform
