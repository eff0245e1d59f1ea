#pragma once

#include "platform/toolkit/ui/text_field.h"

#include <QList>
#include <QString>

class QScrollArea;
class QWidget;

namespace qm {

// Pieces the sign-in, registration and deletion forms share.

// What a form field asks for, shown by its leading icon.
enum class FormIcon { user, lock, envelope, gift };

// A text field with its view key, label, leading icon and validator; obscured ones get the
// show/hide toggle.
ui::TextField* formField(const QString& viewKey, const QString& label, FormIcon icon,
                         ui::Obscure obscure = ui::Obscure::No, ui::FieldValidator validator = {});

// The logo at the head of the sign-in and registration forms: 120 square, corners 12.
QWidget* formLogo();

// A scrolling page of `children` in a centred column at most 480 wide, with at least the
// scaled 24 at each side; the scrolled content lets the page background show through.
QScrollArea* formColumn(const QList<QWidget*>& children, double gap);

// Shows `hint` in the empty field only while it has the focus, when its label has floated
// out of the way; resting, the label alone fills the empty field.
void setFocusHint(ui::TextField* field, const QString& hint);

// A one-line text button (links such as "Forgot Password?" and "Sign In").
QWidget* textLink(const QString& viewKey, const QString& label, std::function<void()> onPressed);

}  // namespace qm
