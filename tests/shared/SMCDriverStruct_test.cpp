/*
 * Checks SMCDriverStruct's byte layout and packSMCCode. The first test gives each field a distinct
 * value and compares all 80 bytes with the offsets where the driver expects them, in host byte
 * order. The second packs four-character codes with the first character in the high byte and
 * expects 0 for text of any other length.
 */
#include "shared/SMCDriverStruct.h"

#include <gtest/gtest.h>

#include <cstring>

using namespace kelvara::shared;

TEST(SMCDriverStruct, FieldsLandAtTheDriverOffsetsInHostOrder) {
    SMCDriverStruct block;
    // Zeroing first means every byte that is not set below, padding included, must compare equal
    // to the 0 in expected.
    std::memset(&block, 0, sizeof(block));
    block.key = 0x11223344;
    block.keyInfo.dataSize = 0x0000AABB;
    block.keyInfo.dataType = 0x66707432;
    block.keyInfo.dataAttributes = 0xD4;
    block.result = 0x84;
    block.status = 0x01;
    block.command = 9;
    block.bytes[0] = 0xEE;
    block.bytes[31] = 0xFF;

    std::uint8_t raw[80];
    std::memcpy(raw, &block, sizeof(raw));
    std::uint8_t expected[80] = {};
    // The table assumes a little-endian host: 0x11223344 at offset 0 reads 44 33 22 11, and
    // dataSize's two low bytes 0xBB and 0xAA land at 28 and 29.
    const std::pair<int, std::uint8_t> set[] = {{0, 0x44},  {1, 0x33},  {2, 0x22},  {3, 0x11},  {28, 0xBB},
                                                {29, 0xAA}, {32, 0x32}, {33, 0x74}, {34, 0x70}, {35, 0x66},
                                                {36, 0xD4}, {40, 0x84}, {41, 0x01}, {42, 9},    {48, 0xEE},
                                                {79, 0xFF}};
    for (auto [offset, value] : set) expected[offset] = value;
    for (int i = 0; i < 80; ++i) EXPECT_EQ(raw[i], expected[i]) << "offset " << i;
}

TEST(SMCDriverStruct, PacksExactlyFourCharactersFirstCharacterHigh) {
    const struct {
        const char* text;
        std::uint32_t code;
    } cases[] = {
        {"CH0B", 0x43483042}, {"BC0 ", 0x42433020}, {"flt ", 0x666C7420},
        {"", 0},              {"BC0", 0},           {"CH0BX", 0},
    };
    // "CH0B" puts 'C' (0x43) in the top byte and 'B' (0x42) in the lowest; the empty,
    // three-character and five-character texts all give 0.
    for (const auto& c : cases) EXPECT_EQ(packSMCCode(c.text), c.code) << '"' << c.text << '"';
}
