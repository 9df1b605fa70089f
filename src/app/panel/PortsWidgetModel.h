#pragma once
// The rules of the panel's USB-C ports widget: which ports are shown, the
// concise table's cells and the detailed cards' texts, all from the ports
// of the displayed status. Plain C++; PortsWidgetView only draws it. Outside
// text (the display's product name, vendor names) is carried as plain text
// and never used as a format.
#include <optional>
#include <string>
#include <vector>

#include "app/model/BatteryStatus.h"
#include "app/model/TypeCPortInfo.h"
#include "app/ui/Color.h"

namespace kelvara::app {

struct PortsWidgetModel {
    using Role = TypeCPortInfo::ConnectionIndicatorRole;

    static constexpr double kPortColumn = 108;
    static constexpr double kPowerColumn = 72;
    static constexpr double kDataColumn = 78;
    static constexpr double kProtocolMinimumScale = 0.7;

    struct Row {
        std::string name;
        Role role = Role::idle;
        std::string power;
        std::string data;
        std::string protocol;
        bool operator==(const Row&) const = default;
    };
    struct Profile {
        std::string text;
        bool current = false;
        bool operator==(const Profile&) const = default;
    };
    struct Card {
        std::string symbol;
        Role role = Role::idle;
        std::string name;
        std::string headline;
        std::string subtitle;
        std::optional<std::string> banner;
        std::vector<std::string> measured;  // bullets
        std::optional<std::string> known;   // the identity bullet
        std::optional<std::string> charger;
        std::vector<Profile> profiles;
        bool noEmarker = false;
        bool operator==(const Card&) const = default;
    };

    bool details = false;
    bool empty = true;  // no shown port
    std::vector<Row> rows;
    std::vector<Card> cards;
    bool operator==(const PortsWidgetModel&) const = default;

    static PortsWidgetModel make(const BatteryStatus& displayStatus, bool details);

    // The ports with anything connected or flowing, in their order.
    static std::vector<TypeCPortInfo> shownPorts(const std::vector<TypeCPortInfo>& ports);
    // The live input on the primary inlet ("%+.2f W" below 10 W, "%+.1f W"
    // from 10 W), "--" on every other port or without a live reading.
    static std::string livePowerText(const TypeCPortInfo& port, const std::vector<TypeCPortInfo>& among,
                                     const BatteryStatus& status);
    static std::string liveHeadline(const TypeCPortInfo& port, const std::vector<TypeCPortInfo>& among,
                                    const BatteryStatus& status);
    static std::string portDetailSymbol(const TypeCPortInfo& port, const std::vector<TypeCPortInfo>& among,
                                        const BatteryStatus& status);
    // None: the secondary colour at 55 %.
    static std::optional<ui::Color> indicatorColor(Role role);
    // 65000 → "65", 27500 → "27.5".
    static std::string chargerWattsText(std::int64_t milliwatts);
    static Card card(const TypeCPortInfo& port, const std::vector<TypeCPortInfo>& among, const BatteryStatus& status);
};

}  // namespace kelvara::app
