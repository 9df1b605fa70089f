#pragma once
// The rules of the charge bar: its state, colours, texts and geometry, and
// how a pointer becomes a charge limit. It owns no charge policy: a drag
// previews the whole-number limit under the pointer and a release commits
// it through the callbacks. Geometry is y-up in the bar's own 35 pt box.
#include <functional>
#include <optional>
#include <string>
#include <vector>

#include "app/model/BatteryStatus.h"
#include "app/panel/MenuBarChargeState.h"
#include "app/ui/Appearance.h"
#include "app/ui/Color.h"
#include "app/ui/Rect.h"

namespace kelvara::app {

struct BatteryPercentageBarInput {
    BatteryStatus status;
    bool isDischarging = false;
    int chargeLimit = 80;  // committed
    double lowerBound = 80;
    double upperBound = 100;
    bool isSailing = false;
    ui::Appearance appearance = ui::Appearance::light;
};

class BatteryPercentageBarModel {
public:
    static constexpr double kHeight = 35;
    static constexpr double kBarHeight = 24;
    static constexpr double kBarOffset = 5.5;
    static constexpr double kInset = 3;
    static constexpr double kHandleWidth = 5;
    static constexpr double kHandleRadius = 3;
    static constexpr double kHitOutset = 6;
    static constexpr double kChargingWatts = 0.5;
    static constexpr const char* kAccessibilityLabel = "充电限制";
    static constexpr const char* kSailingSymbol = "paperplane.fill";
    static constexpr const char* kSailingText = "航海模式已激活";

    struct GlyphElement {
        enum class Kind { plug, symbol, bar };
        Kind kind = Kind::bar;
        std::string symbol;
        double fontSize = 0;
        ui::Size size;  // plug frame or bar size
        bool operator==(const GlyphElement&) const = default;
    };
    struct StateGlyph {
        std::vector<GlyphElement> elements;
        std::string text;  // tooltip and accessibility label
    };

    using LimitChange = std::function<void(int)>;
    using LimitPreviewChange = std::function<void(std::optional<int>)>;

    BatteryPercentageBarModel(LimitChange onLimitChange, LimitPreviewChange onLimitPreviewChange = {});

    void setInput(BatteryPercentageBarInput input) { input_ = std::move(input); }
    const BatteryPercentageBarInput& input() const { return input_; }

    std::optional<int> draggingLimit() const { return draggingLimit_; }
    int shownLimit() const { return draggingLimit_.value_or(input_.chargeLimit); }

    MenuBarChargeState chargeState() const;
    ui::Color fillColor() const;
    StateGlyph stateGlyph() const;

    // "57%"; "—" for a percentage that is not a finite number.
    std::string percentageText() const;
    double fillWidth(double width) const;
    static double limitX(double value, double width);
    ui::Rect track(double width) const { return {0, kBarOffset, width, kBarHeight}; }
    ui::Rect handle(double width) const;
    // The bar's 24 pt frame grown by 6 pt on every side.
    bool hitTest(double x, double y, double width) const;

    // The limit for a pointer at x: scaled, clamped to the range, rounded.
    int limitForPointer(double x, double width) const;
    // A drag change (the press counts as one) and the release.
    void pointerMoved(double x, double width);
    void pointerReleased(double x, double width);

    std::string accessibilityValue() const;
    std::string tooltip() const;
    void accessibilityIncrement() { adjust(+1); }
    void accessibilityDecrement() { adjust(-1); }

private:
    void adjust(int step);
    std::pair<double, double> bounds() const;
    std::string cutPercentage() const;

    BatteryPercentageBarInput input_;
    LimitChange onLimitChange_;
    LimitPreviewChange onLimitPreviewChange_;
    std::optional<int> draggingLimit_;
};

}  // namespace kelvara::app
