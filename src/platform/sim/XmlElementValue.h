#pragma once
// The value an element of an XML property list holds, read from its text as
// the format defines it and nothing looser: decimal integers, dates in UTC
// to the second, base64 with its padding at the end only. Text that reads
// no other way gives no value, and says why.
#include <optional>
#include <string_view>

#include "platform/PropertyValue.h"
#include "platform/sim/PreferencesEntry.h"

namespace kelvara::platform::sim {

// XML's whitespace: space, tab, CR and LF.
bool isXmlSpace(char c);

struct XmlElementValue {
    std::optional<PropertyValue> value;  // set exactly when damage is none
    EntryDamage damage = EntryDamage::none;

    static XmlElementValue kept(PropertyValue value);
    static XmlElementValue dropped(EntryDamage damage);

    // The text of an <integer>, <real>, <date> or <data>, whitespace around
    // it (and, for data, anywhere) left out.
    static XmlElementValue integer(std::string_view text);
    static XmlElementValue real(std::string_view text);
    static XmlElementValue date(std::string_view text);
    static XmlElementValue data(std::string_view text);
};

}  // namespace kelvara::platform::sim
