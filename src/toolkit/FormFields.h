#pragma once

class QWidget;

// Sizing shared by the parameter forms: fields that keep a preferred width where there is
// room and narrow down to a least width, pop-ups never narrower than the titles of their
// choices, and a scroll area for a form whose rows may be higher than its page.
namespace FormFields {

// Gives a field its height and a width between `least` and `preferred` (its maximum).
void sizeField(QWidget *field, int height, int preferred, int least);
// Widens the pop-ups that sizeField sized on form where the titles of their choices, in the
// interface language, need more room before the arrow. Called once the choices are filled.
void fitChoices(QWidget *form);
// A scroll area filling form that scrolls its content up and down only; the content
// always takes the area's width, so its layout must not ask for more (no size constraint).
// Answers the content widget.
QWidget *makeVerticalScroll(QWidget *form);

} // namespace FormFields
