/*
 * Builds the bodies of several payment steps as centred columns of labels, spinners and marks.
 * Texts and theme colours are read while a view is constructed. The waiting and error views also
 * keep a reference to the sheet state and rewrite one label from it in refresh(), so that state
 * must outlive them. The QR view takes what it needs in its constructor and does not follow later
 * changes.
 */
#include "app/commerce/payment_step_views.h"

#include "app/commerce/payment_view_kit.h"
#include "app/commerce/plan_cards.h"
#include "app/l10n/app_localizations.h"
#include "app/kit/qr_code.h"
#include "app/kit/active_theme.h"
#include "app/kit/callout.h"
#include "app/kit/loading_spinner.h"
#include "app/kit/responsive_metrics.h"
#include "app/kit/text.h"
#include "app/kit/type_scale.h"

#include <QBoxLayout>

#include <cmath>

namespace qm {
namespace {

// Opens the column with a stretch. The caller adds the matching one after its last widget; without
// it the content would sit at the bottom. The layout is installed on the view, so widgets added to
// it become the view's children.
QVBoxLayout* centredColumn(QWidget* view, double spacing = 16) {
    auto* column = new QVBoxLayout(view);
    column->setContentsMargins(0, int(scaledSpacing(12)), 0, int(scaledSpacing(12)));
    column->setSpacing(int(scaledSpacing(spacing)));
    column->addStretch(1);
    return column;
}

QLabel* dimmed(const QString& text, TextRole role = TextRole::body) {
    return plainLabel(text, textFont(role), ActiveTheme::instance().colors().onSurfaceVariant, LabelOptions().aligned(Qt::AlignHCenter));
}

}  // namespace

// At 5 percent, 1250 cents give 62.5, which rounds to 63.
qint64 cashbackCents(double amountCents, qint64 percent) { return std::llround(amountCents * double(percent) / 100.0); }

ProcessingStepView::ProcessingStepView(QWidget* parent) : PaymentStepView(parent) {
    setObjectName(QStringLiteral("payment-processing"));
    auto* column = centredColumn(this);
    column->addWidget(new LoadingSpinner(scaledIconSize(36), ActiveTheme::instance().colors().primary, 3), 0, Qt::AlignHCenter);
    column->addWidget(dimmed(paymentTexts(this).pleaseWait()));
    column->addStretch(1);
}

QrStepView::QrStepView(const PaymentSheetState& state, QWidget* parent) : PaymentStepView(parent) {
    setObjectName(QStringLiteral("payment-qr-step"));
    const AppLocalizations& texts = paymentTexts(this);
    auto* column = centredColumn(this, 14);
    auto* qr = new QrCode(screenQrStyle(), state.redirectUrl().value_or(QString()), scaledSpacing(180));
    qr->setObjectName(QStringLiteral("payment-qr-code"));
    column->addWidget(qr, 0, Qt::AlignHCenter);
    const bool wechat = state.selectedMethod() == QLatin1String("wechat_pay");
    column->addWidget(dimmed(wechat ? texts.wechatScanHint() : texts.scanToCompletePayment()));
    // A missing percentage becomes 0 and fails the 1 to 99 check, so the note needs both a promo
    // code and a rate in range. An order of 2000 cents at 10 percent announces 200 cents.
    const qint64 percent = state.promoPercent().value_or(0);
    if (state.promoCode() && percent >= 1 && percent <= 99) {
        const qint64 cents = cashbackCents(double(state.request().amountCents), percent);
        auto* note = new Callout(Tone::success, ui::Icon::material(u"card_giftcard"), QString(),
                                 texts.cashbackAmountNote(formatPriceAud(double(cents))));
        note->setObjectName(QStringLiteral("payment-cashback-note"));
        column->addWidget(note);
    }
    // The stretches on both sides keep the small spinner and its label together in the middle of
    // the row.
    auto* waiting = new QHBoxLayout;
    waiting->setSpacing(int(scaledSpacing(8)));
    waiting->addStretch(1);
    waiting->addWidget(new LoadingSpinner(scaledIconSize(14), ActiveTheme::instance().colors().onSurfaceVariant, 2));
    waiting->addWidget(dimmed(texts.waitingPayment(), TextRole::label));
    waiting->addStretch(1);
    column->addLayout(waiting);
    column->addStretch(1);
}

WaitingStepView::WaitingStepView(const PaymentSheetState& state, QWidget* parent) : PaymentStepView(parent), m_state(state) {
    setObjectName(QStringLiteral("payment-waiting"));
    const AppLocalizations& texts = paymentTexts(this);
    const ColorScheme& colors = ActiveTheme::instance().colors();
    auto* column = centredColumn(this, 12);
    column->addWidget(new LoadingSpinner(scaledIconSize(36), colors.primary, 3), 0, Qt::AlignHCenter);
    // The title is chosen once, so going from redirecting to polling needs a new view; refresh()
    // changes only the countdown.
    const QString title = state.state() == PaymentState::redirecting ? texts.completePaymentBrowser() : texts.confirmingPayment();
    column->addWidget(plainLabel(title, textFont(TextRole::titleLarge, QFont::DemiBold), colors.onSurface, LabelOptions().aligned(Qt::AlignHCenter)));
    column->addWidget(dimmed(texts.mayTakeMoment()));
    m_countdown = dimmed({}, TextRole::label);
    m_countdown->setObjectName(QStringLiteral("payment-next-check"));
    column->addWidget(m_countdown);
    column->addStretch(1);
    // The label must exist before this call, which fills in the first countdown. Inside the
    // constructor it runs this class's own refresh(), not an override in a subclass.
    refresh();
}

// The catalogue is looked up again on each call, so a countdown first written in fallback English
// changes language at the next refresh.
void WaitingStepView::refresh() { m_countdown->setText(paymentTexts(this).nextCheckIn(m_state.countdownSeconds())); }

SuccessStepView::SuccessStepView(QWidget* parent) : PaymentStepView(parent) {
    setObjectName(QStringLiteral("payment-success"));
    auto* column = centredColumn(this);
    column->addWidget(markDisc(ui::Icon::material(u"check_circle"), kPaymentGreen, scaledSpacing(88)), 0, Qt::AlignHCenter);
    column->addWidget(plainLabel(paymentTexts(this).paymentSuccessful(), textFont(TextRole::headline), kPaymentGreen, LabelOptions().aligned(Qt::AlignHCenter)));
    column->addStretch(1);
}

ErrorStepView::ErrorStepView(const PaymentSheetState& state, QWidget* parent) : PaymentStepView(parent), m_state(state) {
    setObjectName(QStringLiteral("payment-error"));
    const QColor error = ActiveTheme::instance().colors().error;
    auto* column = centredColumn(this);
    column->addWidget(markDisc(ui::Icon::material(u"warning"), error, scaledSpacing(88)), 0, Qt::AlignHCenter);
    m_message = plainLabel({}, textFont(TextRole::emphasis, QFont::Medium), error, LabelOptions().aligned(Qt::AlignHCenter));
    m_message->setObjectName(QStringLiteral("payment-error-message"));
    column->addWidget(m_message);
    column->addStretch(1);
    refresh();
}

// The generic text stands in when the state holds no message.
void ErrorStepView::refresh() { m_message->setText(m_state.errorMessage().value_or(paymentTexts(this).somethingWentWrong())); }

}  // namespace qm
