#pragma once
// The page "翻盖": panel style presets, the catalogue of panel widgets, the
// panel's animation and the flip dock's options. Every control writes one
// preference; the page keeps only the notice under the presets. Main thread.
#include <functional>
#include <optional>
#include <string>
#include <vector>

#include "app/model/PopoverStylePreset.h"
#include "base/Published.h"

namespace kelvara::app {

class SettingsManager;

struct PresetCard {
    PopoverStylePreset preset;
    const char* title;
    const char* symbol;
    const char* description;
};

struct WidgetRow {
    const char* title;
    const char* subtitle;
    Published<bool> SettingsManager::*flag;
};

class PopoverSettingsModel {
public:
    explicit PopoverSettingsModel(SettingsManager& settings) : settings_(settings) {}

    static const std::vector<PresetCard>& presets();
    static const std::vector<WidgetRow>& widgetRows();

    // Selected when the stored raw value names it; an empty value selects none.
    bool isSelected(PopoverStylePreset preset) const;
    void applyPreset(PopoverStylePreset preset);
    const std::optional<std::string>& stylePresetAppliedNotice() const { return notice_; }

    SettingsManager& settings() { return settings_; }

private:
    SettingsManager& settings_;
    std::optional<std::string> notice_;
};

// The flip dock's card, also shown on the general page.
class FlipDockSectionModel {
public:
    explicit FlipDockSectionModel(SettingsManager& settings) : settings_(settings) {}
    // The two extra switches, the buttons and the hint.
    bool showsOptions() const;
    void resetPosition();
    // Replays the flip dock's animation, whether it is enabled or not.
    static void previewAnimation();

    // The application's handler of "testFlipDockAnimation"; none: nothing
    // happens. Set once at launch, main thread.
    static void setTestAnimationHandler(std::function<void()> handler);

private:
    SettingsManager& settings_;
};

}  // namespace kelvara::app
