/*
 * Tests the SMC access layer against FakeSmcIOKit, which records every driver request it receives
 * and answers from its keys map. Each read or write is checked at the byte level: a key-info
 * request comes first, then the read or write request, and every byte of the 80-byte driver block
 * outside the expected fields must stay zero. Further tests cover how failures map to error codes,
 * the typed decoders, opening and closing a connection, and the text helpers. The machine probes
 * are tested too: they choose a key map from hw.machine and a model name from hw.model or
 * hw.machine.
 */
#include "helper/SMC.h"

#include <gtest/gtest.h>

#include <cmath>
#include <cstring>

#include "FakeSmcIOKit.h"

using namespace kelvara;
using namespace kelvara::helper;
using helper::test::FakeSmcIOKit;
using helper::test::FakeSystemInfo;

namespace {

// Opens the connection before each SMCLayer test. The tests expect exactly two requests after one
// read, so the open itself records no struct requests.
class SMCLayer : public ::testing::Test {
protected:
    void SetUp() override { ASSERT_EQ(smc_open(&conn, smc), kSMCSuccess); }

    FakeSmcIOKit smc;
    SMCConnection conn;
};

// Passes only if every byte outside the half-open [from, to) ranges is zero. The tests use 0–4 for
// the key, 28–32 for the data size, 42 for the command and 48 onward for the payload. Any stray
// field the SMC layer sets therefore fails the check.
bool allZeroExcept(const shared::SMCDriverStruct& block, std::initializer_list<std::pair<int, int>> ranges) {
    std::uint8_t raw[80];
    std::memcpy(raw, &block, sizeof(raw));
    for (int i = 0; i < 80; ++i) {
        bool listed = false;
        for (auto [from, to] : ranges) listed = listed || (i >= from && i < to);
        if (!listed && raw[i] != 0) return false;
    }
    return true;
}

}  // namespace

TEST_F(SMCLayer, ReadSendsKeyInfoThenReadBytesWithNothingElseSet) {
    smc.keys["BC0 "] = {"ui8 ", {0x02}};
    SMCKeyData_t r;
    ASSERT_EQ(smc_read_key(&conn, "BC0 ", &r), kSMCSuccess);

    ASSERT_EQ(smc.requests.size(), 2u);
    const auto& info = smc.requests[0];
    // The four characters pack with the first one in the high byte: 'B','C','0',' ' gives 0x42
    // 0x43 0x30 0x20.
    EXPECT_EQ(info.key, 0x42433020u);  // the trailing blank is part of the code
    EXPECT_EQ(info.command, 9);
    // The key-info request carries only the key and the command, and its data size stays zero.
    EXPECT_TRUE(allZeroExcept(info, {{0, 4}, {42, 43}}));
    const auto& read = smc.requests[1];
    EXPECT_EQ(read.command, 5);
    // The read asks for the size that the key-info answer reported, here 1 byte.
    EXPECT_EQ(read.keyInfo.dataSize, 1u);
    EXPECT_TRUE(allZeroExcept(read, {{0, 4}, {28, 32}, {42, 43}}));

    EXPECT_EQ(r.keyString(), "BC0 ");
    EXPECT_EQ(r.typeString(), "ui8 ");
    EXPECT_EQ(r.dataSize, 1);
    // dataDescription prints each byte as two hex digits inside brackets.
    EXPECT_EQ(r.dataDescription(), "[02]");
}

TEST_F(SMCLayer, WriteCarriesPayloadAndAnnouncesKeySizeWhenRecordIsEmpty) {
    smc.keys["CH0B"] = {"ui8 ", {0x00}};
    // The key's record holds 1 byte, yet the request carries 2: the typed writer's own size wins
    // over the key info.
    ASSERT_EQ(smc_write_uint16(&conn, "CH0B", 0x1234), kSMCSuccess);
    ASSERT_EQ(smc.requests.size(), 2u);
    EXPECT_EQ(smc.requests[0].command, 9);
    const auto& write = smc.requests[1];
    EXPECT_EQ(write.command, 6);
    EXPECT_EQ(write.keyInfo.dataSize, 2u);
    EXPECT_EQ(write.bytes[0], 0x12);  // high byte first
    EXPECT_EQ(write.bytes[1], 0x34);
    EXPECT_TRUE(allZeroExcept(write, {{0, 4}, {28, 32}, {42, 43}, {48, 50}}));

    smc.requests.clear();
    // The third field gives MSLE a size of 3 while it stores one byte. A record with dataSize 0
    // makes the write take its size from the key-info answer and send no payload, so the 0xAB fill
    // must not reach byte 48 or beyond.
    smc.keys["MSLE"] = {"ui8 ", {0x05}, 3u};
    SMCKeyData_t empty;
    std::memset(&empty, 0, sizeof(empty));
    std::memset(empty.bytes, 0xAB, sizeof(empty.bytes));  // must not be sent
    ASSERT_EQ(smc_write_key(&conn, "MSLE", &empty), kSMCSuccess);
    const auto& zero = smc.requests[1];
    EXPECT_EQ(zero.keyInfo.dataSize, 3u);
    EXPECT_TRUE(allZeroExcept(zero, {{0, 4}, {28, 32}, {42, 43}}));
}

TEST_F(SMCLayer, PayloadsAreCappedAtThirtyTwoBytes) {
    std::vector<std::uint8_t> big(32);
    for (std::size_t i = 0; i < big.size(); ++i) big[i] = static_cast<std::uint8_t>(i + 1);
    // BIG! reports 40 bytes but only 32 fit the payload area. The read keeps 40 as dataSize, but
    // the description shows 32 bytes: 2 brackets + 64 hex digits + 31 spaces = 97 characters.
    smc.keys["BIG!"] = {"ch8*", big, 40u};
    SMCKeyData_t r;
    ASSERT_EQ(smc_read_key(&conn, "BIG!", &r), kSMCSuccess);
    EXPECT_EQ(r.dataSize, 40);
    EXPECT_EQ(smc.requests[1].keyInfo.dataSize, 40u);
    EXPECT_EQ(std::memcmp(r.bytes, big.data(), 32), 0);
    EXPECT_EQ(r.dataDescription().size(), 2 + 32 * 3 - 1u);  // 32 bytes shown, not 40

    smc.requests.clear();
    SMCKeyData_t w;
    std::memset(&w, 0, sizeof(w));
    w.dataSize = 40;
    std::memset(w.bytes, 0x5A, sizeof(w.bytes));
    // A 40-byte write is still announced as 40, while only the 32-byte payload area is filled.
    ASSERT_EQ(smc_write_key(&conn, "BIG!", &w), kSMCSuccess);
    EXPECT_EQ(smc.requests[1].keyInfo.dataSize, 40u);
    EXPECT_EQ(smc.requests[1].bytes[31], 0x5A);
}

TEST_F(SMCLayer, ErrorCodes) {
    smc.keys["CH0B"] = {"ui8 ", {0x00}};
    smc.keys["TB0T"] = {"fpe2", {0x01}};
    SMCKeyData_t r;
    std::uint8_t u8 = 0;
    double d = 0;
    SMCConnection closed;

    EXPECT_EQ(smc_read_key(&conn, "NONE", &r), kSMCErrorKeyNotFound);
    // A three-character key packs to 0 and ends as key-not-found, like a key the fake lacks.
    EXPECT_EQ(smc_read_key(&conn, "CH0", &r), kSMCErrorKeyNotFound);  // packs to 0
    EXPECT_EQ(smc_write_uint8(&conn, "NONE", 1), kSMCErrorKeyNotFound);
    // The write stopped after the key-info request (command 9), so no write request was sent.
    EXPECT_EQ(smc.requests.back().command, 9);  // failed before any payload moved

    // A nonzero result byte in the driver's reply and a failing IOKit return both surface as
    // kSMCErrorGeneral.
    smc.resultNextCall = 0x85;
    EXPECT_EQ(smc_read_key(&conn, "CH0B", &r), kSMCErrorGeneral);
    smc.failNextCall = platform::kIOReturnNotPrivileged;
    EXPECT_EQ(smc_write_uint8(&conn, "CH0B", 2), kSMCErrorGeneral);
    EXPECT_TRUE(conn.opened);  // a failed call leaves the connection open

    EXPECT_EQ(smc_read_key(&closed, "CH0B", &r), kSMCErrorInvalidParameter);
    EXPECT_EQ(smc_read_key(nullptr, "CH0B", &r), kSMCErrorInvalidParameter);
    EXPECT_EQ(smc_read_key(&conn, nullptr, &r), kSMCErrorInvalidParameter);
    EXPECT_EQ(smc_read_key(&conn, "CH0B", nullptr), kSMCErrorInvalidParameter);
    EXPECT_EQ(smc_read_uint8(&conn, "CH0B", nullptr), kSMCErrorInvalidParameter);
    // Size decides, not the type string. TB0T is declared fpe2 but holds 1 byte, too few for the
    // 2-byte reader. CH0B's single byte is likewise too short for flt.
    EXPECT_EQ(smc_read_fpe2(&conn, "TB0T", &d), kSMCErrorUnsupportedSize);
    EXPECT_EQ(smc_read_flt(&conn, "CH0B", &d), kSMCErrorUnsupportedSize);
    EXPECT_EQ(smc_read_uint8(&conn, "CH0B", &u8), kSMCSuccess);

    // smc_key_exists answers with a plain false for a missing key and for a closed connection, not
    // an error code.
    EXPECT_TRUE(smc_key_exists(&conn, "CH0B"));
    EXPECT_FALSE(smc_key_exists(&conn, "CH0C"));
    EXPECT_FALSE(smc_key_exists(&closed, "CH0B"));
}

TEST_F(SMCLayer, TypedReadersDecodeEdgeValues) {
    using B = std::vector<std::uint8_t>;
    const struct {
        std::int32_t (*read)(const SMCConnection*, const char*, double*);
        B bytes;
        double expected;
    } doubles[] = {
        {smc_read_fpe2, {0xFF, 0xFC}, -1.0},
        {smc_read_fpe2, {0x0C, 0x80}, 800.0},
        {smc_read_sp78, {0x1C, 0x80}, 28.5},
        {smc_read_sp78, {0xFF, 0x00}, -1.0},  // two's complement
        {smc_read_sp78, {0x80, 0x00}, -128.0},
        {smc_read_sp78, {0xFF, 0xFF}, -1.0 / 256},
        {smc_read_sp78, {0x7F, 0xFF}, 32767.0 / 256},
        {smc_read_flt, {0x00, 0x00, 0xC8, 0x41}, 25.0},
        {smc_read_flt, {0x00, 0x00, 0x80, 0xBF, 0x99}, -1.0},
    };
    // Worked values. fpe2 reads two bytes big-endian as signed and divides by 4: 0xFFFC = −4 gives
    // −1.0, and 0x0C80 = 3200 gives 800.0. sp78 divides the signed value by 256: 0x1C80 = 7296
    // gives 28.5, and 0x8000 gives −128. flt reads four little-endian bytes as an IEEE float, so
    // 00 00 C8 41 gives 25.0; a fifth byte is ignored.
    for (const auto& c : doubles) {
        smc.keys["TEST"] = {"????", c.bytes};
        double v = 0;
        ASSERT_EQ(c.read(&conn, "TEST", &v), kSMCSuccess);
        EXPECT_DOUBLE_EQ(v, c.expected);
    }

    // Narrower readers take the leading bytes, big-endian: 12 34 56 78 gives 0x1234 for 16 bits
    // and 0x12 for 8.
    smc.keys["TEST"] = {"ui32", {0x12, 0x34, 0x56, 0x78}};
    std::uint32_t u32 = 0;
    std::uint16_t u16 = 0, h16 = 0;
    std::uint8_t u8 = 0;
    ASSERT_EQ(smc_read_uint32(&conn, "TEST", &u32), kSMCSuccess);
    ASSERT_EQ(smc_read_uint16(&conn, "TEST", &u16), kSMCSuccess);
    ASSERT_EQ(smc_read_hex16(&conn, "TEST", &h16), kSMCSuccess);
    ASSERT_EQ(smc_read_uint8(&conn, "TEST", &u8), kSMCSuccess);
    EXPECT_EQ(u32, 0x12345678u);
    EXPECT_EQ(u16, 0x1234);
    EXPECT_EQ(h16, 0x1234);
    EXPECT_EQ(u8, 0x12);
}

TEST(SMCConnectionRecord, OpenAndClose) {
    FakeSmcIOKit smc;
    // The record starts with a stale handle 5 marked open. The failed open must still reset it to
    // closed with handle 0.
    SMCConnection conn{5, true, nullptr};
    smc.serviceAvailable = false;
    EXPECT_EQ(smc_open(&conn, smc), kSMCErrorGeneral);
    EXPECT_FALSE(conn.opened);
    EXPECT_EQ(conn.conn, 0u);
    EXPECT_EQ(smc_open(nullptr, smc), kSMCErrorInvalidParameter);

    smc.serviceAvailable = true;
    ASSERT_EQ(smc_open(&conn, smc), kSMCSuccess);
    EXPECT_TRUE(conn.opened);
    // The second close is a no-op, so the fake counts one close only.
    smc_close(&conn);
    smc_close(&conn);
    EXPECT_EQ(smc.closes, 1);
    EXPECT_FALSE(conn.opened);
    EXPECT_EQ(conn.conn, 0u);
}

// dataDescription shows dataSize bytes and "[]" for zero. typeString stops at the first NUL, so a
// clipped type reads "si".
TEST(SMCKeyData, Texts) {
    SMCKeyData_t r;
    std::memset(&r, 0, sizeof(r));
    std::memcpy(r.key, "B0AC", 4);
    std::memcpy(r.type, "si16", 4);
    EXPECT_EQ(r.dataDescription(), "[]");
    r.dataSize = 2;
    r.bytes[0] = 0x02;
    EXPECT_EQ(r.dataDescription(), "[02 00]");
    EXPECT_EQ(r.keyString(), "B0AC");
    EXPECT_EQ(r.typeString(), "si16");
    r.type[2] = '\0';
    EXPECT_EQ(r.typeString(), "si");
}

TEST(SMCStrerror, Texts) {
    const std::pair<int, const char*> cases[] = {
        {0, "Success"},
        {-1, "General SMC error"},
        {-2, "SMC key not found"},
        {-3, "SMC connection not opened"},
        {-4, "Invalid parameter"},
        {-5, "Unsupported data type or size"},
        {-6, "Unknown error"},
        {1, "Unknown error"},
    };
    // Codes 0 through −5 each have their own text; any other code, negative or positive, gives
    // "Unknown error".
    for (auto [code, text] : cases) EXPECT_STREQ(smc_strerror(code), text) << code;
}

TEST(SMCMachineProbes, ArchitectureAndKeyMap) {
    const struct {
        std::optional<std::string> machine;
        SMCArchitecture arch;
        const SMCKeyMap* map;
    } cases[] = {
        {"arm64", 1, &kAppleSiliconKeyMap},   {"arm64e", 1, &kAppleSiliconKeyMap},
        {"x86_64", 2, &kIntelKeyMap},         {"i386", 0, &kAppleSiliconKeyMap},
        {std::nullopt, 0, &kAppleSiliconKeyMap},
    };
    // Only arm64 and arm64e give 1, and only x86_64 gives 2. Any other machine, or a missing
    // hw.machine, gives 0 and still selects the Apple silicon key map.
    for (const auto& c : cases) {
        FakeSystemInfo info;
        if (c.machine) info.strings["hw.machine"] = *c.machine;
        EXPECT_EQ(smc_get_architecture(info), c.arch) << c.machine.value_or("(none)");
        EXPECT_EQ(is_apple_silicon(info), c.arch == 1);
        EXPECT_EQ(smc_get_keymap(info), c.map);
    }
    EXPECT_EQ(smc_get_apple_silicon_keymap(), &kAppleSiliconKeyMap);
    EXPECT_EQ(smc_get_intel_keymap(), &kIntelKeyMap);
}

// hw.model wins over hw.machine, which is used only when hw.model is absent; with neither, the
// call fails. Output is cut to size−1 characters plus a NUL, so a 4-byte buffer gets "Mac".
TEST(SMCMachineProbes, ModelFallsBackToMachineName) {
    FakeSystemInfo info;
    char buf[256];
    EXPECT_EQ(get_machine_model(buf, sizeof(buf), info), kSMCErrorGeneral);
    EXPECT_EQ(get_machine_model(nullptr, sizeof(buf), info), kSMCErrorInvalidParameter);
    EXPECT_EQ(get_machine_model(buf, 0, info), kSMCErrorInvalidParameter);
    info.strings["hw.machine"] = "arm64";
    ASSERT_EQ(get_machine_model(buf, sizeof(buf), info), kSMCSuccess);
    EXPECT_STREQ(buf, "arm64");
    info.strings["hw.model"] = "Mac14,7";
    ASSERT_EQ(get_machine_model(buf, sizeof(buf), info), kSMCSuccess);
    EXPECT_STREQ(buf, "Mac14,7");
    char small[4];
    ASSERT_EQ(get_machine_model(small, sizeof(small), info), kSMCSuccess);
    EXPECT_STREQ(small, "Mac");
}

TEST(SMCKeyMaps, Keys) {
    auto fields = [](const SMCKeyMap& m) {
        return std::vector<std::string>{m.chargeControlKey,     m.batteryTempKey,    m.batteryVoltageKey,
                                        m.remainingCapacityKey, m.fullChargeCapacityKey, m.designCapacityKey,
                                        m.cycleCountKey,        m.chargingCurrentKey, m.dischargingCurrentKey,
                                        m.adapterStatusKey};
    };
    // The maps share the temperature, current and adapter keys. They differ in the charge-control,
    // voltage, capacity and cycle-count keys.
    EXPECT_EQ(fields(kAppleSiliconKeyMap), (std::vector<std::string>{"CH0B", "TB0T", "BV01", "B0RM", "BFCL", "B0FC",
                                                                     "B0CT", "B0CH", "B0DC", "B0AC"}));
    EXPECT_EQ(fields(kIntelKeyMap), (std::vector<std::string>{"BC0 ", "TB0T", "BB0V", "BRRC", "BRMC", "BDSC", "BRSC",
                                                              "B0CH", "B0DC", "B0AC"}));
    EXPECT_EQ(smc_key_to_uint32(kIntelKeyMap.chargeControlKey), 0x42433020u);
    // Packing needs four characters: a three-character key or null gives 0.
    EXPECT_EQ(smc_key_to_uint32("BC0"), 0u);
    EXPECT_EQ(smc_key_to_uint32(nullptr), 0u);
}
