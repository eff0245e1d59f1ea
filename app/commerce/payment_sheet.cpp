/*
 * Assembles the payment sheet and connects its widgets to the state object that runs the payment.
 * The state reports through signals: a change redraws header, footer and step view, while a close
 * request or a refused method closes the overlay around the sheet. The checkout starts at the
 * first show, once the sheet sits in its overlay and the Escape filter and close handler are
 * installed. The coroutines at the end present the sheet, wait until it has closed and return the
 * result that the state sent along.
 */
#include "app/commerce/payment_sheet.h"

#include "app/commerce/apple_iap.h"
#include "app/commerce/card_form.h"
#include "app/commerce/card_token_client.h"
#include "app/commerce/payment_method_list.h"
#include "app/commerce/payment_sheet_chrome.h"
#include "app/commerce/payment_step_views.h"
#include "app/commerce/payment_view_kit.h"
#include "app/commerce/plan_cards.h"
#include "app/commerce/store_purchase_ledger.h"
#include "app/commerce/store_purchases.h"
#include "app/l10n/app_localizations.h"
#include "app/service/api_provider.h"
#include "app/service/api_transport.h"
#include "app/kit/active_theme.h"
#include "app/kit/app_scroll_behavior.h"
#include "app/kit/dialog_body.h"
#include "app/kit/kit_painting.h"
#include "app/kit/glue/provider_lookups.h"
#include "app/kit/responsive_metrics.h"
#include "app/kit/glue/tlx_messenger.h"
#include "app/kit/type_scale.h"
#include "app/kit/text.h"
#include "common/async.h"
#include "platform/toolkit/ui/button.h"
#include "platform/toolkit/ui/lerp.h"
#include "platform/toolkit/ui/media_data.h"
#include "platform/toolkit/ui/modal_dialog.h"
#include "platform/toolkit/ui/modal_sheet.h"

#include <QBoxLayout>
#include <QEvent>
#include <QKeyEvent>
#include <QPainter>
#include <QScrollArea>

namespace qm {
namespace {

// Which view a step shows: the two waiting steps share one.
int viewKind(PaymentState state) {
    // Moving between these two steps thus counts as no change of view, and refresh() updates the
    // existing one instead of building it anew.
    return state == PaymentState::redirecting ? int(PaymentState::polling) : int(state);
}

PaymentStepView* makeStepView(PaymentSheetState& state, QWidget* parent) {
    switch (state.state()) {
    case PaymentState::selectMethod: return new PaymentMethodList(state, parent);
    case PaymentState::processing: return new ProcessingStepView(parent);
    case PaymentState::cardInput: return new CardFormView(state, parent);
    case PaymentState::qrCode: return new QrStepView(state, parent);
    case PaymentState::redirecting:
    case PaymentState::polling: return new WaitingStepView(state, parent);
    case PaymentState::success: return new SuccessStepView(parent);
    case PaymentState::error: return new ErrorStepView(state, parent);
    }
    // Reached only by a value outside the enum; the switch has no default, so each step is named
    // above.
    return new ProcessingStepView(parent);
}

}  // namespace

// With a StorePurchases instance, its transport, store and ledger are used together, so the sheet
// and the app's other store handling share one ledger. Without one, the store is null and a store
// purchase ends with the unavailable message. The last member, the texts, stays empty for the
// constructor to fill.
PaymentSheetServices PaymentSheet::appServices(QWidget* context) {
    StorePurchases* purchases = StorePurchases::instance();
    return PaymentSheetServices{findApiProvider(context),
                                purchases ? purchases->transport() : ApiTransport::instance(),
                                CardTokenClient::shared(),
                                purchases ? &purchases->store() : nullptr,
                                purchases ? purchases->ledger() : StorePurchaseLedger::shared(),
                                [] { return isStoreBuild(); },
                                {}};
}

PaymentSheet::PaymentSheet(QWidget* context, PaymentSheetRequest request, PaymentSheetServices services, QWidget* parent)
    : QWidget(parent), m_context(context) {
    setObjectName(QStringLiteral("payment-sheet"));
    updateResponsiveMetrics(context);
    // The catalogue is looked up at each call, not once here, because the sheet is not yet under
    // its overlay and the language can change while it is open.
    if (!services.texts) services.texts = [this]() -> const AppLocalizations& { return paymentTexts(this); };
    m_state = new PaymentSheetState(std::move(request), std::move(services), this);

    m_header = std::make_unique<PaymentSheetHeader>(*m_state);
    m_scroll = new QScrollArea(this);
    m_scroll->setWidgetResizable(true);
    applyAppScrollBehavior(m_scroll);
    m_footer = std::make_unique<PaymentSheetFooter>(*m_state);
    auto* column = new QVBoxLayout(this);
    column->setContentsMargins(0, 0, 0, 0);
    column->setSpacing(0);
    column->addWidget(m_header->widget());
    column->addWidget(m_scroll, 1);
    column->addWidget(m_footer->widget());

    connect(m_state, &PaymentSheetState::changed, this, &PaymentSheet::refresh);
    connect(m_state, &PaymentSheetState::closeRequested, this, &PaymentSheet::close);
    connect(m_state, &PaymentSheetState::methodUnavailable, this, &PaymentSheet::onMethodUnavailable);
    // The message is shown through the page below, held by a QPointer because that page can be
    // destroyed before the sheet.
    connect(m_state, &PaymentSheetState::errorReported, this, [this](const QString& text) { showErrorMessage(m_context, text); });
    connect(m_state, &PaymentSheetState::focusRequested, this, [this](CardField field) {
        // No step view exists until the first one is built, so an early focus request is dropped.
        if (m_step) m_step->focusField(field);
    });
}

// The state is a child object, deleted by the base class after this body, so it still exists here
// and outlives the header and footer that refer to it. When the overlay's close handler has
// already run, this is a second dispose().
PaymentSheet::~PaymentSheet() { m_state->dispose(); }

QSize PaymentSheet::sizeHint() const { return QSize(QWidget::sizeHint().width(), minimumHeight()); }

void PaymentSheet::showEvent(QShowEvent* event) {
    QWidget::showEvent(event);
    // A widget can be shown again after being hidden; the flag keeps a later show from starting a
    // second checkout.
    if (std::exchange(m_started, true)) return;
    // Now under the overlay: its texts and its dismissal rules apply.
    refresh();
    showStep(true);
    if (auto* overlay = ui::ModalOverlay::of(this)) {
        overlay->installEventFilter(this);
        // Ends the state's work as soon as the layer closes, without waiting for the sheet's
        // destruction. The QPointer covers a close that is reported after the state has gone.
        overlay->setOnClose([state = QPointer(m_state)](const QVariant&) {
            if (state) state->dispose();
        });
    }
    // Comes last, so that a step change or close request raised at once already finds the views
    // and the handlers in place.
    m_state->startCheckout();
}

void PaymentSheet::changeEvent(QEvent* event) {
    if (event->type() == QEvent::LanguageChange) {
        // The step is rebuilt by force, since its kind has not changed and refresh() alone would
        // keep the view made with the old texts.
        refresh();
        showStep(true);
    }
    QWidget::changeEvent(event);
}

bool PaymentSheet::eventFilter(QObject* watched, QEvent* event) {
    // Escape means "Cancel" here: the order is cancelled by the sheet's own rules.
    if (event->type() == QEvent::KeyPress && static_cast<QKeyEvent*>(event)->key() == Qt::Key_Escape) {
        // The key press is consumed here, so the overlay never sees it and cannot close by itself.
        // Whether and when the sheet closes is left to the state.
        m_state->cancelPendingOrder();
        return true;
    }
    return QWidget::eventFilter(watched, event);
}

void PaymentSheet::refresh() {
    // A redraw can move the focus (a disabled button hands it on), which reports back to the
    // state and asks for another redraw: that one runs after this one, never inside it.
    if (m_refreshing) {
        // However many requests arrive during one pass, they set the same flag and lead to a
        // single further pass, which reads the latest state.
        m_refreshAgain = true;
        return;
    }
    m_refreshing = true;
    do {
        // Cleared before the redraw, not after it, so a request raised by the header, footer or
        // step is kept for the loop's condition.
        m_refreshAgain = false;
        m_header->refresh();
        m_footer->refresh();
        // Rebuilds for the first step or another kind of view. From selectMethod to processing a
        // new view is made; from redirecting to polling the present one is refreshed and keeps its
        // widgets.
        showStep(!m_stepShown || viewKind(*m_stepShown) != viewKind(m_state->state()));
    } while (m_refreshAgain);
    m_refreshing = false;
}

// Either refreshes the current step view or replaces it inside a fresh padded host. The host
// becomes the scroll area's widget, and the step is its child, so taking out the host later
// removes both.
void PaymentSheet::showStep(bool rebuild) {
    if (!rebuild && m_step) {
        m_step->refresh();
        return;
    }
    // The measures are renewed before the padding and the new view read them, so a rebuilt step is
    // scaled for the sheet's present surroundings.
    updateResponsiveMetrics(this);
    auto* host = new QWidget;
    auto* layout = new QVBoxLayout(host);
    const QMarginsF padding = scaledSymmetricPadding(20, 8);
    layout->setContentsMargins(int(padding.left()), int(padding.top()), int(padding.right()), int(padding.bottom()));
    // The old step may still be handling an event of its own (a focus change): it goes later.
    if (QWidget* old = m_scroll->takeWidget()) old->deleteLater();
    m_scroll->setWidget(host);
    // The sheet's own surface shows through.
    host->setAutoFillBackground(false);
    // Until this assignment m_step still points to the old view, which deferred deletion keeps
    // alive meanwhile.
    m_step = makeStepView(*m_state, host);
    layout->addWidget(m_step);
    m_stepShown = m_state->state();
}

// The overlay learns only whether there was a result, as true or an empty value. The result itself
// reaches the caller through the same signal, in presentPaymentSheet().
void PaymentSheet::close(const std::optional<Json>& result) {
    // Only this sheet's own layer closes, whatever lies above it.
    if (auto* overlay = ui::ModalOverlay::of(this)) overlay->close(result ? QVariant(true) : QVariant());
}

// The sheet closes first, so the dialog opens over the page and not over a sheet on its way out.
// If the page has gone there is nothing to open it over, and it is skipped. The dialog runs
// detached because nobody here waits for its answer.
void PaymentSheet::onMethodUnavailable() {
    if (auto* overlay = ui::ModalOverlay::of(this)) overlay->close();
    if (m_context) detach(showMethodUnavailableDialog(m_context), "methodUnavailableDialog");
}

void PaymentSheet::paintEvent(QPaintEvent*) {
    QPainter painter(this);
    painter.setRenderHint(QPainter::Antialiasing);
    const ColorScheme& colors = ActiveTheme::instance().theme().colors;
    const double radius = scaledSpacing(24);
    paintBox(painter, QRectF(rect()), CornerRadii{radius, radius, 0, 0}, colors.surface);
    // The drag bar above the header, and the rule above the footer.
    const QSizeF bar(scaledSpacing(40), scaledSpacing(4));
    paintBox(painter, QRectF((width() - bar.width()) / 2, scaledSpacing(12), bar.width(), bar.height()), bar.height() / 2,
             ui::withOpacity(colors.primary, 0.3));
    // The half pixel centres the one-wide pen on a pixel row: with the footer's top at 500 the
    // line runs at 500.5 and fills row 500 instead of blurring over two.
    const double rule = m_footer->widget()->geometry().top() + 0.5;
    painter.setPen(QPen(colors.outlineVariant, 1));
    painter.drawLine(QPointF(0, rule), QPointF(width(), rule));
}

QCoro::Task<std::optional<Json>> showPaymentSheet(QWidget* context, PaymentSheetRequest request) {
    auto* sheet = new PaymentSheet(context, std::move(request), PaymentSheet::appServices(context));
    return presentPaymentSheet(context, sheet);
}

QCoro::Task<std::optional<Json>> presentPaymentSheet(QWidget* context, PaymentSheet* sheet) {
    // A window 900 high gives a sheet of 720; the fraction is cut off. The height is fixed once,
    // before showing.
    sheet->setFixedHeight(int(ui::mediaDataOf(context).size.height() * PaymentSheet::kHeightShare));
    // Shared with the signal handler, because that connection has no receiver object and lasts as
    // long as the state does. Should this coroutine be destroyed first, the handler still writes
    // to valid memory.
    auto outcome = std::make_shared<std::optional<Json>>();
    QObject::connect(&sheet->state(), &PaymentSheetState::closeRequested, [outcome](const std::optional<Json>& result) { *outcome = result; });
    // The sheet draws its own surface and handle; it closes only by its own rules.
    auto showing = ui::showModalSheet(context, sheet,
                                      {.dismissOnTapOutside = false, .enableDrag = false, .showDragHandle = false,
                                       .background = QColor(Qt::transparent), .maxHeightFraction = 1});
    co_await std::move(showing);
    // Stays empty when the layer closed without a close request, as it does after a refused
    // method, so the caller must treat an empty result as a normal ending.
    co_return std::optional<Json>(*outcome);
}

DialogBody* methodUnavailableDialog(QWidget* context) {
    const AppLocalizations& texts = paymentTexts(context);
    auto* dialog = new DialogBody(DialogBodyStyle::centred());
    dialog->setObjectName(QStringLiteral("payment-method-unavailable"));
    dialog->setIcon(markDisc(ui::Icon::material(u"info"), ActiveTheme::instance().colors().primary, scaledSpacing(64)));
    dialog->setTitle(texts.comingSoon());
    dialog->setText(texts.paymentMethodUnavailable());
    // The same word in every language.
    auto* ok = new ui::Button(ui::ButtonKind::filled, QStringLiteral("OK"));
    ok->setObjectName(QStringLiteral("payment-method-unavailable-ok"));
    ok->setFixedHeight(int(scaledSpacing(48)));
    // The dialog is the connection's context object, so the handler cannot run once the dialog has
    // been destroyed.
    QObject::connect(ok, &ui::Button::clicked, dialog, [dialog] { dialog->closeDialog(true); });
    dialog->addAction(ok);
    return dialog;
}

QCoro::Task<> showMethodUnavailableDialog(QWidget* context) {
    auto showing = ui::showModalDialog(context, methodUnavailableDialog(context));
    co_await std::move(showing);
}

}  // namespace qm
