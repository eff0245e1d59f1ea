#include "platform/toolkit/ui/form.h"

#include "platform/toolkit/ui/text_field.h"

#include <QChildEvent>

namespace qm::ui {

Form::Form(QWidget* parent) : QWidget(parent) {}

bool Form::validate() {
    bool ok = true;
    // Every field is checked, not just up to the first failure, so all errors show at once.
    for (auto* field : findChildren<TextField*>()) ok = field->validate() && ok;
    return ok;
}

void Form::childEvent(QChildEvent* event) {
    QWidget::childEvent(event);
    if (event->type() == QEvent::ChildPolished) connectFields();
}

void Form::showEvent(QShowEvent* event) {
    QWidget::showEvent(event);
    connectFields();
}

void Form::connectFields() {
    for (auto* field : findChildren<TextField*>())
        connect(field, &TextField::submitted, this, &Form::onFieldSubmitted, Qt::UniqueConnection);
}

void Form::onFieldSubmitted() {
    if (validate()) Q_EMIT submitted();
}

}  // namespace qm::ui
