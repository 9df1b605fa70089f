#pragma once
// The rules of the panel's top row: the limit pill that turns into a small
// number field, and the discharge, full-charge and settings buttons. Plain
// C++: the engine's state comes in as values, its operations as callbacks.
#include <cstdint>
#include <functional>
#include <optional>
#include <string>

namespace kelvara::app {

struct ChargeControlHeaderInput {
    std::int64_t chargeLimit = 80;
    bool autoDischargeEnabled = false;
    std::int64_t fullChargeRestoreLimit = 80;
    // The lowest limit the user may choose (the charge bar's lower bound).
    int lowerBound = 80;
    // The helper link answers; discharging needs it.
    bool isConnected = false;
};

struct ChargeControlHeaderActions {
    std::function<void(std::int64_t)> setChargeLimit;
    std::function<void(bool)> setAutoDischarge;
    std::function<void()> toggleFullCharge;
    std::function<void()> openSettings;
};

class ChargeControlHeaderModel {
public:
    static constexpr double kHeight = 30;
    static constexpr double kPillPadding = 9;
    static constexpr double kFieldPadding = 8;
    static constexpr double kFieldWidth = 36;
    static constexpr double kInactiveForeground = 0.85;
    static constexpr double kDisabledOpacity = 0.45;
    static constexpr double kActiveCapsuleWhite = 0.95;
    static constexpr const char* kSettingsSymbol = "square.grid.2x2";
    static constexpr const char* kSettingsTooltip = "打开设置";

    // How a header button is drawn and what it says.
    struct Button {
        std::string title;
        std::string symbol;
        bool active = false;   // accent foreground on a near-white capsule
        bool enabled = true;
        double opacity = 1.0;
        std::string tooltip;
    };

    // 80 on the system's native limit; 20 when lower limits are allowed; else 80.
    static int lowerBound(bool nativeLimitSupported, bool allowChargeLimitsBelow80);

    explicit ChargeControlHeaderModel(ChargeControlHeaderActions actions = {});

    void setInput(ChargeControlHeaderInput input) { input_ = input; }
    const ChargeControlHeaderInput& input() const { return input_; }

    // Set and cleared by the charge bar while its handle is dragged.
    void setLimitDragPreview(std::optional<int> preview) { limitDragPreview_ = preview; }
    std::optional<int> limitDragPreview() const { return limitDragPreview_; }

    // The pill.
    std::int64_t shownLimit() const;
    std::string pillText() const;
    std::string pillTooltip() const;

    // The field: a click on the pill opens it with the committed limit.
    bool editingLimit() const { return editingLimit_; }
    const std::string& limitDraft() const { return limitDraft_; }
    void beginEditing();
    // Stores what the field keeps of the typed text and returns it.
    const std::string& setLimitDraft(const std::string& text);
    // Return, loss of focus: a readable draft is clamped and sent; the field
    // closes in every case. Does nothing while the field is closed.
    void commitLimitDraft();
    // Escape: closes the field without committing.
    void cancelEditing();

    Button dischargeButton() const;
    Button fullChargeButton() const;
    void pressDischarge();
    void pressFullCharge();
    void pressSettings();

private:
    ChargeControlHeaderActions actions_;
    ChargeControlHeaderInput input_;
    std::optional<int> limitDragPreview_;
    bool editingLimit_ = false;
    std::string limitDraft_;
};

}  // namespace kelvara::app
