#pragma once
// Small drawing pieces the general, panel and menu-bar pages share: fonts
// by point size, plain-text labels in the palette's tones, the colours the
// pages name and their section cards.
#include <QColor>
#include <QFont>
#include <QString>
#include <QPushButton>
#include <QSlider>
#include <QVBoxLayout>
#include <QWidget>
#include <functional>
#include <optional>
#include <string>
#include <vector>

#include "app/settings/SettingsCard.h"
#include "app/settings/TintLabel.h"

namespace kelvara::app::page {

inline const QColor kOrange{255, 149, 0};
inline const QColor kGreen{52, 199, 89};
inline const QColor kRed{255, 59, 48};
inline const QColor kBlue{0, 122, 255};

QFont font(double size, QFont::Weight weight = QFont::Normal);

// The opacity of the text colour these pages draw secondary text and symbols at.
constexpr double kSecondary = 0.55;
inline constexpr Tone kSecondaryText{Tint::primary, kSecondary};

// A label in tone, or in a fixed colour.
TintLabel* label(const std::string& text, double size, QFont::Weight weight, Tone tone, QWidget* parent,
                 std::optional<QColor> fixed = std::nullopt, bool wraps = false);

// A horizontal slider in the pages' control style, moving one step at a time.
QSlider* slider(int from, int to, QWidget* parent);

// The palette's accent colour of w.
QColor accent(const QWidget* w);
bool isDark(const QWidget* w);

// A plain button of a symbol and a text, optionally on a filled rounded
// rectangle (the pages' pill buttons). Colours: the accent, the text colour,
// or a fixed one.
class PillButton final : public QWidget {
public:
    struct Style {
        double textSize = 12;
        double symbolSize = 11;
        double spacing = 6;
        double padX = 12;
        double padY = 6;
        double radius = 8;
        // Fill at this opacity of the tint; none: no fill.
        std::optional<double> fillOpacity;
        enum class Tint { accent, text, fixed } tint = Tint::text;
        QColor fixed;
        // The fill's own tint when it differs from the text's (gray fills).
        std::optional<QColor> fillColor;
    };
    PillButton(std::string symbol, std::string text, Style style, std::function<void()> action, QWidget* parent);
    void setSymbol(std::string symbol);
    void setText(std::string text);
    const std::string& text() const { return text_; }
    void click();
    QSize sizeHint() const override;
    QSize minimumSizeHint() const override { return sizeHint(); }

protected:
    void paintEvent(QPaintEvent* event) override;
    void mouseReleaseEvent(QMouseEvent* event) override;
    void changeEvent(QEvent* event) override;

private:
    QColor tint() const;
    std::string symbol_;
    std::string text_;
    Style style_;
    std::function<void()> action_;
};

// A rounded rectangle behind its children, filled with the palette's base
// colour (or a fixed one) at an opacity, optionally outlined.
class RoundedPanel : public QWidget {
public:
    RoundedPanel(double radius, double fillOpacity, QWidget* parent, std::optional<QColor> fill = std::nullopt);
    void setFill(std::optional<QColor> fill, double opacity);
    void setBorder(std::optional<QColor> color, double width);

protected:
    void paintEvent(QPaintEvent* event) override;

private:
    double radius_;
    double fillOpacity_;
    std::optional<QColor> fill_;
    std::optional<QColor> border_;
    double borderWidth_ = 1;
};

// A segmented control: one checkable segment per label. Only a user's
// click reports; showing a selection (or none) reports nothing.
class SegmentedControl final : public QWidget {
public:
    SegmentedControl(const std::vector<std::string>& labels, std::function<void(std::size_t)> onChoose,
                     QWidget* parent);
    void setSelected(std::optional<std::size_t> index);
    std::optional<std::size_t> selected() const;
    void choose(std::size_t index);

private:
    std::vector<QPushButton*> segments_;
    std::function<void(std::size_t)> onChoose_;
};

// A card of the settings pages, gray-outlined, headed by its section's
// header, with spacing between the children of its column.
SettingsCard* sectionCard(QWidget* parent, int spacing, const std::string& title, const std::string& icon,
                          const std::string& description);

}  // namespace kelvara::app::page
