#pragma once
// The shortcuts page's rules: the texts for the system version, the sixteen
// rows in the page's order, and the open button's flow with its hint.
#include <functional>
#include <string>
#include <vector>

namespace kelvara::app {

struct ShortcutsActionRow {
    std::string symbol;
    std::string title;
    std::string explanation;
};

class ShortcutsSettingsModel {
public:
    static constexpr const char* kShortcutsURL = "shortcuts://";
    static constexpr const char* kOpenFailedHint = "无法打开「快捷指令」，请手动从「应用程序」文件夹启动。";

    // systemMajorVersion: the running macOS; open asks the workspace and says
    // whether the system took the address.
    ShortcutsSettingsModel(int systemMajorVersion, std::function<bool(const std::string&)> open)
        : supported_(systemMajorVersion >= 13), open_(std::move(open)) {}

    bool listShown() const { return supported_; }
    std::string headerNotice() const;
    // Shown in place of the list on older systems.
    static constexpr const char* kUnsupportedText = "当前系统不支持。";
    static const std::vector<ShortcutsActionRow>& rows();

    bool openFailed() const { return openFailed_; }
    void openShortcutsApp();

private:
    bool supported_;
    std::function<bool(const std::string&)> open_;
    bool openFailed_ = false;
};

}  // namespace kelvara::app
