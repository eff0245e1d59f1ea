/*
 * Lays out the page that asks for an e-mailed code and keeps it in step with an EmailCodeStep. The
 * step holds the error and the countdown; its changed signal runs refresh(), which copies both
 * into the views. Typing goes the other way: an edit in the boxes clears the step's error. Sending
 * and checking are left to the owner, who gets signals for a full code, the verify button and the
 * resend link.
 */
#include "app/account/code_verify_panel.h"

#include "app/kit/icon_disc.h"
#include "app/kit/text.h"
#include "app/account/account_font.h"
#include "app/account/account_buttons.h"
#include "app/account/code_input.h"
#include "app/account/email_code_step.h"
#include "app/account/link_label.h"
#include "app/account/texts_of.h"
#include "app/kit/tappable.h"
#include "app/l10n/app_localizations.h"
#include "app/kit/responsive_metrics.h"
#include "platform/toolkit/ui/message_bar_host.h"

#include <QVBoxLayout>

namespace qm {

CodeVerifyPanel::CodeVerifyPanel(const AppLocalizations& t, Config config, EmailCodeStep* step, QWidget* parent)
    : QWidget(parent), m_config(std::move(config)), m_step(step) {
    // The body reads m_config, since config has been moved from in the initialiser list.
    const auto accent = m_config.danger ? Text::error() : Text::primary();
    auto* icon = new IconDisc(m_config.danger ? dangerDiscStyle() : heroDiscStyle(), ui::Icon::material(u"mail"));
    auto* title = new Text(t.verifyEmail(), accountFont(26, QFont::Bold), Text::onSurface());
    auto* sentTo = new Text(t.codeSentTo(), accountFont(15), Text::onSurface(0.7));
    auto* address = new Text(m_config.address, accountFont(15, QFont::DemiBold), accent);
    address->setObjectName(m_config.keyPrefix + QStringLiteral("-address"));
    QFont italic = accountFont(13);
    italic.setItalic(true);
    auto* hint = new Text(t.emailDelayHint(), italic, Text::onSurface(0.5));
    hint->setWordWrap(true);
    for (Text* label : {title, sentTo, address, hint}) label->setAlignment(Qt::AlignCenter);

    m_code = new CodeInput;
    m_code->setObjectName(m_config.keyPrefix + QStringLiteral("-code"));
    if (m_config.danger) m_code->setAccent(CodeInput::Accent::error);
    // The error is cleared in the step, not in the label, so the label and the box borders change
    // only through refresh(). m_step turns null if the step is destroyed first.
    connect(m_code, &CodeInput::codeChanged, this, [this] {
        if (m_step) m_step->setError(QString());
    });
    // The signal's code argument is dropped here; a receiver reads it from codeInput()->code().
    connect(m_code, &CodeInput::completed, this, &CodeVerifyPanel::completed);
    m_error = new Text(QString(), accountFont(14, QFont::Normal, 1.2), Text::error());
    m_error->setAlignment(Qt::AlignCenter);
    m_error->setWordWrap(true);
    m_error->setObjectName(m_config.keyPrefix + QStringLiteral("-code-error"));
    m_error->hide();

    auto* column = new QVBoxLayout(this);
    column->setContentsMargins(0, 0, 0, 0);
    column->setSpacing(int(scaledSpacing(12)));
    column->addWidget(icon, 0, Qt::AlignHCenter);
    for (QWidget* part : QList<QWidget*>{title, sentTo, address, hint, m_code, m_error}) column->addWidget(part);
    // Without the button m_button stays null, and setBusy() then does nothing.
    if (m_config.withButton) {
        m_button = new Button(m_config.keyPrefix + QStringLiteral("-verify"), m_config.buttonLabel,
                              accountActionStyle(m_config.danger ? ActionTone::danger : ActionTone::primary), [this] { Q_EMIT verifyRequested(); });
        column->addWidget(m_button);
    }
    m_resendLink = linkLabel(m_config.keyPrefix + QStringLiteral("-resend"), t.resendCode(), [this] {
        Q_EMIT resendRequested();
    }, accent);
    ui::keepClearOfMessageBars(m_resendLink);
    m_countdown = new Text(QString(), accountFont(14), Text::onSurface(0.5));
    m_countdown->setObjectName(m_config.keyPrefix + QStringLiteral("-countdown"));
    m_countdown->setAlignment(Qt::AlignCenter);
    column->addWidget(m_resendLink, 0, Qt::AlignHCenter);
    column->addWidget(m_countdown);
    connect(step, &EmailCodeStep::changed, this, &CodeVerifyPanel::refresh);
    // Comes last because refresh() uses m_error, m_code, m_resendLink and m_countdown, which have
    // no value until they are created above.
    refresh();
}

void CodeVerifyPanel::refresh() {
    // A destroyed step counts as no error and a countdown of 0, so the resend link shows.
    const QString error = m_step ? m_step->error() : QString();
    m_error->setText(error);
    m_error->setVisible(!error.isEmpty());
    m_code->setHasError(!error.isEmpty());
    const int seconds = m_step ? m_step->countdown() : 0;
    // Link and countdown exclude each other: 30 shows the countdown text, 0 the link.
    const bool counting = seconds >= 1;
    m_resendLink->setVisible(!counting);
    m_countdown->setVisible(counting);
    // The texts are looked up again here, as the constructor's reference is not kept.
    if (counting) m_countdown->setText(textsOf(this).resendCodeIn(QString::number(seconds)));
}

void CodeVerifyPanel::setBusy(bool busy) {
    if (m_button) m_button->setBusy(busy);
}

}  // namespace qm
