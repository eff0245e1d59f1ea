/*
 * Builds a withdrawal sheet's form for one payout currency and hands the filled-in request to a
 * callback. The selected currency drives everything: rebuild() tears the column down and builds it
 * again from m_selected whenever the currency, language or parent changes, carrying over the text
 * that still applies. Typing only updates the note, while the button and the form's own submit
 * signal both end in submitWithdrawal(), where m_submitting keeps a second send out. The currency
 * list floats over the window as a separate widget, sized from the room measured below the picker
 * box.
 */
#include "app/commerce/withdrawal_form.h"

#include "app/commerce/plan_cards.h"
#include "app/l10n/app_localizations.h"
#include "app/l10n/localization_scope.h"
#include "app/kit/active_theme.h"
#include "app/kit/app_scroll_behavior.h"
#include "app/kit/glue/haptic_feedback.h"
#include "app/kit/button.h"
#include "app/kit/icon_button.h"
#include "app/kit/label_color.h"
#include "app/kit/list_tile.h"
#include "app/kit/responsive_metrics.h"
#include "app/kit/type_scale.h"
#include "app/kit/text.h"
#include "common/async.h"
#include "platform/toolkit/ui/divider.h"
#include "platform/toolkit/ui/form.h"
#include "platform/toolkit/ui/icon_view.h"
#include "platform/toolkit/ui/lerp.h"
#include "platform/toolkit/ui/media_data.h"
#include "platform/toolkit/ui/modal_overlay.h"
#include "platform/toolkit/ui/text_field.h"

#include <QApplication>
#include <QEvent>
#include <QGridLayout>
#include <QHBoxLayout>
#include <QLabel>
#include <QScrollArea>
#include <QTimer>
#include <QVBoxLayout>

#include <cmath>

namespace qm {
namespace {

using Json = nlohmann::ordered_json;

// Gap between the picker box and its list, in pixels; unlike the row height below, it is used
// without scaling.
constexpr double kListGap = 4;
constexpr double kRowHeight = 44;

// A code of "HKD" gives "HKD - " followed by the currency's name. The picker box, the list rows
// and the panel for unsupported currencies share it, so they read alike.
QString currencyLine(const PayoutCurrency& currency) { return currency.code + QStringLiteral(" - ") + currency.name; }

// Hands back a function of the theme, not a colour, so a label can work out its ink again from
// another theme.
Text::ColorOf variantInk() {
    return [](const AppTheme& theme) { return theme.colors.onSurfaceVariant; };
}

// The icon gets its colour now from colorOf() and also remembers its role, which
// restyleColorRoles() needs to recolour it when the theme changes. Without the role it would keep
// the colour it was built with.
ui::IconView* infoIcon(double size, ColorRole role) {
    auto* icon = new ui::IconView(ui::Icon::material(u"info_outline"), size, colorOf(role));
    setColorRole(icon, role);
    return icon;
}

// The picker box: the chosen currency in an outlined box, the chevron pointing down to its list.
ListTileStyle pickerBoxStyle(const AppTheme& theme) {
    ListTileStyle style = plainListTileStyle(theme);
    style.surface = ui::CardStyle{.color = theme.colors.surface, .radius = 12, .borderColor = theme.colors.outline, .borderWidth = 1};
    style.padding = QMarginsF(14, 0, 14, 0);
    style.minHeight = scaledSpacing(52);
    // Normal weight here, while the chosen row in the list uses DemiBold: the box shows a single
    // value and has nothing to set it apart from.
    style.titleFont = fixedTextFont(TextRole::emphasis, QFont::Normal);
    style.disclosure = Disclosure::down;
    style.chevronSize = 24;
    style.chevronColor = theme.colors.onSurfaceVariant;
    return style;
}

// A row of the picker's list; the chosen currency's stands out in a primary wash.
ListTileStyle currencyRowStyle(const AppTheme& theme, bool chosen) {
    ListTileStyle style = plainListTileStyle(theme);
    // Only the chosen row gets a surface colour of its own; the others keep the one from the plain
    // style.
    if (chosen) style.surface.color = ui::withOpacity(theme.colors.primary, 0.1);
    style.padding = QMarginsF(14, 0, 14, 0);
    style.minHeight = scaledSpacing(kRowHeight);
    style.titleFont = fixedTextFont(TextRole::emphasis, chosen ? QFont::DemiBold : QFont::Normal);
    style.pressedOverlay = ui::withOpacity(theme.colors.primary, 0.1);
    return style;
}

}  // namespace

// The parameter is moved into m_configuration, so m_supported has to read the member, and
// m_selected in turn reads m_ordered and m_supported. Members are initialised in the order the
// class declares them, whatever the order written here, so that declaration order must keep the
// sources ahead of their readers.
WithdrawalForm::WithdrawalForm(Json payoutConfiguration, std::int64_t balanceCents, QWidget* parent)
    : QWidget(parent), m_configuration(std::move(payoutConfiguration)), m_balanceCents(balanceCents),
      m_supported(supportedPayoutCodes(m_configuration)), m_ordered(orderPayoutCurrencies()),
      m_selected(defaultPayoutCurrency(m_ordered, m_supported)) {
    setObjectName(QStringLiteral("withdrawal-form"));
    auto* outer = new QVBoxLayout(this);
    outer->setContentsMargins(0, 0, 0, 0);
    auto* scroll = new QScrollArea;
    // Lets the body follow the width of the sheet, so only its height has to scroll.
    scroll->setWidgetResizable(true);
    m_body = new QWidget;
    m_column = new QVBoxLayout(m_body);
    scroll->setWidget(m_body);
    applyAppScrollBehavior(scroll);
    outer->addWidget(scroll);
    // The labels keep their colour roles themselves; the icons and the picker's list follow here.
    connect(&ActiveTheme::instance(), &ActiveTheme::changed, this, [this] {
        // Walks the form's own widgets. The open list is a child of the window and lies outside
        // that tree, so its background is painted separately.
        restyleColorRoles(this);
        if (m_pickerList) paintPickerBackground();
    });
    // The first build may come to nothing when no catalogue can be found from here yet; the
    // ParentChange handling in changeEvent() then builds the form once it is placed.
    rebuild();
}

// The open list belongs to the window, so destroying the form's children would not remove it, and
// its rows call back into this form. Removing a filter that was never installed does nothing, so
// the closed state needs no check.
WithdrawalForm::~WithdrawalForm() {
    qApp->removeEventFilter(this);
    delete m_pickerList;
}

// Fields the current currency does not use are null and read as empty strings. The name is the
// exception: with no name field on screen, as for an unsupported currency, the last kept name is
// returned.
WithdrawalFields WithdrawalForm::fields() const {
    const auto textOf = [](const ui::TextField* field) { return field ? field->text() : QString(); };
    return {m_name ? m_name->text() : m_keptName, textOf(m_account1), textOf(m_account2),
            textOf(m_account3), textOf(m_address), textOf(m_city), textOf(m_postal1), textOf(m_postal2)};
}

// The qm:: prefix is needed: inside the class the bare name finds this member, which takes no
// arguments, and hides the free function.
bool WithdrawalForm::isWithdrawalFormComplete() const { return qm::isWithdrawalFormComplete(m_selected, fields()); }

// The argument usually refers to the copy held by the tapped row's handler. It stays valid because
// closePicker() only schedules the list's deletion, so the row outlives this call. The name is
// saved before rebuild() deletes its field, so it survives even a detour through an unsupported
// currency that shows no name field.
void WithdrawalForm::selectPayoutCurrency(const PayoutCurrency& currency) {
    closePicker();
    if (m_name) m_keptName = m_name->text();
    m_selected = currency;
    rebuild();
}

void WithdrawalForm::changeEvent(QEvent* event) {
    QWidget::changeEvent(event);
    // A language change needs new texts, and a new parent can bring a different catalogue into
    // reach; other changes leave the content alone.
    if (event->type() != QEvent::LanguageChange && event->type() != QEvent::ParentChange) return;
    // Saved even when empty. rebuild() falls back to m_keptName for an empty field, and an older
    // kept name would otherwise bring back text the user has cleared.
    if (m_name) m_keptName = m_name->text();
    rebuild();
}

// Replaces the whole content of the column. The typed text is read first, then the old widgets are
// deleted and their pointers cleared, then the new ones are built and refilled. An unsupported
// currency ends early with a panel in place of the form.
void WithdrawalForm::rebuild() {
    updateResponsiveMetrics(this);
    const AppLocalizations* texts = catalogueOf(this);
    // Leaves before anything is torn down, so existing content stays in place when there is no
    // catalogue. The build methods below dereference the catalogue without a check and rely on
    // this one.
    if (!texts) return;
    // Has to come before the loop, which deletes the fields this reads.
    const WithdrawalFields kept = fields();
    while (QLayoutItem* item = m_column->takeAt(0)) {
        // Spacers and stretches have no widget; deleting the null pointer they return is harmless.
        delete item->widget();
        delete item;
    }
    // These stay null on the unsupported path, which is how fields(), updateNote() and
    // submitWithdrawal() know that there is no form to work with.
    m_form = nullptr;
    m_note = nullptr;
    m_submit = nullptr;
    m_name = m_account1 = m_account2 = m_account3 = m_address = m_city = m_postal1 = m_postal2 = nullptr;
    m_column->setContentsMargins(int(scaledSpacing(20)), int(scaledSpacing(16)), int(scaledSpacing(20)), int(scaledSpacing(16)));
    m_column->setSpacing(int(scaledSpacing(14)));
    m_column->addWidget(buildHeader());
    m_column->addWidget(new ui::Divider);
    m_column->addWidget(themedLabel(texts->targetCurrency(), fixedTextFont(TextRole::body, QFont::DemiBold), Text::onSurface()));
    m_column->addWidget(buildPickerBox());
    // Without a form, note or button there is nothing to submit. m_lastBuiltCode keeps the last
    // supported currency, as this path returns before it is updated.
    if (!m_supported.contains(m_selected.code)) {
        m_column->addWidget(buildUnsupportedPanel());
        m_column->addStretch(1);
        return;
    }
    m_column->addWidget(buildSummary());
    m_column->addWidget(buildDescription());
    m_column->addWidget(buildFields());
    // Only the name survives a change of currency; a language change keeps everything.
    const std::pair<ui::TextField*, QString> restore[] = {
        {m_name, kept.name.isEmpty() ? m_keptName : kept.name}, {m_account1, kept.account1}, {m_account2, kept.account2},
        {m_account3, kept.account3}, {m_address, kept.address}, {m_city, kept.city}, {m_postal1, kept.postal1},
        {m_postal2, kept.postal2}};
    // Account and address text typed for one currency must not turn up under another's labels.
    // Going from HKD to CNY refills only the name; a language change with HKD selected refills
    // each field that exists.
    const bool sameCurrency = m_lastBuiltCode == m_selected.code;
    for (const auto& [field, text] : restore) {
        if (field && (sameCurrency || field == m_name)) field->setText(text);
    }
    m_lastBuiltCode = m_selected.code;

    m_note = new QWidget;
    m_note->setObjectName(QStringLiteral("withdrawal-note"));
    auto* noteRow = new QHBoxLayout(m_note);
    noteRow->addWidget(infoIcon(16, ColorRole::primary), 0, Qt::AlignTop);
    noteRow->addWidget(themedLabel(texts->withdrawAllNote(), fixedTextFont(TextRole::label), Text::onSurface()), 1);
    m_column->addWidget(m_note);
    // The button may call back after the form is gone, so the handler holds a guarded pointer
    // instead of a bare this.
    QPointer guard(this);
    m_submit = new Button(QStringLiteral("withdrawal-submit"), texts->withdrawAlt(), ButtonStyle::progress(), [guard] {
        if (guard) detach(guard->submitWithdrawal(), "withdrawal submit");
    });
    // A rebuild during a running submission makes a new button, which has to show the busy state
    // again.
    m_submit->setBusy(m_submitting);
    m_column->addWidget(m_submit);
    m_column->addSpacing(int(scaledSpacing(16)));
    // Comes last, once the fields are refilled and the note has a parent: showing a widget without
    // a parent would open it as a window of its own.
    updateNote();
}

QWidget* WithdrawalForm::buildHeader() {
    const AppLocalizations& texts = *catalogueOf(this);
    auto* header = new QWidget;
    auto* row = new QHBoxLayout(header);
    row->setContentsMargins(0, 0, 0, 0);
    auto* titles = new QVBoxLayout;
    titles->setSpacing(int(scaledSpacing(2)));
    titles->addWidget(themedLabel(texts.withdrawFunds(), fixedTextFont(TextRole::headline), Text::onSurface()));
    // The same m_balanceCents appears in the summary as the wallet balance. It is fixed at
    // construction, so a later change of the balance does not reach an open form.
    auto* available = themedLabel(texts.available() + QStringLiteral(": ") + formatPriceAud(double(m_balanceCents)), fixedTextFont(TextRole::body), variantInk());
    available->setObjectName(QStringLiteral("withdrawal-available"));
    titles->addWidget(available);
    row->addLayout(titles, 1);
    auto* close = new IconButton(QStringLiteral("withdrawal-close"), ui::Icon::material(u"close"), IconButtonStyle::compact(22, 40), [this] {
        // Outside a modal overlay there is no sheet to close and the button does nothing.
        if (auto* sheet = ui::ModalOverlay::of(this)) sheet->close();
    });
    row->addWidget(close, 0, Qt::AlignTop);
    return header;
}

// The box is made anew by each rebuild(), so m_pickerBox has to be set again here: placing the
// list and measuring the room below both start from it.
QWidget* WithdrawalForm::buildPickerBox() {
    auto* box = new ListTile({.title = currencyLine(m_selected)}, pickerBoxStyle);
    box->setObjectName(QStringLiteral("withdrawal-currency"));
    box->setOnTap([this] { togglePicker(); }, TapFeedback::none);
    // Lets eventFilter() see the box's paint events even while the list is closed, so the room
    // below is already known when it opens. The filter goes away with the box.
    box->installEventFilter(this);
    m_pickerBox = box;
    return box;
}

// Shown instead of the summary and fields. The picker box above it remains, so another currency
// can still be chosen.
QWidget* WithdrawalForm::buildUnsupportedPanel() {
    const AppLocalizations& texts = *catalogueOf(this);
    auto* panel = new QWidget;
    panel->setObjectName(QStringLiteral("withdrawal-unsupported"));
    auto* column = new QVBoxLayout(panel);
    auto* top = new QHBoxLayout;
    top->addWidget(infoIcon(20, ColorRole::primary));
    top->addWidget(themedLabel(currencyLine(m_selected), fixedTextFont(TextRole::emphasis), Text::onSurface()), 1);
    column->addLayout(top);
    column->addWidget(themedLabel(texts.comingSoonLower(), fixedTextFont(TextRole::body, QFont::DemiBold), Text::primary()));
    column->addWidget(themedLabel(texts.currencyNotSupported(), fixedTextFont(TextRole::body), variantInk()));
    return panel;
}

// A two-column grid: the title in row 0, balance and fees in rows 1 to 3, the divider in row 4,
// the net amount in row 5 and the rate note in row 6. The form has no amount field, so the figures
// start from the whole balance.
QWidget* WithdrawalForm::buildSummary() {
    const AppLocalizations& texts = *catalogueOf(this);
    auto* card = new QWidget;
    card->setObjectName(QStringLiteral("withdrawal-summary"));
    auto* grid = new QGridLayout(card);
    grid->setContentsMargins(scaledSymmetricPadding(16, 14).toMargins());
    grid->setVerticalSpacing(8);
    const QFont labelFont = fixedTextFont(TextRole::body);
    const QFont valueFont = fixedTextFont(TextRole::body, QFont::DemiBold);
    grid->addWidget(themedLabel(texts.withdrawalSummary(), fixedTextFont(TextRole::emphasis, QFont::Bold), Text::onSurface()), 0, 0, 1, 2);
    // Adds one line of the grid: the label, with an optional widget beside it, on the left and the
    // right-aligned value on the right. The key becomes the value label's object name.
    const auto row = [&](int line, const QString& label, QWidget* labelExtra, const QString& value, Text::ColorOf color,
                         const char* key) {
        auto* left = new QHBoxLayout;
        // The code chip beside a label stands apart from it ("Conversion Fee  AUD").
        left->setSpacing(int(std::lround(scaledSpacing(8))));
        left->addWidget(themedLabel(label, labelFont, variantInk()));
        if (labelExtra) left->addWidget(labelExtra);
        left->addStretch(1);
        grid->addLayout(left, line, 0);
        auto* right = themedLabel(value, valueFont, std::move(color));
        right->setAlignment(Qt::AlignRight | Qt::AlignVCenter);
        right->setObjectName(QString::fromLatin1(key));
        grid->addWidget(right, line, 1);
    };
    row(1, texts.walletBalance(), nullptr, formatPriceAud(double(m_balanceCents)), Text::onSurface(), "withdrawal-balance");
    row(2, texts.processingFee(), nullptr, QStringLiteral("- ") + formatPriceAud(double(processingFeeCents(m_configuration))),
        Text::error(), "withdrawal-fee");
    auto* chip = themedLabel(m_selected.code, fixedTextFont(TextRole::caption), Text::primary());
    // Keeps the currency code on one line beside its label.
    chip->setWordWrap(false);
    chip->setObjectName(QStringLiteral("withdrawal-conversion-code"));
    row(3, texts.conversionFee(), chip, conversionFeeText(m_configuration, m_selected.code), Text::error(),
        "withdrawal-conversion");
    grid->addWidget(new ui::Divider, 4, 0, 1, 2);
    auto* receive = themedLabel(texts.youllReceive(), fixedTextFont(TextRole::emphasis, QFont::Bold), Text::onSurface());
    grid->addWidget(receive, 5, 0);
    // The net amount is worked out by netPayoutText() from the raw balance and configuration, not
    // from the texts of the rows above, so rounding for display cannot leak into it.
    auto* net = themedLabel(QStringLiteral("≈ ") + netPayoutText(m_balanceCents, m_configuration, m_selected.code) +
                               QStringLiteral(" AUD"), fixedTextFont(TextRole::title, QFont::Bold), Text::primary());
    net->setAlignment(Qt::AlignRight | Qt::AlignVCenter);
    net->setObjectName(QStringLiteral("withdrawal-net"));
    grid->addWidget(net, 5, 1);
    auto* foot = new QHBoxLayout;
    foot->addWidget(infoIcon(14, ColorRole::muted));
    foot->addWidget(themedLabel(texts.exchangeRateNote(), fixedTextFont(TextRole::small), variantInk()), 1);
    grid->addLayout(foot, 6, 0, 1, 2);
    return card;
}

QWidget* WithdrawalForm::buildDescription() {
    const AppLocalizations& texts = *catalogueOf(this);
    auto* box = new QWidget;
    box->setObjectName(QStringLiteral("withdrawal-description"));
    auto* row = new QHBoxLayout(box);
    row->addWidget(infoIcon(18, ColorRole::primary), 0, Qt::AlignTop);
    auto* lines = new QVBoxLayout;
    lines->addWidget(themedLabel(payoutCurrencyDescription(m_selected, texts), fixedTextFont(TextRole::label), Text::onSurface()));
    // Only HKD gets a second line, with the hint about bank codes.
    if (m_selected.code == QLatin1String("HKD")) {
        lines->addWidget(themedLabel(texts.hkBankCodesHint(), fixedTextFont(TextRole::caption, QFont::Normal), variantInk()));
    }
    row->addLayout(lines, 1);
    return box;
}

// Puts the label above the field in a small column and adds it to the holder's row, or to the main
// column when holder is null. The returned field belongs to the widget whose layout takes it in,
// so the caller must not delete it.
ui::TextField* WithdrawalForm::addField(QVBoxLayout* column, QWidget* holder, const QString& label, const QString& hint,
                                        std::function<std::optional<QString>(const QString&)> validator) {
    auto* field = new ui::TextField;
    field->setHint(hint);
    field->setValidator(std::move(validator));
    // Each edit checks the whole form again, since one field can complete it or make it
    // incomplete.
    connect(field, &ui::TextField::textChanged, this, &WithdrawalForm::updateNote);
    auto* cell = new QVBoxLayout;
    cell->setSpacing(int(scaledSpacing(4)));
    cell->addWidget(themedLabel(label, fixedTextFont(TextRole::label, QFont::DemiBold), Text::onSurface()));
    cell->addWidget(field);
    if (holder) {
        // The cast is unchecked: a holder must carry a QHBoxLayout, as the rows made by pairRow
        // do.
        static_cast<QHBoxLayout*>(holder->layout())->addLayout(cell);
    } else {
        column->addLayout(cell);
    }
    return field;
}

// Decides from the selected currency which fields exist and how each is validated. Those it leaves
// out stay null from rebuild(), and the rest of the class takes null to mean not asked for.
QWidget* WithdrawalForm::buildFields() {
    const AppLocalizations& texts = *catalogueOf(this);
    m_form = new ui::Form;
    connect(m_form, &ui::Form::submitted, this, [this] { detach(submitWithdrawal(), "withdrawal submit"); });
    auto* column = new QVBoxLayout(m_form);
    column->setContentsMargins(0, 0, 0, 0);
    column->setSpacing(int(scaledSpacing(12)));
    const bool pinyin = m_selected.code == QLatin1String("CNY");
    const QString nameHint = pinyin ? texts.enterNamePinyin() : texts.enterAccountHolderName();
    // The validators outlive this method, so they capture the catalogue's address by value. They
    // depend on that catalogue staying alive; a language change rebuilds the fields with new
    // validators.
    const AppLocalizations* catalogue = &texts;
    // The hint is also passed to the validator, so for CNY the check works with the same pinyin
    // wording the field shows.
    m_name = addField(column, nullptr, texts.accountHolderName(), nameHint, [catalogue, nameHint](const QString& text) {
        return validateHolderName(text, nameHint, *catalogue);
    });
    m_name->setObjectName(QStringLiteral("withdrawal-name"));
    const auto required = [catalogue](const QString& text) { return validateRequired(text, *catalogue); };
    const auto pairRow = [&]() {
        auto* row = new QWidget;
        auto* layout = new QHBoxLayout(row);
        layout->setContentsMargins(0, 0, 0, 0);
        layout->setSpacing(int(scaledSpacing(12)));
        column->addWidget(row);
        return row;
    };
    const QString label1 = resolveFieldLabel(m_selected.field1Label, texts);
    const QString hint1 = resolveFieldHint(m_selected.field1Hint, texts);
    // A lone account field has its own validator. Once the account is split into parts, each part
    // only has to pass validateRequired().
    if (!m_selected.hasField2()) {
        m_account1 = addField(column, nullptr, label1, hint1,
                              [catalogue](const QString& text) { return validateSingleAccount(text, *catalogue); });
    } else {
        QWidget* row = pairRow();
        m_account1 = addField(column, row, label1, hint1, required);
        // The label is dereferenced on the strength of hasField2(). The hint may be missing and
        // then becomes an empty string.
        m_account2 = addField(column, row, resolveFieldLabel(*m_selected.field2Label, texts),
                              resolveFieldHint(m_selected.field2Hint.value_or(QString()), texts), required);
        // addField() appended the two cells in call order, so index 0 is the first part. At 2 : 3,
        // a row 312 wide with a gap of 12 leaves 300, which splits into 120 and 180.
        auto* layout = static_cast<QHBoxLayout*>(row->layout());
        // Two parts share the row 2 : 3; with a third part below, equally.
        layout->setStretch(0, m_selected.hasField3() ? 1 : 2);
        layout->setStretch(1, m_selected.hasField3() ? 1 : 3);
        if (m_selected.hasField3()) {
            m_account3 = addField(column, nullptr, resolveFieldLabel(*m_selected.field3Label, texts),
                                  resolveFieldHint(m_selected.field3Hint.value_or(QString()), texts), required);
        }
    }
    if (m_selected.streetAddressRequired) {
        m_address = addField(column, nullptr, texts.streetAddress(), texts.enterStreetAddress(),
                             [catalogue](const QString& text) { return validateStreetAddress(text, *catalogue); });
    }
    if (m_selected.cityPostalRequired) {
        m_city = addField(column, nullptr, texts.city(), texts.enterCity(),
                          [catalogue](const QString& text) { return validateCity(text, *catalogue); });
        // As with the account, a single postal field gets the postal code check, while two parts
        // side by side are only required to be filled.
        if (!m_selected.hasPostal2()) {
            m_postal1 = addField(column, nullptr, resolvePostalLabel(m_selected, texts), resolvePostalHint(m_selected, texts),
                                 [catalogue](const QString& text) { return validatePostalCode(text, *catalogue); });
        } else {
            QWidget* row = pairRow();
            m_postal1 = addField(column, row, resolvePostalLabel(m_selected, texts), resolvePostalHint(m_selected, texts),
                                 required);
            m_postal2 = addField(column, row, resolvePostal2Label(m_selected, texts).value_or(QString()),
                                 resolvePostal2Hint(m_selected, texts).value_or(QString()), required);
        }
    }
    const std::pair<ui::TextField*, const char*> keys[] = {
        {m_account1, "withdrawal-account1"}, {m_account2, "withdrawal-account2"}, {m_account3, "withdrawal-account3"},
        {m_address, "withdrawal-address"},   {m_city, "withdrawal-city"},         {m_postal1, "withdrawal-postal1"},
        {m_postal2, "withdrawal-postal2"}};
    for (const auto& [field, key] : keys) {
        if (field) field->setObjectName(QString::fromLatin1(key));
    }
    return m_form;
}

// Can run from a field's change signal while rebuild() has not made the note yet, hence the null
// check.
void WithdrawalForm::updateNote() {
    if (m_note) m_note->setVisible(isWithdrawalFormComplete());
}

// Validates, marks the form busy, sends the request through m_onSubmit and clears the busy state
// whether the send succeeds or throws. The form can be destroyed while the send is pending, so
// after the wait it is reached only through the guard.
QCoro::Task<> WithdrawalForm::submitWithdrawal() {
    // m_submitting is tested first, so a second press or submit during a send does not even
    // validate again.
    if (m_submitting || !m_form || !m_form->validate()) co_return;
    m_submitting = true;
    if (m_submit) m_submit->setBusy(true);
    // Taken before the wait, so edits made or a currency chosen while the send runs do not alter
    // what is sent.
    const WithdrawalRequest request = withdrawalSubmission(m_selected, fields());
    QPointer guard(this);
    // Looks up m_submit at the time it runs: a rebuild during the send has replaced the button,
    // and the new one must lose its busy state.
    const auto release = [guard] {
        if (!guard) return;
        guard->m_submitting = false;
        if (guard->m_submit) guard->m_submit->setBusy(false);
    };
    try {
        if (m_onSubmit) {
            auto sent = m_onSubmit(request);
            co_await std::move(sent);
        }
    } catch (...) {
        // Release first, then pass the exception on; otherwise a failed send would leave the form
        // busy and block another try.
        release();
        throw;
    }
    release();
}

// Closes an open list, otherwise builds a new one. The list is made afresh each time, so its rows
// show the current choice and language.
void WithdrawalForm::togglePicker() {
    if (m_pickerList) {
        closePicker();
        return;
    }
    QWidget* window = this->window();
    // Parented to the window so it can lie over the rest of the sheet; inside the form's scroll
    // area it would be clipped and would scroll along.
    auto* list = new QScrollArea(window);
    list->setObjectName(QStringLiteral("withdrawal-currency-list"));
    auto* rows = new QWidget;
    auto* column = new QVBoxLayout(rows);
    column->setContentsMargins(scaledSymmetricPadding(0, 4).toMargins());
    column->setSpacing(0);
    for (const PayoutCurrency& currency : m_ordered) {
        const bool chosen = currency.code == m_selected.code;
        auto* row = new ListTile({.title = currencyLine(currency), .chevron = false},
                                 [chosen](const AppTheme& theme) { return currencyRowStyle(theme, chosen); });
        row->setObjectName(QStringLiteral("withdrawal-currency-") + currency.code);
        // The currency is captured by value, because the loop's reference must not be relied on
        // when the tap comes.
        row->setOnTap([this, currency] { selectPayoutCurrency(currency); }, TapFeedback::tap);
        column->addWidget(row);
    }
    list->setWidget(rows);
    list->setWidgetResizable(true);
    applyAppScrollBehavior(list);
    list->setAutoFillBackground(true);
    // Set before the next two calls, which work through m_pickerList; placing also needs the rows
    // already inside, as it asks them for their height.
    m_pickerList = list;
    paintPickerBackground();
    placePickerList();
    list->show();
    list->raise();
    // Only while the list is open: a press anywhere else closes it.
    qApp->installEventFilter(this);
}

// The caller must make sure the list is open, as the pointer is not checked here.
void WithdrawalForm::paintPickerBackground() {
    QPalette palette = m_pickerList->palette();
    palette.setColor(QPalette::Window, ActiveTheme::instance().colors().surfaceContainerHigh);
    m_pickerList->setPalette(palette);
}

// The list is deleted later, not at once, because the call can come from a tap on one of its own
// rows. Clearing the pointer right away makes the list count as closed, so the next toggle builds
// a new one.
void WithdrawalForm::closePicker() {
    if (!m_pickerList) return;
    qApp->removeEventFilter(this);
    m_pickerList->deleteLater();
    m_pickerList = nullptr;
}

// Places the list below the box at the box's width, in window coordinates as it is the window's
// child. Its height is that of the rows plus 2, up to the limit; beyond that it scrolls. With a
// limit of 406, rows of 448 give 406 and rows of 180 give 182.
void WithdrawalForm::placePickerList() {
    if (!m_pickerList || !m_pickerBox) return;
    QWidget* window = this->window();
    const QPoint below = m_pickerBox->mapTo(window, QPoint(0, m_pickerBox->height() + int(kListGap)));
    // Until a measurement has been stored, half the window's height serves as the limit.
    const double limit = m_pickerListMaxHeight > 0 ? m_pickerListMaxHeight : window->height() / 2.0;
    const double wanted = m_pickerList->widget()->sizeHint().height() + 2;
    m_pickerList->setGeometry(below.x(), below.y(), m_pickerBox->width(), int(std::min(limit, wanted)));
}

// Works out the room between the box and the bottom safe area, keeping 8 free. In a window 800
// high, a box at 300 with height 52 and an inset of 34 leave 800 - 352 - 34 - 8 = 406.
void WithdrawalForm::measurePickerSpace() {
    if (!m_pickerBox) return;
    QWidget* window = this->window();
    const QPoint top = m_pickerBox->mapTo(window, QPoint(0, 0));
    const double bottomInset = ui::mediaDataOf(this).safeArea.bottom();
    const double space = window->height() - (top.y() + m_pickerBox->height()) - bottomInset - 8;
    // Settle: only a real change redraws, so the measuring cannot go round in circles.
    if (space > 80 && std::abs(space - m_pickerListMaxHeight) > 1) {
        m_pickerListMaxHeight = space;
        placePickerList();
        update();
    }
}

bool WithdrawalForm::eventFilter(QObject* watched, QEvent* event) {
    // The room below the box is measured after each drawing of it.
    if (watched == m_pickerBox && event->type() == QEvent::Paint) {
        // Measuring can move the list and ask for a repaint, so it waits until the current paint
        // is over. With the box as the timer's context, the call is dropped if a rebuild deletes
        // the box first.
        QTimer::singleShot(0, m_pickerBox, [this] { measurePickerSpace(); });
    }
    if (event->type() == QEvent::MouseButtonPress && m_pickerList) {
        auto* widget = qobject_cast<QWidget*>(watched);
        const bool inList = widget && (widget == m_pickerList || m_pickerList->isAncestorOf(widget));
        const bool onBox = widget && m_pickerBox && (widget == m_pickerBox || m_pickerBox->isAncestorOf(widget));
        if (!inList && !onBox) closePicker();
    }
    return QWidget::eventFilter(watched, event);
}

}  // namespace qm
