/*
 * Tracks one promo code from entry to answer. Once requestApply() says send, accepted() or
 * refused() has to follow, since only these end the applying state.
 */
#include "app/commerce/promo_entry.h"

#include "app/commerce/promo_code.h"
#include "app/l10n/app_localizations.h"

namespace qm {

PromoEntry::Request PromoEntry::requestApply(const AppLocalizations& texts) {
    const QString code = m_text.trimmed().toUpper();
    if (!promoPatternMatches(code)) {
        m_error = texts.promoCodeFormat();
        return Request::badFormat;
    }
    if (m_applying) return Request::busy;
    m_applying = true;
    // Kept apart from the text, which may be edited while the request runs; accepted() records
    // this code.
    m_pending = code;
    m_error.reset();
    return Request::send;
}

void PromoEntry::accepted(std::optional<qint64> percent) {
    m_percent = percent;
    m_code = m_pending;
    m_error.reset();
    m_applying = false;
}

void PromoEntry::refused(const QString& error) {
    m_code.reset();
    m_percent.reset();
    m_error = error;
    m_applying = false;
}

void PromoEntry::clear() {
    m_code.reset();
    m_percent.reset();
    m_text.clear();
    m_error.reset();
}

}  // namespace qm
