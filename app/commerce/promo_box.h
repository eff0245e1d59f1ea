#pragma once

#include <QPointer>

class QLabel;
class QWidget;

namespace qm {

namespace ui {
class Card;
class TextField;
}

class PaymentSheetState;
class Button;

// The promo-code box under the method list: the code entry with "Apply", or, once a code is
// applied, the applied line with "Remove" and the cashback note, on a card that turns green
// while a code is applied.
class PromoBox {
public:
    // The card is made under `parent`, whose catalogue gives its texts.
    PromoBox(PaymentSheetState& state, QWidget* parent);

    QWidget* widget() const;
    // Follows the state: the entry or the applied look, the error, the busy button.
    void refresh();

private:
    void build();

    PaymentSheetState& m_state;
    ui::Card* m_card;
    bool m_applied = false;
    QWidget* m_body = nullptr;
    QLabel* m_title = nullptr;
    QPointer<ui::TextField> m_field;
    QPointer<Button> m_apply;
};

}  // namespace qm
