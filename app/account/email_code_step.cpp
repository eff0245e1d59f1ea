/*
 * Merges the resend countdown and the error text into one changed signal; the countdown's own
 * signal is forwarded as it comes.
 */
#include "app/account/email_code_step.h"

#include "app/account/resend_countdown.h"

namespace qm {

EmailCodeStep::EmailCodeStep(QObject* parent) : QObject(parent), m_countdown(new ResendCountdown(this)) {
    connect(m_countdown, &ResendCountdown::changed, this, &EmailCodeStep::changed);
}

void EmailCodeStep::setError(const QString& error) {
    // exchange hands back the old text, so setting the same error again emits nothing.
    if (std::exchange(m_error, error) == error) return;
    Q_EMIT changed();
}

int EmailCodeStep::countdown() const { return m_countdown->seconds(); }

void EmailCodeStep::codeSent() { m_countdown->start(); }

}  // namespace qm
