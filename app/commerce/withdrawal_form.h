#pragma once

#include "app/commerce/payout_currencies.h"
#include "app/commerce/withdrawal_rules.h"

#include <QCoroTask>
#include <QPointer>
#include <QScrollArea>
#include <QWidget>

#include <nlohmann/json.hpp>

#include <cstdint>
#include <functional>

class QLabel;
class QVBoxLayout;

namespace qm {

class Button;
namespace ui {
class Form;
class TextField;
}

// The withdrawal form in its sheet: the target currency with its picker list, what will
// be paid out, the payee fields the currency asks for, and the submit that hands the
// whole available balance to the wallet's action. The form never calls the service.
class WithdrawalForm : public QWidget {
    Q_OBJECT
public:
    using Submit = std::function<QCoro::Task<>(WithdrawalRequest)>;

    WithdrawalForm(nlohmann::ordered_json payoutConfiguration, std::int64_t balanceCents, QWidget* parent = nullptr);
    ~WithdrawalForm() override;

    void setOnSubmit(Submit onSubmit) { m_onSubmit = std::move(onSubmit); }

    const PayoutCurrency& selectedCurrency() const { return m_selected; }
    bool isSubmitting() const { return m_submitting; }
    bool isPickerOpen() const { return m_pickerList != nullptr; }
    double pickerListMaxHeight() const { return m_pickerListMaxHeight; }
    // What is typed, field by field (fields the currency does not show are empty).
    WithdrawalFields fields() const;

    void selectPayoutCurrency(const PayoutCurrency& currency);
    bool isWithdrawalFormComplete() const;
    QCoro::Task<> submitWithdrawal();
    void togglePicker();

protected:
    bool eventFilter(QObject* watched, QEvent* event) override;
    void changeEvent(QEvent* event) override;

private:
    void rebuild();
    QWidget* buildHeader();
    QWidget* buildPickerBox();
    QWidget* buildUnsupportedPanel();
    QWidget* buildSummary();
    QWidget* buildDescription();
    QWidget* buildFields();
    ui::TextField* addField(QVBoxLayout* column, QWidget* row, const QString& label, const QString& hint,
                            std::function<std::optional<QString>(const QString&)> validator);
    void closePicker();
    void paintPickerBackground();
    void measurePickerSpace();
    void placePickerList();
    void updateNote();

    nlohmann::ordered_json m_configuration;
    std::int64_t m_balanceCents;
    Submit m_onSubmit;
    QSet<QString> m_supported;
    QList<PayoutCurrency> m_ordered;
    PayoutCurrency m_selected;
    bool m_submitting = false;
    double m_pickerListMaxHeight = 0;

    QVBoxLayout* m_column = nullptr;
    QWidget* m_body = nullptr;
    QWidget* m_pickerBox = nullptr;
    QPointer<QScrollArea> m_pickerList;
    ui::Form* m_form = nullptr;
    QWidget* m_note = nullptr;
    Button* m_submit = nullptr;
    ui::TextField* m_name = nullptr;
    ui::TextField* m_account1 = nullptr;
    ui::TextField* m_account2 = nullptr;
    ui::TextField* m_account3 = nullptr;
    ui::TextField* m_address = nullptr;
    ui::TextField* m_city = nullptr;
    ui::TextField* m_postal1 = nullptr;
    ui::TextField* m_postal2 = nullptr;
    QString m_keptName;
    QString m_lastBuiltCode;
};

}  // namespace qm
