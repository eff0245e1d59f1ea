#include "platform/foundation/alert.h"

#include <QApplication>
#include <QLabel>
#include <QMessageBox>
#include <QPushButton>

namespace qm::foundation {

namespace {

QWidget* sheetParent() {
    if (QWidget* key = QApplication::activeWindow()) return key;
    const auto windows = QApplication::topLevelWidgets();
    for (QWidget* window : windows) {
        if (window->isWindow() && !qobject_cast<QMessageBox*>(window)) return window;
    }
    return nullptr;
}

}  // namespace

QMessageBox* Alert::presentInformational(const QString& title, const QString& message, const QString& buttonText) {
    QWidget* parent = sheetParent();
    if (!parent) return nullptr;
    auto* box = new QMessageBox(parent);
    box->setIcon(QMessageBox::Information);
    box->setTextFormat(Qt::PlainText);
    box->setText(title);
    box->setInformativeText(message);
    // The box gives its format to the main label only; the informative one guesses, and takes
    // markup and links in the message as rich text.
    for (QLabel* label : box->findChildren<QLabel*>()) {
        if (label->text() == message) label->setTextFormat(Qt::PlainText);
    }
    box->addButton(buttonText, QMessageBox::AcceptRole);
    box->setWindowModality(Qt::WindowModal);
    box->setAttribute(Qt::WA_DeleteOnClose);
    box->open();
    return box;
}

}  // namespace qm::foundation
