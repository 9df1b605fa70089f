#pragma once
// The panel's top row: the limit pill (or its number field), then the
// discharge, full-charge and settings buttons. A thin drawing of
// ChargeControlHeaderModel; sync() redraws it from the model.
#include <QWidget>

#include "app/panel/ChargeControlHeaderModel.h"

class QLineEdit;

namespace kelvara::app {

class HeaderButton;

class ChargeControlHeader final : public QWidget {
    Q_OBJECT
public:
    ChargeControlHeader(ChargeControlHeaderModel& model, QWidget* parent = nullptr);

    void sync();
    void setReduced(bool reduced);

    // For tests: the parts a person clicks and types into.
    HeaderButton* pill() const { return pill_; }
    QLineEdit* field() const { return field_; }
    HeaderButton* dischargeButton() const { return discharge_; }
    HeaderButton* fullChargeButton() const { return fullCharge_; }
    HeaderButton* settingsButton() const { return settings_; }

protected:
    bool eventFilter(QObject* watched, QEvent* event) override;

private:
    void beginEditing();
    void commit();

    ChargeControlHeaderModel& model_;
    HeaderButton* pill_;
    QWidget* fieldBox_;
    QLineEdit* field_;
    HeaderButton* discharge_;
    HeaderButton* fullCharge_;
    HeaderButton* settings_;
    bool syncing_ = false;
};

}  // namespace kelvara::app
