/*
 * Checks RemoteCodec, which turns a PropertyValue into JSON and back, and RemoteWire's framing and
 * hex helpers. Values go through RemoteWire::encode and are parsed back, so the tests cover what
 * really crosses the link. Each kind must come back as the same kind: integer 96 and real 96.0
 * stay apart, and so do boolean true and integer 1. decode refuses JSON the encoder would not
 * write.
 */
#include "platform/sim/RemoteCodec.h"

#include <gtest/gtest.h>

#include <cmath>

#include "platform/sim/RemoteWire.h"

using namespace kelvara;
using namespace kelvara::platform;
using kelvara::platform::sim::RemoteCodec;
using kelvara::platform::sim::RemoteWire;
using nlohmann::json;

namespace {

// Through the codec and the framing's text, as the value crosses the wire.
std::optional<PropertyValue> acrossTheWire(const PropertyValue& v) {
    std::string frame = RemoteWire::encode({{"value", RemoteCodec::encode(v)}});
    // Skips the four bytes of framing ahead of the JSON text.
    json back = json::parse(frame.substr(4));
    return RemoteCodec::decode(back["value"]);
}

}  // namespace

TEST(RemoteCodec, KeepsEveryKindApart) {
    // A date given in nanoseconds and cast to WallTime's resolution; the round trip must lose
    // nothing WallTime keeps.
    auto when = WallTime(std::chrono::duration_cast<WallTime::duration>(std::chrono::nanoseconds(1765000000123456789)));
    const PropertyValue cases[] = {
        PropertyValue::integer(96),
        PropertyValue::real(96.0),
        PropertyValue::real(0.1),
        PropertyValue::real(-45000.5),
        PropertyValue::boolean(true),
        PropertyValue::integer(1),
        PropertyValue::string("96"),
        PropertyValue::string("电池 \"quoted\"\n"),
        PropertyValue::integer(INT64_MIN),
        PropertyValue::integer(INT64_MAX),
        PropertyValue::data({0x00, 0xff, 0x10}),
        PropertyValue::data({}),
        PropertyValue::date(when),
        PropertyValue::array({PropertyValue::integer(1), PropertyValue::real(1), PropertyValue::string("1")}),
        PropertyValue::dict({{"AdapterDetails", PropertyValue::dict({{"Watts", PropertyValue::integer(70)},
                                                                      {"Description", PropertyValue::string("pd")}})},
                             {"", PropertyValue::array({})}}),
    };
    for (const auto& v : cases) {
        auto back = acrossTheWire(v);
        ASSERT_TRUE(back);
        EXPECT_EQ(back->kind(), v.kind());
        EXPECT_TRUE(*back == v) << RemoteCodec::encode(v).dump();
    }
}

TEST(RemoteCodec, CarriesRealsJsonCannotHold) {
    // NaN and the infinities have no JSON number form, yet must come back as reals. NaN is checked
    // with isnan because it never equals itself.
    for (double d : {std::nan(""), HUGE_VAL, -HUGE_VAL}) {
        auto back = acrossTheWire(PropertyValue::real(d));
        ASSERT_TRUE(back && back->isReal());
        if (std::isnan(d)) {
            EXPECT_TRUE(std::isnan(*back->asReal()));
        } else {
            EXPECT_EQ(*back->asReal(), d);
        }
    }
}

TEST(RemoteCodec, RefusesWhatItDidNotWrite) {
    json deep = {{"int", 1}};
    // Wraps the integer in kMaxDepth + 2 levels of arrays, beyond what decode accepts.
    for (int i = 0; i <= RemoteCodec::kMaxDepth + 1; ++i) deep = {{"array", json::array({deep})}};
    // Each case breaks one rule: not an object, an empty or two-key object, a wrong value type for
    // the tag, or an integer above INT64_MAX. The rest are odd-length or non-hex data, a bad
    // element inside an array or dict, an unknown tag, or too deep a nesting.
    const json cases[] = {
        json(5),
        json::object(),
        {{"int", 1}, {"real", 1.0}},
        {{"int", 1.5}},
        {{"int", "1"}},
        {{"int", 18446744073709551615ull}},
        {{"bool", 1}},
        {{"real", "infinity"}},
        {{"data", "abc"}},
        {{"data", "zz"}},
        {{"date", 1.5}},
        {{"array", {{"int", 1}, 2}}},
        {{"dict", {{"k", 3}}}},
        {{"set", json::array()}},
        deep,
    };
    for (const auto& j : cases) EXPECT_FALSE(RemoteCodec::decode(j)) << j.dump();
    // decodeDict needs a JSON object, so an array is refused.
    EXPECT_FALSE(RemoteCodec::decodeDict(json::array()));
}

TEST(RemoteWire, HexIsStrict) {
    EXPECT_EQ(RemoteWire::fromHex("0aFF"), (std::vector<std::uint8_t>{0x0a, 0xff}));
    EXPECT_EQ(RemoteWire::toHex({0x0a, 0xff}), "0aff");
    // fromHex takes either case but needs an even length of hex digits only, with no spaces and no
    // 0x prefix. toHex writes lowercase.
    for (const char* bad : {"0", "0g", " 0a", "0x0a"}) EXPECT_FALSE(RemoteWire::fromHex(bad)) << bad;
}
