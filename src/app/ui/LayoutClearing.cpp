/*
 * Empties a layout depth-first, detaching each widget except keep, deferring its deletion, and
 * deleting every layout item taken out.
 */
#include "app/ui/LayoutClearing.h"

#include <QLayout>
#include <QWidget>

namespace kelvara::ui {

void clearLayout(QLayout* layout, QWidget* keep) {
    while (auto* item = layout->takeAt(0)) {
        if (auto* w = item->widget(); w && w != keep) {
            w->hide();
            w->setParent(nullptr);
            w->deleteLater();
        }
        if (auto* child = item->layout()) clearLayout(child, keep);
        delete item;
    }
}

}  // namespace kelvara::ui
