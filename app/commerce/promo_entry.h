#pragma once

#include <QString>

#include <optional>

namespace qm {

class AppLocalizations;

// The promo code box: the text typed, the code the service accepted with its discount, the
// error under the box and whether a code is being applied.
class PromoEntry {
public:
    enum class Request { badFormat, busy, send };

    void setText(const QString& text) { m_text = text; }
    // "Apply": a text that is no code gets the format error, a code is sent unless one is on
    // its way already. The code to send is pending() once this says send.
    Request requestApply(const AppLocalizations& texts);
    const QString& pending() const { return m_pending; }
    void accepted(std::optional<qint64> percent);
    void refused(const QString& error);
    // The payment's own answer may name the discount it applied.
    void setPercent(qint64 percent) { m_percent = percent; }
    // Removed by the user, or a new order: no code, no text, no error.
    void clear();
    // The sheet closed.
    void wipeText() { m_text.clear(); }

    const QString& text() const { return m_text; }
    const std::optional<QString>& code() const { return m_code; }
    const std::optional<qint64>& percent() const { return m_percent; }
    const std::optional<QString>& error() const { return m_error; }
    bool isApplying() const { return m_applying; }
    bool coversAll() const { return m_percent == 100; }
    // A cashback is credited when a code is applied and the discount is below 100 %.
    bool cashbackCredited() const { return m_code && m_percent.value_or(0) < 100; }

private:
    QString m_text;
    QString m_pending;
    std::optional<QString> m_code;
    std::optional<qint64> m_percent;
    std::optional<QString> m_error;
    bool m_applying = false;
};

}  // namespace qm
