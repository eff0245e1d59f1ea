#pragma once

#include "app/commerce/card_brand.h"

#include <QDate>
#include <QString>

#include <optional>

namespace qm {

enum class CardField { none, number, expiry, cvc };

// What an edit of the card form calls for: a redraw (a brand or a validity changed) and the
// field the focus moves on to.
struct CardEdit {
    bool redraw = false;
    std::optional<CardField> moveFocusTo;
    bool operator==(const CardEdit&) const = default;
};

// The card form's three fields as typed, the focused one, and the brand and validity that
// follow each edit.
class CardEntry {
public:
    CardEdit setNumber(const QString& text);
    CardEdit setExpiry(const QString& text, QDate today);
    // Checked against the brand known now; a later change of the number does not check it again.
    CardEdit setCvc(const QString& text);
    // True when the focus moved.
    bool setFocused(CardField field);
    // The sheet closed: the texts go, nothing of them stays in memory longer than needed.
    void wipe();

    const QString& number() const { return m_number; }
    const QString& expiry() const { return m_expiry; }
    const QString& cvc() const { return m_cvc; }
    CardField focused() const { return m_focused; }
    CardType brand() const { return m_brand; }
    bool numberValid() const { return m_numberValid; }
    bool expiryValid() const { return m_expiryValid; }
    bool cvcValid() const { return m_cvcValid; }
    bool complete() const { return m_numberValid && m_expiryValid && m_cvcValid; }

private:
    QString m_number;
    QString m_expiry;
    QString m_cvc;
    CardField m_focused = CardField::none;
    CardType m_brand = CardType::unknown;
    bool m_numberValid = false;
    bool m_expiryValid = false;
    bool m_cvcValid = false;
};

}  // namespace qm
