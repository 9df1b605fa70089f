#pragma once
// The general settings page ("其他"): its state, the rules of the display
// cards, the quick actions (reset, settings file, debug file) and the
// support card, the helper and MagSafe cards. The page draws this and
// reports what the user did. Main thread.
#include <optional>
#include <string>
#include <vector>

#include "app/model/AccentColorChoice.h"
#include "app/model/AppLanguage.h"
#include "app/model/AppearanceMode.h"
#include "app/model/MagSafeLEDMode.h"
#include "app/model/RightClickBehavior.h"
#include "app/settings/AppearanceServices.h"
#include "app/settings/SupportCategory.h"
#include "base/Lifetime.h"
#include "base/Published.h"

namespace kelvara::app {

// One switch row of a display card.
struct DisplayRow {
    const char* title;
    const char* subtitle;
    Published<bool> SettingsManager::*preference;
};

struct DisplayCard {
    const char* member;
    const char* title;
    const char* symbol;
    const char* description;
    std::vector<DisplayRow> rows;
};

// The page's cards, top to bottom.
struct AppearanceCard {
    const char* member;
    // 0 for the flip-dock card, which brings its own chrome.
    double spacing;
};

class AppearanceModel {
public:
    static constexpr const char* kTitle = "外观";
    static constexpr const char* kResetFeedback = "已恢复默认设置（充电限制等硬件状态需在对应页面重新设定）";
    static constexpr const char* kCopiedFeedback = "诊断信息已复制到剪贴板";
    static constexpr const char* kShortcutsURL = "shortcuts://";

    explicit AppearanceModel(AppearanceServices services);
    AppearanceModel(const AppearanceModel&) = delete;
    AppearanceModel& operator=(const AppearanceModel&) = delete;

    const AppearanceServices& services() const { return services_; }
    SettingsManager& settings() const { return *services_.settings; }

    static const std::vector<AppearanceCard>& cards();
    // Cards 5 to 9: the display options.
    static const std::vector<DisplayCard>& displayCards();

    // Page state, never stored.
    std::optional<std::string> helperMessage;
    bool showUninstallConfirmation = false;
    std::optional<std::string> quickActionFeedback;
    bool resetAllConfirmation = false;
    SupportCategory supportCategory = SupportCategory::general;
    std::optional<std::string> supportFeedback;
    // Something the page shows changed.
    Signal<> changed;

    // Menu-bar layout card: showing a value never writes.
    std::string itemSpacingLabel() const;
    double itemSpacingSliderValue() const;
    void itemSpacingSliderMoved(double value);
    std::string updateIntervalLabel() const;
    double updateIntervalSliderValue() const;
    void updateIntervalSliderMoved(double value);

    static const char* rightClickLabel(RightClickBehavior behavior);
    static const char* rightClickDescription(RightClickBehavior behavior);
    static const char* accentLabel(AccentColorChoice choice);
    bool isAccentSelected(AccentColorChoice choice) const;
    void chooseAccent(AccentColorChoice choice);
    void openShortcuts();

    // Quick actions.
    void askToResetAll();
    // The dialog's buttons; both close it.
    void confirmResetAll();
    void cancelResetAll();
    void exportSettingsDomain();
    void saveDebugBundle();

    // Support.
    std::string supportDiagnostics() const;
    void chooseSupportCategory(SupportCategory category);
    void openSupportIssue();
    void copyDiagnostics();

    // The helper card.
    bool isHelperInstalled() const;
    std::string helperStatusLine() const;
    bool showsOpenSystemSettings() const;
    void installHelper();
    void installHelperWithAdmin();
    void openLoginItemsSettings();
    void askToUninstallHelper();
    void confirmUninstallHelper();
    void cancelUninstallHelper();

    // System integration and visual effects.
    LoginItemState loginItem() const;
    // The login switch moved to on: the service is asked, and autoLaunch
    // keeps what was asked whatever it answered.
    void loginSwitched(bool on);
    struct Hint {
        const char* symbol;
        enum class Color { green, secondary, orange } color;
        std::string text;
    };
    static std::optional<Hint> loginHint(const LoginItemState& state);
    static const char* appearanceLine(AppearanceMode mode);
    static const char* appearanceLabel(AppearanceMode mode);
    static const char* languageLabel(AppLanguage language);

    // Software update.
    UpdateCheckState updateState() const;
    enum class UpdateResult { none, error, newVersion, upToDate };
    static UpdateResult updateResult(const UpdateCheckState& state);
    // "v" and the feed's version, which may carry its own "v" already.
    static std::string versionText(const std::string& version);
    // The release notes as plain text: markup tags dropped, entities decoded.
    static std::string releaseNotesText(const std::string& notes);
    struct Frequency {
        const char* label;
        std::int64_t seconds;
    };
    static const std::vector<Frequency>& frequencies();
    // The option the stored interval names; none for any other value.
    std::optional<std::size_t> selectedFrequency() const;
    void chooseFrequency(std::size_t index);
    // "从未检查", or the date in the zh-Hans medium date and short time.
    std::string lastCheckText() const;
    static std::string lastCheckText(std::optional<WallTime> date);
    // A check started here: once it ends, the stored last-check date is its.
    void checkForUpdates();
    void openDownloadPage();
    void openReleasesPage();

    // The MagSafe card: every change of the mode while the page lives is
    // sent to the helper; the value current when the page opens is not.
    static const char* magSafeLabel(MagSafeLEDMode mode);
    static const char* magSafeDescription(MagSafeLEDMode mode);

private:
    void notify() { changed.emit(); }
    void writeFile(const std::string& folder, const std::string& prefix, const std::string& json,
                   const char* failurePrefix, const char* successPrefix, bool settingsFile);
    void onMain(std::function<void(AppearanceModel&)> fn);

    AppearanceServices services_;
    std::vector<Subscription> subscriptions_;
    Lifetime lifetime_;
};

}  // namespace kelvara::app
