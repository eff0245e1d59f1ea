#pragma once

#include "app/commerce/payment_sheet_state.h"

#include <QPointer>
#include <QWidget>

#include <QCoroTask>

#include <memory>
#include <optional>

class QScrollArea;

namespace qm {

class DialogBody;
class PaymentSheetFooter;
class PaymentSheetHeader;
class PaymentStepView;

// The sheet in which a user pays for one order: the header, the view of the current step and
// the footer, over its controller. It closes only by its own rules (after a success, a
// cancellation, a refused method); neither a tap outside, a drag nor Escape dismisses it.
class PaymentSheet : public QWidget {
    Q_OBJECT
public:
    static constexpr double kHeightShare = 0.8;

    // `context` is the page below: the method-unavailable dialog opens over it. Services
    // without texts read the catalogue above the sheet.
    PaymentSheet(QWidget* context, PaymentSheetRequest request, PaymentSheetServices services, QWidget* parent = nullptr);

    // The app's own: the provider above `context`, the app's transport, card processor client,
    // store client and purchase ledger.
    static PaymentSheetServices appServices(QWidget* context);
    ~PaymentSheet() override;

    PaymentSheetState& state() { return *m_state; }
    // Its fixed height: the share of the window it was given.
    QSize sizeHint() const override;

protected:
    void paintEvent(QPaintEvent* event) override;
    void showEvent(QShowEvent* event) override;
    void changeEvent(QEvent* event) override;
    bool eventFilter(QObject* watched, QEvent* event) override;

private:
    void refresh();
    void showStep(bool rebuild);
    void close(const std::optional<Json>& result);
    void onMethodUnavailable();

    QPointer<QWidget> m_context;
    PaymentSheetState* m_state;
    std::unique_ptr<PaymentSheetHeader> m_header;
    QScrollArea* m_scroll;
    PaymentStepView* m_step = nullptr;
    std::optional<PaymentState> m_stepShown;
    std::unique_ptr<PaymentSheetFooter> m_footer;
    bool m_started = false;
    bool m_refreshing = false;
    bool m_refreshAgain = false;
};

// Opens the payment sheet over `context` and completes with its result map, or none.
QCoro::Task<std::optional<Json>> showPaymentSheet(QWidget* context, PaymentSheetRequest request);
// Shows a sheet made by the caller the same way.
QCoro::Task<std::optional<Json>> presentPaymentSheet(QWidget* context, PaymentSheet* sheet);

// The dialog over the page below when the service refused the chosen method: "Coming Soon",
// an info mark, the message and one "OK".
DialogBody* methodUnavailableDialog(QWidget* context);
QCoro::Task<> showMethodUnavailableDialog(QWidget* context);

}  // namespace qm
