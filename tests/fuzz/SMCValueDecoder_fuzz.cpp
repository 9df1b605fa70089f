// An SMC key's payload as the key inventory reads it: the first four bytes
// name the type, the fifth the integer byte order, the rest is the payload.
#include <cstddef>
#include <cstdint>
#include <string_view>
#include <vector>

#include "app/model/SMCValueDecoder.h"

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
    using kelvara::app::SMCValueDecoder;
    if (size < 5) return 0;
    auto type = SMCValueDecoder::typeCode(std::string_view(reinterpret_cast<const char*>(data), 4));
    if (!type) return 0;
    (void)SMCValueDecoder::typeName(*type);
    const auto order = data[4] & 1 ? SMCValueDecoder::IntegerByteOrder::littleEndian
                                   : SMCValueDecoder::IntegerByteOrder::bigEndian;
    auto result = SMCValueDecoder::decode(std::vector<std::uint8_t>(data + 5, data + size), *type, order);
    if (auto* error = std::get_if<kelvara::app::SMCDecodeError>(&result)) (void)error->text();
    return 0;
}
