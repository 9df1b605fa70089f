/*
 * Checks how SMC values are decoded from raw bytes and how SMCInventoryReader probes keys, using a
 * scripted fake SMC, a simulated Mac and JSON records. The fake holds a table of keys and one-shot
 * failure settings, and it logs every request. Tests can therefore check both the record a probe
 * returns and the driver calls it made. A probe asks for key info first and reads the payload only
 * when the reported size is usable, while refused keys make no calls at all. Driver failures come
 * back as fields of the record.
 */
#include <cmath>
#include <gtest/gtest.h>

#include "app/model/SMCInventoryReader.h"
#include "app/model/SMCValueDecoder.h"
#include "helper/FakeSmcIOKit.h"
#include "platform/sim/InProcessIOKit.h"
#include "platform/sim/InProcessSystemInfo.h"
#include "sim/Machine.h"

namespace kelvara::app {
namespace {

using helper::test::FakeKey;
using helper::test::FakeSmcIOKit;
using Order = SMCValueDecoder::IntegerByteOrder;
using Status = SMCCapabilityStatus;

// Packs a four-character type name into its code; only four-character names are passed, since
// typeCode gives no value for three or five characters.
std::uint32_t code(const char* name) { return *SMCValueDecoder::typeCode(name); }

TEST(SMCValueDecoderTest, DecodesEachTypeByItsRules) {
    // Each case gives a type, the payload bytes, the integer byte order asked for, and the number
    // or error expected.
    struct Case {
        std::uint32_t type;
        std::vector<std::uint8_t> bytes;
        Order order;
        SMCValueDecoder::Result expected;
    };
    // The order argument matters for plain integers: si16 10 FF is 0xFF10 = -240 little-endian but
    // 0x10FF = 4351 big-endian, and ui16 01 02 little-endian is 0x0201 = 513. flt, fpe2 and sp78
    // do not follow the order asked: flt 00 00 80 3F gives 1.0, fpe2 01 00 gives 0x0100 / 4 = 64,
    // and sp78 FF 00 gives -256 / 256 = -1. ioft's eight bytes give 0x018000 / 65536 = 1.5, and a
    // flag byte of 7 reads as 1.
    const std::vector<Case> cases = {
        {code("flt "), {0x00, 0x00, 0x80, 0x3F}, Order::bigEndian, 1.0},
        {code("flt "), {0x00, 0x00, 0xC0, 0x7F}, Order::bigEndian, SMCDecodeError::nonFinite()},
        {code("ioft"), {0x00, 0x80, 0x01, 0, 0, 0, 0, 0}, Order::bigEndian, 1.5},
        {code("fpe2"), {0x01, 0x00}, Order::littleEndian, 64.0},
        {code("sp78"), {0xFF, 0x00}, Order::littleEndian, -1.0},
        {code("si16"), {0x10, 0xFF}, Order::littleEndian, -240.0},
        {code("si16"), {0x10, 0xFF}, Order::bigEndian, 4351.0},
        {code("ui32"), {0x00, 0x00, 0x01, 0x02}, Order::bigEndian, 258.0},
        {code("si64"), {0xFF, 0xFF, 0xFF, 0xFF, 0xFF, 0xFF, 0xFF, 0xFE}, Order::bigEndian, -2.0},
        {code("si8 "), {0x80}, Order::bigEndian, -128.0},
        {code("flag"), {0x07}, Order::bigEndian, 1.0},
        {code("ui16"), {0x01, 0x02, 0x03}, Order::bigEndian, SMCDecodeError::lengthMismatch(2, 3)},
        {code("flt "), {0x00}, Order::bigEndian, SMCDecodeError::lengthMismatch(4, 1)},
        // Fixed-point names: the digits must parse and sum to 16 (unsigned)
        // or 15 (signed); the byte count is checked only after the name.
        {code("sp88"), {0x01}, Order::bigEndian, SMCDecodeError::unsupportedType("sp88")},
        {code("fp44"), {0x01, 0x00}, Order::bigEndian, SMCDecodeError::unsupportedType("fp44")},
        {code("fpxy"), {0x01, 0x00}, Order::bigEndian, SMCDecodeError::unsupportedType("fpxy")},
        {code("fp88"), {0x01}, Order::bigEndian, SMCDecodeError::lengthMismatch(2, 1)},
        {code("ui16"), {0x01, 0x02}, Order::littleEndian, 513.0},
        {code("ch8*"), {0x41}, Order::bigEndian, SMCDecodeError::unsupportedType("ch8*")},
        {0xFF000001u, {0x41}, Order::bigEndian, SMCDecodeError::unsupportedType("0xFF000001")},
    };
    // Worked fixed-point names: the digits of sp88 sum to 16 where a signed type needs 15, fp44
    // sums to 8, and fpxy has no digits. fp88 passes the name check and then fails on its single
    // byte.
    for (const auto& c : cases) {
        // Labels each failure by typeName, which renders an unprintable code such as 0xFF000001 as
        // hex text, as the last case's error shows.
        SCOPED_TRACE(SMCValueDecoder::typeName(c.type));
        EXPECT_EQ(SMCValueDecoder::decode(c.bytes, c.type, c.order), c.expected);
    }
    // The text puts the expected count before the actual one; the reader copies this text into
    // decodeNote.
    EXPECT_EQ(SMCDecodeError::lengthMismatch(2, 3).text(), "lengthMismatch(expected: 2, actual: 3)");
    EXPECT_FALSE(SMCValueDecoder::typeCode("abc"));
    EXPECT_FALSE(SMCValueDecoder::typeCode("abcde"));
}

// Reports hw.optional.arm64 as 1 while appleSilicon is set and as absent otherwise; every other
// query is absent. Setting appleSilicon to false gives the Intel byte order.
class ArchitectureInfo : public platform::SystemInfo {
public:
    bool appleSilicon = true;
    std::optional<std::string> stringValue(const std::string&) override { return std::nullopt; }
    std::optional<std::int64_t> intValue(const std::string& name) override {
        if (name == "hw.optional.arm64" && appleSilicon) return 1;
        return std::nullopt;
    }
};

// Each test gets a fresh fake and reader; the reader is declared last, so it is built after the
// two objects it is given.
class SMCInventoryReaderTest : public ::testing::Test {
protected:
    FakeSmcIOKit smc;
    ArchitectureInfo info;
    SMCInventoryReader reader{smc, info};
};

TEST_F(SMCInventoryReaderTest, ProbeOutcomes) {
    // On Apple Silicon the same si16 bytes read little-endian for B0AC (-240) but big-endian for
    // PSTR (4351), so the byte order depends on the key. VD0R decodes to zero and gets its own
    // note.
    smc.keys["PDTR"] = FakeKey{"flt ", {0x00, 0x00, 0x80, 0x3F}};
    smc.keys["VD0R"] = FakeKey{"flt ", {0, 0, 0, 0}};
    smc.keys["B0AC"] = FakeKey{"si16", {0x10, 0xFF}};
    smc.keys["PSTR"] = FakeKey{"si16", {0x10, 0xFF}};
    // The third field is the size that key info reports: 0 here and 33 for PU1R, both outside the
    // 1 to 32 range, so no payload read follows.
    smc.keys["PBAT"] = FakeKey{"ui16", {0, 0}, 0u};
    smc.keys["PU1R"] = FakeKey{"ui16", {0, 0}, 33u};
    smc.keys["PU2R"] = FakeKey{"ui16", {1, 2, 3}};
    smc.keys["ID0R"] = FakeKey{"ch8*", {0x41}};
    struct Case {
        const char* key;
        Status status;
        std::optional<std::string> note;
        std::optional<double> value;
        std::optional<std::string> stage;
    };
    // failureStage tells a rejected size ("payload") from a failed decode ("decode"). PU2R sends
    // three bytes for a two-byte type, ID0R's type has no decoder, and PZD1 is not in the table,
    // so its note, value and stage stay empty.
    const std::vector<Case> cases = {
        {"PDTR", Status::readableUnvalidated, "decoded_ok_semantics_unvalidated", 1.0, std::nullopt},
        {"VD0R", Status::readableUnvalidated, "decoded_zero_unvalidated_semantics", 0.0, std::nullopt},
        {"B0AC", Status::readableUnvalidated, "decoded_ok_semantics_unvalidated", -240.0, std::nullopt},
        {"PSTR", Status::readableUnvalidated, "decoded_ok_semantics_unvalidated", 4351.0, std::nullopt},
        {"PBAT", Status::readError, "payload_length_outside_1_to_32", std::nullopt, "payload"},
        {"PU1R", Status::readError, "payload_length_outside_1_to_32", std::nullopt, "payload"},
        {"PU2R", Status::readError, "lengthMismatch(expected: 2, actual: 3)", std::nullopt, "decode"},
        {"ID0R", Status::unsupportedType, "unsupported_type:ch8*", std::nullopt, "decode"},
        {"PZD1", Status::keyAbsent, std::nullopt, std::nullopt, std::nullopt},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.key);
        // Clears the log so that each case counts only its own requests.
        smc.requests.clear();
        const auto m = reader.probeTelemetryKey(c.key, "hint");
        EXPECT_EQ(m.key, c.key);
        EXPECT_EQ(m.status, c.status);
        EXPECT_EQ(m.decodeNote, c.note);
        EXPECT_EQ(m.decodedValue, c.value);
        EXPECT_EQ(m.failureStage, c.stage);
        EXPECT_EQ(m.measurementDomainHint, "hint");
        // Only key info, then (for a usable size) one read: nothing else.
        ASSERT_FALSE(smc.requests.empty());
        EXPECT_EQ(smc.requests[0].command, SMCInventoryReader::selectorGetKeyInfo);
        for (std::size_t i = 1; i < smc.requests.size(); ++i) {
            EXPECT_EQ(smc.requests[i].command, SMCInventoryReader::selectorReadKey);
        }
        // A case made a payload read exactly when it has a note other than the size rejection; the
        // absent key has no note and so counts as no read.
        const bool read = c.note && *c.note != "payload_length_outside_1_to_32";
        EXPECT_EQ(smc.requests.size(), read ? 2u : 1u);
    }
    // The record for an absent key still keeps the driver's result code, with a zero IOKit return.
    const auto absent = reader.probeTelemetryKey("PZD1", std::nullopt);
    EXPECT_EQ(absent.driverResult, 132);
    EXPECT_EQ(absent.ioReturn, 0);
}

TEST_F(SMCInventoryReaderTest, RefusedKeysNeverReachTheSMC) {
    // Three- and five-character keys and these two four-character keys are refused before any
    // driver call. The record holds only the key and the refusal note, with every other field at
    // its default.
    for (const char* key : {"TB0T", "PDT", "PDTRX", "B0A", "CHTE"}) {
        const auto m = reader.probeTelemetryKey(key, "hint");
        EXPECT_EQ(m, (SMCKeyMetadata{.key = key, .decodeNote = "非遥测载荷禁止读取"})) << key;
    }
    EXPECT_TRUE(smc.requests.empty());
    // The check accepts these four-character keys, including one with lowercase letters.
    EXPECT_TRUE(SMCInventoryReader::isSafeTelemetryKey("wiPm"));
    EXPECT_TRUE(SMCInventoryReader::isSafeTelemetryKey("IXYZ"));
}

TEST_F(SMCInventoryReaderTest, IntelKeepsBatteryIntegersBigEndian) {
    // With the arm64 query absent, the same B0AC bytes read big-endian, giving 0x10FF = 4351
    // rather than -240.
    info.appleSilicon = false;
    smc.keys["B0AC"] = FakeKey{"si16", {0x10, 0xFF}};
    EXPECT_EQ(reader.probeTelemetryKey("B0AC", std::nullopt).decodedValue, 4351.0);
}

TEST_F(SMCInventoryReaderTest, DriverFailuresBecomeRecordValues) {
    // With no service the open fails with kIOReturnNotFound; readMetadata reports this as a
    // metadataError at stage "open".
    smc.serviceAvailable = false;
    auto m = reader.readMetadata("PDTR", std::nullopt);
    EXPECT_EQ(m.status, Status::metadataError);
    EXPECT_EQ(m.ioReturn, platform::kIOReturnNotFound);
    EXPECT_EQ(m.failureStage, "open");
    EXPECT_EQ(m.decodeNote, "open_or_key_invalid");

    // The failed open is retried on the next probe.
    smc.serviceAvailable = true;
    smc.keys["PDTR"] = FakeKey{"flt ", {0, 0, 0x80, 0x3F}};
    // failNextCall injects one IOKit return into the next call only; not-privileged maps to
    // permissionDenied.
    smc.failNextCall = platform::kIOReturnNotPrivileged;
    m = reader.probeTelemetryKey("PDTR", std::nullopt);
    EXPECT_EQ(m.status, Status::permissionDenied);
    EXPECT_EQ(m.ioReturn, platform::kIOReturnNotPrivileged);

    // A generic IOKit error is a metadataError, and the record still reports the 80-byte struct
    // size.
    smc.failNextCall = platform::kIOReturnError;
    m = reader.probeTelemetryKey("PDTR", std::nullopt);
    EXPECT_EQ(m.status, Status::metadataError);
    EXPECT_EQ(m.decodeNote, "call_failed_or_struct_length_invalid");
    EXPECT_EQ(m.returnedStructSize, 80);

    // A nonzero driver result on a call that otherwise succeeds is a metadataError carrying that
    // result but no note.
    smc.resultNextCall = 0x85;
    m = reader.probeTelemetryKey("PDTR", std::nullopt);
    EXPECT_EQ(m.status, Status::metadataError);
    EXPECT_EQ(m.driverResult, 0x85);
    EXPECT_FALSE(m.decodeNote);

    // Each injected failure lasted one call, so this probe decodes 1.0.
    EXPECT_EQ(reader.probeTelemetryKey("PDTR", std::nullopt).decodedValue, 1.0);
}

// Key info succeeds; the read that follows fails as set.
class FailingReadSmc : public FakeSmcIOKit {
public:
    // Copied into the base's one-shot settings on each read-bytes call; resetting either one also
    // clears that setting for later reads.
    std::optional<platform::kern_return_t> readKernelReturn;
    std::optional<std::uint8_t> readResult;

    platform::kern_return_t callStructMethod(platform::io_connect_t connect, std::uint32_t selector, const void* input,
                                             std::size_t inputSize, void* output, std::size_t* outputSize) override {
        // Reads the command from the caller's input struct to tell the payload read from the
        // key-info call.
        if (static_cast<const shared::SMCDriverStruct*>(input)->command == shared::kSMCCommandReadBytes) {
            failNextCall = readKernelReturn;
            resultNextCall = readResult;
        }
        return FakeSmcIOKit::callStructMethod(connect, selector, input, inputSize, output, outputSize);
    }
};

TEST(SMCInventoryReadFailure, PayloadReadFailuresKeepTheMetadata) {
    FailingReadSmc smc;
    ArchitectureInfo info;
    SMCInventoryReader reader(smc, info);
    smc.keys["PDTR"] = FakeKey{"flt ", {0, 0, 0x80, 0x3F}};

    // A driver result on the read keeps the metadata already fetched, such as the type name and
    // struct size, and marks the payload stage.
    smc.readResult = 0x85;
    auto m = reader.probeTelemetryKey("PDTR", std::nullopt);
    EXPECT_EQ(m.status, Status::readError);
    EXPECT_EQ(m.typeName, "flt ");
    EXPECT_EQ(m.driverResult, 0x85);
    EXPECT_EQ(m.ioReturn, 0);
    EXPECT_EQ(m.decodeNote, "payload_read_failed");
    EXPECT_EQ(m.failureStage, "payload");
    EXPECT_EQ(m.returnedStructSize, 80);

    smc.readResult.reset();
    // A kernel error on the read reports the IOKit return, with no driver result and no decoded
    // value.
    smc.readKernelReturn = platform::kIOReturnError;
    m = reader.probeTelemetryKey("PDTR", std::nullopt);
    EXPECT_EQ(m.status, Status::readError);
    EXPECT_FALSE(m.driverResult);
    EXPECT_EQ(m.ioReturn, platform::kIOReturnError);
    EXPECT_FALSE(m.decodedValue);
}

// The simulated Mac's own keys, read as the logged-in user.
TEST(SMCInventoryOnSimulatedMac, ReadsTelemetryKeysWithoutPrivilege) {
    // The IOKit and system-info views both read this one simulated machine, so decoded values can
    // be compared with its state.
    sim::Machine machine;
    platform::sim::InProcessIOKit iokit(machine, false);
    platform::sim::InProcessSystemInfo info(machine);
    SMCInventoryReader reader(iokit, info);
    const auto pdtr = reader.probeTelemetryKey("PDTR", std::nullopt);
    // Prints the whole record as JSON when the status is not as expected.
    EXPECT_EQ(pdtr.status, Status::readableUnvalidated) << pdtr.toJson().dump();
    EXPECT_EQ(pdtr.typeName, "flt ");
    EXPECT_EQ(pdtr.dataSize, 4);
    const auto current = reader.probeTelemetryKey("B0AC", std::nullopt);
    ASSERT_TRUE(current.decodedValue);
    // The decoded B0AC value must be within 1 of the simulated battery's amperage in milliamps.
    EXPECT_NEAR(*current.decodedValue, machine.batteryState().amperageMa, 1.0);
}

TEST(SMCKeyMetadataTest, KeyedJsonLeavesOutAbsentOptionals) {
    // typeCode for "flt " is 0x666C7420 = 1718383648: the four characters packed high byte first.
    SMCKeyMetadata m{.key = "PDTR", .typeName = "flt ", .typeCode = code("flt "), .dataSize = 4,
                     .status = Status::readableUnvalidated, .driverResult = 0, .decodedValue = 1.5};
    const auto j = m.toJson();
    // Only the optionals that are set appear in the JSON; attributes is not set here but is still
    // written as 0.
    EXPECT_EQ(j.dump(), R"({"key":"PDTR","typeName":"flt ","typeCode":1718383648,"dataSize":4,"attributes":0,)"
                        R"("status":"readableUnvalidated","driverResult":0,"decodedValue":1.5})");
    // The record round-trips through JSON unchanged.
    EXPECT_EQ(SMCKeyMetadata::fromJson(j), m);

    auto unknown = j;
    // An unknown status name or a wrongly typed optional makes fromJson return no record instead
    // of skipping the field.
    unknown["status"] = "ValidZero";
    EXPECT_FALSE(SMCKeyMetadata::fromJson(unknown));
    auto wrongType = j;
    wrongType["decodeNote"] = 3;
    EXPECT_FALSE(SMCKeyMetadata::fromJson(wrongType));
}

}  // namespace
}  // namespace kelvara::app
