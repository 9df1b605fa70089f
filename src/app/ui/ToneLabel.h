#pragma once
// A plain-text label drawn either in a fixed colour or in the text colour of
// the palette it has when it paints, at an opacity. Nothing is fixed at
// build time, so the label follows a light or dark switch made later.
#include <QColor>
#include <QLabel>
#include <optional>

namespace kelvara::ui {

// The opacity secondary text is drawn at.
inline constexpr double kSecondaryOpacity = 0.55;

class ToneLabel final : public QLabel {
public:
    // opacity: of the palette's text colour (1: primary text).
    ToneLabel(const QString& text, double opacity, QWidget* parent = nullptr);

    // Back to the palette's text colour at opacity.
    void setOpacity(double opacity);
    void setFixedColor(const QColor& color);
    QColor color() const;

protected:
    void paintEvent(QPaintEvent* event) override;

private:
    double opacity_;
    std::optional<QColor> fixed_;
};

}  // namespace kelvara::ui
