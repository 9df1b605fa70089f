#pragma once
// Flows the catalogue's chips into left-aligned, wrapped rows (see ChipFlow
// for the rule). Every chip keeps its own size hint; the layout's height
// follows the width it is given.
#include <QLayout>
#include <QList>

namespace kelvara::app {

class ChipFlowLayout final : public QLayout {
public:
    explicit ChipFlowLayout(double spacing, QWidget* parent = nullptr);
    ~ChipFlowLayout() override;

    void addItem(QLayoutItem* item) override;
    QLayoutItem* itemAt(int index) const override;
    QLayoutItem* takeAt(int index) override;
    int count() const override;

    Qt::Orientations expandingDirections() const override;
    bool hasHeightForWidth() const override;
    int heightForWidth(int width) const override;
    QSize sizeHint() const override;
    QSize minimumSize() const override;
    void setGeometry(const QRect& rect) override;

private:
    double spacing_;
    QList<QLayoutItem*> items_;
};

}  // namespace kelvara::app
