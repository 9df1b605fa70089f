#pragma once
// The appearance as Qt's palette says it: dark when the window colour is
// darker than the text colour. Follows palette changes.
#include <QObject>

#include "app/ui/Appearance.h"

namespace kelvara::ui {

class QtAppearanceSource final : public QObject, public AppearanceSource {
    Q_OBJECT
public:
    explicit QtAppearanceSource(QObject* parent = nullptr);
    static Appearance fromPalette();

protected:
    bool eventFilter(QObject* watched, QEvent* event) override;
};

}  // namespace kelvara::ui
