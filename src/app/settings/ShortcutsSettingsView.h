#pragma once
// The shortcuts page: what the application offers to the system's Shortcuts
// app, and a button that opens it. Its rules are ShortcutsSettingsModel's.
#include <QScrollArea>

#include "app/settings/ShortcutsSettingsModel.h"

class QLabel;

namespace kelvara::app {

class TintLabel;

class ShortcutsSettingsView final : public QScrollArea {
public:
    ShortcutsSettingsView(ShortcutsSettingsModel model, QWidget* parent = nullptr);

    QWidget* headerCard() const { return headerCard_; }
    QWidget* actionsCard() const { return actionsCard_; }
    const ShortcutsSettingsModel& model() const { return model_; }
    // What the open button does.
    void openShortcutsApp();
    bool hintShown() const;

private:
    ShortcutsSettingsModel model_;
    QWidget* headerCard_;
    QWidget* actionsCard_;
    TintLabel* hint_;
};

// The page over the process's platform: its system version and workspace.
QWidget* makeShortcutsSettingsView();

}  // namespace kelvara::app
