#include "app/settings/DestructiveConfirmation.h"

#include <QLabel>
#include <QPushButton>

#include "app/ui/WindowAppearance.h"

namespace kelvara::app {

DestructiveConfirmation::DestructiveConfirmation(const QString& text, const QString& informative,
                                                 const QString& destructive, const QString& cancel, QWidget* parent)
    : QMessageBox(QMessageBox::Warning, text, text, QMessageBox::NoButton, parent) {
    ui::followParentAppearance(this);
    setTextFormat(Qt::PlainText);
    if (!informative.isEmpty()) setInformativeText(informative);
    destructive_ = addButton(destructive, QMessageBox::DestructiveRole);
    cancel_ = addButton(cancel, QMessageBox::RejectRole);
    setDefaultButton(cancel_);
    setEscapeButton(cancel_);
    // The box sizes itself to the least width of its labels, and a Chinese
    // message may break after any character: the message asks for its width
    // on one line, up to the measure.
    auto* message = findChild<QLabel*>("qt_msgbox_informativelabel");
    if (!message) message = findChild<QLabel*>("qt_msgbox_label");
    if (message) message->setMinimumWidth(textWidth(message->fontMetrics().horizontalAdvance(message->text())));
}

bool DestructiveConfirmation::confirmed() const { return clickedButton() == destructive_; }

}  // namespace kelvara::app
