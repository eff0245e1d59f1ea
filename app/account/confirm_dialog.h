#pragma once

#include "platform/toolkit/ui/icon.h"

#include <QObject>
#include <QString>

#include <functional>

class QWidget;

namespace qm {

class DialogBody;

// A question before something that cannot be undone (signing out, losing a guest's data):
// an icon and a title, the message, and the cancel and confirm buttons. Cancel closes it;
// confirm only reports, so the asker decides whether and when it closes. It lives as long
// as the dialog's body.
class ConfirmDialog : public QObject {
    Q_OBJECT
public:
    struct Texts {
        QString title;
        QString message;
        QString cancel;
        QString confirm;
    };

    ConfirmDialog(const QString& keyPrefix, ui::Icon icon, Texts texts);

    DialogBody* body() const { return m_body; }

    // Opens the dialog over the root of `context`; `onConfirm` runs for each confirm tap.
    static ConfirmDialog* open(QWidget* context, const QString& keyPrefix, ui::Icon icon, Texts texts,
                               std::function<void(ConfirmDialog*)> onConfirm);

    void close();

Q_SIGNALS:
    void confirmed();

private:
    DialogBody* m_body;
};

}  // namespace qm
