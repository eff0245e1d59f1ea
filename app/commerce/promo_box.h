#pragma once

#include <QPointer>
#include <QWidget>

class QLabel;

namespace qm {

namespace ui { class TextField; }

class PaymentSheetState;
class Button;

// The promo-code box under the method list: the code entry with "Apply", or, once a code is
// applied, the applied line with "Remove" and the cashback note. Green while a code is applied.
class PromoBox : public QWidget {
    Q_OBJECT
public:
    explicit PromoBox(PaymentSheetState& state, QWidget* parent = nullptr);

    // Follows the state: the entry or the applied look, the error, the busy button.
    void refresh();

protected:
    void paintEvent(QPaintEvent* event) override;

private:
    void build();

    PaymentSheetState& m_state;
    bool m_applied = false;
    QWidget* m_body = nullptr;
    QLabel* m_title = nullptr;
    QPointer<ui::TextField> m_field;
    QPointer<Button> m_apply;
};

}  // namespace qm
