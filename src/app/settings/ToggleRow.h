#pragma once
// One on/off setting: its title, an explanation that wraps onto as many
// lines as it needs, and a small switch at the trailing edge, level with
// the title. Texts are shown exactly as given.
#include <QWidget>
#include <string>

#include "app/settings/BoolBinding.h"

namespace kelvara::app {

class SwitchControl;
class TintLabel;

class ToggleRow final : public QWidget {
public:
    static constexpr int kVerticalPadding = 2;
    static constexpr int kSpacing = 12;
    static constexpr int kTextSpacing = 2;
    static constexpr double kTitleSize = 13;
    static constexpr double kSubtitleSize = 11;

    ToggleRow(const std::string& title, const std::string& subtitle, BoolBinding isOn, QWidget* parent = nullptr);

    // Shows the bound value again; writes nothing.
    void sync();

    SwitchControl* toggle() const { return switch_; }
    TintLabel* titleLabel() const { return title_; }
    TintLabel* subtitleLabel() const { return subtitle_; }

private:
    BoolBinding isOn_;
    TintLabel* title_;
    TintLabel* subtitle_;
    SwitchControl* switch_;
};

}  // namespace kelvara::app
