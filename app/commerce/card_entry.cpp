/*
 * Holds the card texts with the brand and validity derived from them. Each text setter stores its
 * text, recomputes the results and reports whether one changed; the number and expiry setters also
 * name the next field once theirs is full.
 */
#include "app/commerce/card_entry.h"

#include "app/commerce/card_entry_rules.h"

#include <utility>

namespace qm {

CardEdit CardEntry::setNumber(const QString& text) {
    m_number = text;
    const CardType brand = detectCardBrand(text);
    const bool valid = luhnValid(text);
    CardEdit edit;
    edit.redraw = std::exchange(m_brand, brand) != brand;
    // The exchange stands before the || so that it runs even if the brand changed; the other way
    // round, m_numberValid would keep its old value.
    edit.redraw = std::exchange(m_numberValid, valid) != valid || edit.redraw;
    if (numberComplete(text) && m_focused == CardField::number) edit.moveFocusTo = CardField::expiry;
    return edit;
}

CardEdit CardEntry::setExpiry(const QString& text, QDate today) {
    m_expiry = text;
    const bool valid = qm::expiryValid(text, today);
    CardEdit edit;
    edit.redraw = std::exchange(m_expiryValid, valid) != valid;
    if (expiryComplete(text) && m_focused == CardField::expiry) edit.moveFocusTo = CardField::cvc;
    return edit;
}

CardEdit CardEntry::setCvc(const QString& text) {
    m_cvc = text;
    const bool valid = qm::cvcValid(text, m_brand);
    return {.redraw = std::exchange(m_cvcValid, valid) != valid};
}

bool CardEntry::setFocused(CardField field) { return std::exchange(m_focused, field) != field; }

void CardEntry::wipe() {
    m_number.clear();
    m_expiry.clear();
    m_cvc.clear();
}

}  // namespace qm
