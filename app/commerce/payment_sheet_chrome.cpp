/*
 * Builds the two fixed parts of the payment sheet around its changing body and keeps their texts
 * in step with the shared PaymentSheetState. Data flows one way: refresh() reads the state and
 * rewrites labels and buttons, while clicks go back as calls on the state. Neither class connects
 * to the state's changed() signal here, so the owner has to call refresh() after each change. The
 * widgets are created without a parent and these classes don't delete them, so whoever takes
 * widget() must place it under a parent.
 */
#include "app/commerce/payment_sheet_chrome.h"

#include "app/commerce/payment_sheet_state.h"
#include "app/commerce/payment_view_kit.h"
#include "app/commerce/plan_cards.h"
#include "app/l10n/app_localizations.h"
#include "app/kit/active_theme.h"
#include "app/kit/button.h"
#include "app/kit/glue/haptic_feedback.h"
#include "app/kit/responsive_metrics.h"
#include "app/kit/type_scale.h"
#include "app/kit/text.h"

#include <QBoxLayout>

namespace qm {

// The switch has no default on purpose of checking: a compiler can then warn when a new
// PaymentState has no title.
QString stepTitle(const AppLocalizations& texts, PaymentState state) {
    switch (state) {
    case PaymentState::selectMethod: return texts.selectPaymentMethod();
    case PaymentState::processing: return texts.processing();
    case PaymentState::cardInput: return texts.enterCardDetails();
    case PaymentState::qrCode: return texts.scanToPay();
    case PaymentState::redirecting: return texts.redirecting();
    case PaymentState::polling: return texts.confirmingPaymentTitle();
    case PaymentState::success: return texts.paymentSuccessful();
    case PaymentState::error: return texts.paymentFailed();
    }
    // Reached only by a value outside the listed states, which gets an empty title.
    return {};
}

// The labels start empty and get their texts from refresh(), so construction and later updates
// share one path.
PaymentSheetHeader::PaymentSheetHeader(const PaymentSheetState& state) : m_state(state), m_widget(new QWidget) {
    m_widget->setObjectName(QStringLiteral("payment-sheet-header"));
    const ColorScheme& colors = ActiveTheme::instance().colors();
    auto* column = new QVBoxLayout(m_widget);
    column->setContentsMargins(int(scaledSpacing(20)), int(scaledSpacing(28)), int(scaledSpacing(20)), int(scaledSpacing(12)));
    column->setSpacing(int(scaledSpacing(4)));
    m_title = plainLabel({}, textFont(TextRole::headline, QFont::DemiBold), colors.onSurface, LabelOptions().singleLine());
    m_title->setObjectName(QStringLiteral("payment-sheet-title"));
    column->addWidget(m_title);
    auto* amountLine = new QHBoxLayout;
    amountLine->setSpacing(int(scaledSpacing(6)));
    m_amountLabel = plainLabel({}, textFont(TextRole::body), colors.onSurfaceVariant, LabelOptions().singleLine());
    m_amount = plainLabel({}, textFont(TextRole::body, QFont::Bold), colors.primary, LabelOptions().singleLine());
    m_amount->setObjectName(QStringLiteral("payment-sheet-amount"));
    amountLine->addWidget(m_amountLabel);
    amountLine->addWidget(m_amount);
    // The stretch takes the spare width, keeping the amount right beside its label instead of
    // spreading the two across the row.
    amountLine->addStretch(1);
    column->addLayout(amountLine);
    // Has to come last, because refresh() writes through all three label pointers.
    refresh();
}

// Texts are looked up again on each call rather than kept, so a changed language shows at the next
// refresh.
void PaymentSheetHeader::refresh() {
    const AppLocalizations& texts = paymentTexts(m_widget);
    m_title->setText(stepTitle(texts, m_state.state()));
    m_amountLabel->setText(texts.amount() + u':');
    m_amount->setText(formatPriceAud(double(m_state.request().amountCents)));
}

// Both button callbacks capture this, so the footer must stay at its address for as long as its
// buttons can be clicked.
PaymentSheetFooter::PaymentSheetFooter(PaymentSheetState& state)
    : m_state(state),
      m_widget(new QWidget),
      m_left(new Button(QStringLiteral("payment-cancel"), {}, ButtonStyle::sheetAction(ButtonFill::outline),
                        [this] { m_state.cancelPendingOrder(); })),
      m_right(new Button(QStringLiteral("payment-continue"), {}, ButtonStyle::sheetAction(), [this] { onRight(); })) {
    m_widget->setObjectName(QStringLiteral("payment-sheet-footer"));
    auto* row = new QHBoxLayout(m_widget);
    row->setContentsMargins(scaledSymmetricPadding(20, 14).toMargins());
    row->setSpacing(int(scaledSpacing(12)));
    row->addWidget(m_left, 1);
    row->addWidget(m_right, 2);
    refresh();
}

// Picks the action from the state at the moment of the click, not from the label shown. Its cases
// must match the steps that refresh() can enable.
void PaymentSheetFooter::onRight() {
    switch (m_state.state()) {
    case PaymentState::selectMethod:
        toggleHaptic();
        m_state.createPayment();
        break;
    case PaymentState::cardInput:
        toggleHaptic();
        m_state.payByCard();
        break;
    case PaymentState::error:
        m_state.retryPayment();
        break;
    // The waiting steps and success have nothing to go on with; refresh() keeps the button
    // disabled there.
    default: break;
    }
}

void PaymentSheetFooter::refresh() {
    const AppLocalizations& texts = paymentTexts(m_widget);
    const PaymentState state = m_state.state();
    QString label;
    // Starts false, so a step enables the right button only by saying so.
    bool enabled = false;
    switch (state) {
    case PaymentState::selectMethod:
        label = texts.continue_();
        enabled = m_state.hasSelectedMethod();
        break;
    case PaymentState::processing:
    case PaymentState::success:
        label = texts.pleaseWait();
        break;
    case PaymentState::cardInput:
        label = texts.payNow();
        enabled = m_state.canPayByCard();
        break;
    case PaymentState::qrCode:
    case PaymentState::redirecting:
    case PaymentState::polling:
        // The seconds are read at each refresh, so the countdown moves only as often as refresh()
        // runs.
        label = texts.pleaseWaitSeconds(m_state.countdownSeconds());
        break;
    case PaymentState::error:
        label = texts.tryAgain();
        enabled = !m_state.isCancelling();
        break;
    }
    m_right->setText(label);
    m_right->setEnabled(enabled);
    const bool cancelling = m_state.isCancelling();
    // Only the label differs: "Close" after an error also calls cancelPendingOrder(), so the
    // pending order is cancelled on that way out too.
    m_left->setText(state == PaymentState::error ? texts.close() : texts.cancel());
    m_left->setEnabled(!cancelling && state != PaymentState::success);
    m_left->setBusy(cancelling);
}

}  // namespace qm
