#pragma once

#include "app/commerce/payment_sheet_state.h"
#include "app/commerce/payment_step_view.h"

class QLineEdit;
class QLabel;

namespace qm {

namespace ui { class IconView; }

class CardBox;

// The card form: the card number across the box, the expiry and the CVC under it, the brand
// at the end of the number, a check mark once the expiry is valid and the note that payments
// are encrypted. The fields shape what is typed and hand it to the state, which decides
// validity and when the focus moves on.
class CardFormView : public PaymentStepView {
    Q_OBJECT
public:
    explicit CardFormView(PaymentSheetState& state, QWidget* parent = nullptr);

    void refresh() override;
    void focusField(CardField field) override;

protected:
    bool eventFilter(QObject* watched, QEvent* event) override;

private:
    QLineEdit* makeField(const QString& objectName, const QString& hint);
    QWidget* makeBrandMarks();
    void showBrand();
    CardField fieldOf(const QObject* editor) const;

    PaymentSheetState& m_state;
    CardBox* m_box;
    QLineEdit* m_number;
    QLineEdit* m_expiry;
    QLineEdit* m_cvc;
    QList<ui::IconView*> m_brandMarks;
    ui::IconView* m_expiryCheck;
};

}  // namespace qm
