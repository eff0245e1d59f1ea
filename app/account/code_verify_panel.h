#pragma once

#include <QPointer>
#include <QWidget>

#include <functional>

namespace qm {

class AppLocalizations;
class CodeInput;
class EmailCodeStep;
class Button;
class Tappable;
class Text;

// The step that asks for the code an e-mail brought: the envelope badge, "Verify Email",
// where the code went, the six boxes with an error line under them, the verify button and
// the resend row (a link, or the countdown while it runs). Registration and account
// deletion share it; the deletion draws it in the error colour. It shows `step` and clears
// its error once the code is typed again.
class CodeVerifyPanel : public QWidget {
    Q_OBJECT
public:
    struct Config {
        QString address;        // shown as the service has it, plain text
        QString buttonLabel;
        QString keyPrefix;      // view keys: <prefix>-code, -verify, -resend
        bool withButton = true; // none without a provider
        bool danger = false;    // the error colour for accents
    };

    CodeVerifyPanel(const AppLocalizations& texts, Config config, EmailCodeStep* step, QWidget* parent = nullptr);

    CodeInput* codeInput() const { return m_code; }
    void setBusy(bool busy);

Q_SIGNALS:
    void verifyRequested();
    void resendRequested();
    void completed();

private:
    void refresh();

    Config m_config;
    QPointer<EmailCodeStep> m_step;
    CodeInput* m_code;
    Text* m_error;
    QPointer<Button> m_button;
    Tappable* m_resendLink;
    Text* m_countdown;
};

}  // namespace qm
