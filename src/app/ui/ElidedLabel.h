#pragma once
// One line of plain text that never grows past its width: it first shrinks
// its font down to a minimum scale, then cuts the text (at the end or in
// the middle). Drawn in a fixed colour or in the palette's text colour at
// an opacity, read when it paints, so it follows light and dark.
#include <QColor>
#include <QFont>
#include <QWidget>
#include <optional>

namespace kelvara::ui {

class ElidedLabel final : public QWidget {
public:
    ElidedLabel(const QString& text, const QFont& font, double opacity = 1, QWidget* parent = nullptr);

    void setText(const QString& text);
    QString text() const { return text_; }
    void setElideMode(Qt::TextElideMode mode);
    // 1: never shrinks; 0.7: may shrink to 70 % before cutting.
    void setMinimumScale(double scale);
    void setFixedColor(const QColor& color);
    // The text as it is drawn at the current width.
    QString shownText() const;
    // The font size it is drawn at, after any shrinking.
    double shownFontSize() const;
    QSize sizeHint() const override;
    QSize minimumSizeHint() const override;

protected:
    void paintEvent(QPaintEvent* event) override;

private:
    QFont fittedFont() const;

    QString text_;
    QFont font_;
    double opacity_;
    std::optional<QColor> fixed_;
    Qt::TextElideMode mode_ = Qt::ElideRight;
    double minimumScale_ = 1;
};

}  // namespace kelvara::ui
