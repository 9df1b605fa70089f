/*
 * Exercises the observable-value pieces. Assigning to a Published first announces on the shared
 * WillChangeSignal, then delivers to change observers while get() still returns the old value,
 * then calls the persist hook. subscribe also replays the current value first, and a connection
 * lasts only as long as its token. The Signal test covers connections removed or added during
 * emit. The Lifetime test checks that weakCapture callbacks do nothing once their owner has ended.
 */
#include "base/Published.h"
#include "base/Lifetime.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

using namespace kelvara;

TEST(Published, AssignmentAnnouncesDeliversStoresThenPersistsEvenWhenUnchanged) {
    WillChangeSignal willChange;
    Published<int> value(80, &willChange);
    std::vector<std::string> order;

    auto w = willChange.connect([&] { order.push_back("announce:" + std::to_string(value.get())); });
    auto s = value.observeChanges([&](const int& v) {
        order.push_back("deliver:" + std::to_string(v) + " while " + std::to_string(value.get()));
    });
    value.setPersist([&](const int& v) { order.push_back("persist:" + std::to_string(v)); });

    value = 85;
    // Assigning the same value again repeats the full announce, deliver and persist sequence, as
    // the expected list shows, so equal values are not filtered out.
    value = 85;

    std::vector<std::string> expected = {
        "announce:80", "deliver:85 while 80", "persist:85",
        "announce:85", "deliver:85 while 85", "persist:85",
    };
    EXPECT_EQ(order, expected);
}

TEST(Published, SubscribeDeliversTheCurrentValueFirstAndStopsWithItsToken) {
    Published<std::string> value("a");
    std::vector<std::string> seen;
    {
        // sub is destroyed at the closing brace, which ends the subscription, so "c" is never
        // seen.
        auto sub = value.subscribe([&](const std::string& v) { seen.push_back(v); });
        value = "b";
    }
    value = "c";
    EXPECT_EQ(seen, (std::vector<std::string>{"a", "b"}));
}

TEST(Signal, ObserverRemovedDuringEmitIsNotCalledAndAddedOneWaits) {
    Signal<int> signal;
    std::vector<std::string> calls;
    Subscription second;
    Subscription added;
    auto first = signal.connect([&](const int&) {
        calls.push_back("first");
        // Resetting second during emit keeps it from running in this same emit. isActive makes
        // sure added is connected only once, and the expected calls show it first runs on emit(2).
        second.reset();
        if (!added.isActive()) added = signal.connect([&](const int&) { calls.push_back("added"); });
    });
    second = signal.connect([&](const int&) { calls.push_back("second"); });

    signal.emit(1);
    EXPECT_EQ(calls, (std::vector<std::string>{"first"}));
    calls.clear();
    signal.emit(2);
    EXPECT_EQ(calls, (std::vector<std::string>{"first", "added"}));
}

TEST(Lifetime, WeakCaptureDoesNothingOnceTheOwnerIsGone) {
    struct Service {
        int calls = 0;
        Lifetime lifetime;
    };
    std::function<void(int)> callback;
    int observed = 0;
    {
        Service service;
        // The lambda receives the owner by reference as its first argument; weakCapture supplies
        // it only while service.lifetime still exists.
        callback = weakCapture(&service, service.lifetime, [&observed](Service& s, int add) {
            s.calls += add;
            observed = s.calls;
        });
        callback(2);
        EXPECT_EQ(service.calls, 2);
    }
    // service is gone by now, so the call does nothing and observed stays 2.
    callback(5);
    EXPECT_EQ(observed, 2);

    auto shared = std::make_shared<Service>();
    auto sharedCallback = weakCapture(shared, [](Service& s) { ++s.calls; });
    sharedCallback();
    EXPECT_EQ(shared->calls, 1);
    // Dropping the last shared_ptr destroys the Service; the callback must then skip it.
    shared.reset();
    sharedCallback();  // must not crash
}
