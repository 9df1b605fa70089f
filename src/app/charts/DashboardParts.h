#pragma once
// The small pieces the dashboard's cards are built of: texts in the
// system font at a size and weight, in the text colour or the secondary
// one, and symbols in a tone or a fixed colour. Both follow a palette
// change made later.
#include <QHBoxLayout>
#include <QWidget>
#include <optional>
#include <string>

#include "app/ui/ToneLabel.h"

namespace kelvara::app::dashboard {

inline constexpr double kSecondary = 0.55;

// Plain text.
ui::ToneLabel* text(const std::string& text, double size, QFont::Weight weight, double opacity = 1, QWidget* parent = nullptr);

class Symbol final : public QWidget {
public:
    // Drawn in the palette's text colour at opacity, or in color when given.
    Symbol(std::string name, double size, double opacity, std::optional<QColor> color = std::nullopt,
           QWidget* parent = nullptr);
    void setName(std::string name);
    const std::string& name() const { return name_; }

protected:
    void paintEvent(QPaintEvent* event) override;

private:
    std::string name_;
    double opacity_;
    std::optional<QColor> color_;
};

QHBoxLayout* row(int spacing);

}  // namespace kelvara::app::dashboard
