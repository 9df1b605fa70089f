#pragma once
// The look of the settings' sliders and check boxes, drawn from the palette
// so that their parts keep 3:1 against the window in either appearance: a
// rounded groove with the filled part in the accent and a round knob; a box
// whose outline reads, filled with the accent when checked; the
// accent-filled primary buttons, their symbol in their label's colour; a
// button's menu arrow in its label's colour; and flat buttons that show the
// keyboard's focus ring inside their edge.
class QPushButton;
class QWidget;

namespace kelvara::ui {

void applyControlStyle(QWidget* control);
// The prominent button of a page or sheet: filled with the accent, its
// label in the colour that reads on it (4.5:1), bold.
void applyPrimaryButtonStyle(QPushButton* button);

}  // namespace kelvara::ui
