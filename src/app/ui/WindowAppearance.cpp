#include "app/ui/WindowAppearance.h"

#include <QPalette>
#include <QWidget>

namespace kelvara::ui {

void followParentAppearance(QWidget* window) {
    window->setAttribute(Qt::WA_WindowPropagation);
    // An empty palette resolves every role from the parent again.
    window->setPalette(QPalette());
}

}  // namespace kelvara::ui
