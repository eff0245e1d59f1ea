/*
 * Shows the wallet page and runs a withdrawal in two steps: a check against the payout rules, then
 * a form whose request goes to the service. Provider signals, theme, language and parent changes,
 * chip taps and finished loads ask for a rebuild, which reads the provider afresh and puts a new
 * header, balance card and chips above either a state widget or the lasting row list. The
 * coroutines can outlast the page or the sheet, so they hold guarded pointers and test them after
 * waiting.
 */
#include "app/commerce/wallet_screen.h"

#include "app/commerce/plan_cards.h"
#include "app/commerce/transaction_tile.h"
#include "app/commerce/wallet_balance_card.h"
#include "app/commerce/wallet_filter_chip.h"
#include "app/commerce/wallet_rules.h"
#include "app/commerce/withdrawal_form.h"
#include "app/l10n/app_localizations.h"
#include "app/l10n/bidi_text.h"
#include "app/l10n/localization_scope.h"
#include "app/service/api_provider.h"
#include "app/service/api_transport.h"
#include "app/service/wallet_api.h"
#include "app/kit/active_theme.h"
#include "app/kit/dialog_body.h"
#include "app/kit/app_bottom_sheet.h"
#include "app/kit/app_scroll_behavior.h"
#include "app/kit/branded_page_background.h"
#include "app/kit/kit_painting.h"
#include "app/kit/label_value_row.h"
#include "app/kit/loading_spinner.h"
#include "app/kit/glue/provider_lookups.h"
#include "app/kit/pull_to_refresh.h"
#include "app/kit/responsive_metrics.h"
#include "app/kit/icon_button.h"
#include "app/kit/section_card.h"
#include "app/kit/button.h"
#include "app/kit/glue/tlx_messenger.h"
#include "app/kit/type_scale.h"
#include "app/kit/text.h"
#include "app/kit/palettes.h"
#include "common/async.h"
#include "common/json.h"
#include "platform/toolkit/ui/animation_controller.h"
#include "platform/toolkit/ui/button.h"
#include "platform/toolkit/ui/curved_animation.h"
#include "platform/toolkit/ui/icon_view.h"
#include "platform/toolkit/ui/lerp.h"
#include "platform/toolkit/ui/modal_dialog.h"
#include "platform/toolkit/ui/modal_overlay.h"
#include "platform/toolkit/ui/modal_sheet.h"
#include "platform/toolkit/ui/router.h"
#include "platform/toolkit/ui/transition_effect.h"

#include <QEvent>
#include <QHBoxLayout>
#include <QLabel>
#include <QScrollArea>
#include <QScrollBar>
#include <QVBoxLayout>

namespace qm {
namespace {

using Json = nlohmann::ordered_json;

const QColor kCredit = palette::color(palette::wallet::credit);
const QColor kDebit = palette::color(palette::wallet::debit);

QColor directionColor(const Json& transaction) { return isCreditTransaction(transaction) ? kCredit : kDebit; }

bool keeps(const QString& filter, const Json& transaction) {
    if (filter == QLatin1String("credit")) return isCreditTransaction(transaction);
    if (filter == QLatin1String("debit")) return !isCreditTransaction(transaction);
    // Every other filter value, such as the "all" of the first chip, keeps each transaction.
    return true;
}

// PUT "/wallet" on the provider's transport, made ready first; the answer's code and message.
QCoro::Task<Result<Json>> withdraw(ApiTransport& transport, std::optional<QString> token, WithdrawalRequest request) {
    if (!transport.hasEndpoint()) {
        auto ready = transport.ensureEndpoint();
        co_await std::move(ready);
    }
    transport.setAuthToken(token);
    transport.setRoomId();
    WalletApi wallet(transport);
    auto sent = wallet.withdraw(std::move(request));
    auto answer = co_await std::move(sent);
    // Only a call that failed becomes an error here. A refusal by the service still arrives as an
    // answer with its code, and the caller has to look at that code.
    if (!answer) co_return answer.error();
    co_return Json{{"code", answer->code}, {"message", answer->message.toStdString()}};
}

// Each load as a guarded call: the provider reports its own failures.
QCoro::Task<Result<bool>> loadWalletOf(QPointer<ApiProvider> api) {
    // The provider may be gone by the time the call runs; that counts as done, because the caller
    // reads the provider's state and not this value.
    if (api) {
        auto load = api->loadWallet();
        co_await std::move(load);
    }
    co_return true;
}

QCoro::Task<Result<bool>> loadRulesOf(QPointer<ApiProvider> api) {
    if (api) {
        auto load = api->loadReferralRules();
        co_await std::move(load);
    }
    co_return true;
}

// The page comes in as a guarded pointer held by the coroutine, so a pull that outlasts the page
// does nothing.
QCoro::Task<> refreshWallet(QPointer<WalletScreen> page) {
    if (!page) co_return;
    auto load = page->loadWalletTab();
    co_await std::move(load);
}

// Sends the withdrawal from the sheet that holds the form; the form waits for it. On
// success the sheet closes and the wallet reloads; a refusal keeps the form as typed.
QCoro::Task<> sendWithdrawalRequest(QPointer<QWidget> sheet, QPointer<WalletScreen> page, WithdrawalRequest request) {
    ApiProvider* found = sheet ? findApiProvider(sheet.data()) : nullptr;
    QPointer<ApiProvider> api = found;
    const AppLocalizations* texts = sheet ? catalogueOf(sheet.data()) : nullptr;
    // No catalogue, or no sheet to find it from, means there is no text to show, so the request
    // ends quietly.
    if (!texts) co_return;
    if (!api) {
        showErrorMessage(sheet, texts->serviceUnavailable());
        co_return;
    }
    const std::optional<QString> token = api->authToken();
    if (!token) {
        showErrorMessage(sheet, texts->loginToContinue());
        co_return;
    }
    ApiTransport* transport = &api->transport();
    // The token and the request are captured by value, and each run copies the request again, so
    // the call depends on nothing in the form and can be made more than once.
    ApiProvider::Call<Json> call = [transport, token, request] { return withdraw(*transport, token, request); };
    auto guarded = api->safeCall<Json>(std::move(call), QPointer<QObject>(sheet.data()), true);
    const CallResult<Json> result = co_await std::move(guarded);
    // The user may have closed the sheet while the request was under way; then neither the success
    // nor the refusal is reported here. A call that failed also adds no message at this point.
    if (!result.success || !sheet) co_return;
    const Json& answer = *result.data;
    // An answer without a code reads as -1 and so counts as a refusal; only an explicit 0 is
    // success.
    if (answer.value("code", qint64(-1)) == 0) {
        if (auto* overlay = ui::ModalOverlay::of(sheet)) overlay->close();
        // Shown on the page and not on the sheet, which has just been told to close. The reload is
        // detached, so the form's wait ends without waiting for the new figures.
        showSuccessMessage(page ? static_cast<QWidget*>(page.data()) : nullptr, texts->withdrawalRequestSubmitted());
        if (page) detach(page->loadWalletTab(), "wallet reload");
        co_return;
    }
    // A refusal shows the service's own words when it sent some, and the general error text
    // otherwise.
    const QString message = readText(answer, "message").value_or(QString());
    showErrorMessage(sheet, message.isEmpty() ? texts->somethingWentWrong() : message);
}

}  // namespace

WalletScreen::WalletScreen(QWidget* parent)
    : ui::Page(parent), m_fade(new ui::AnimationController(Millis(500), this)), m_tiles(TransactionTile::makeModel(this)) {
    setObjectName(QStringLiteral("wallet-screen"));
    // The fade starts with the page, not with its content. Content added later joins at the
    // opacity reached by then, and after the 500 ms it appears at once.
    m_fade->forward(0);
    connect(&ActiveTheme::instance(), &ActiveTheme::changed, this, &WalletScreen::scheduleRebuild);
    scheduleRebuild();
}

void WalletScreen::afterFirstFrame() { detach(loadWalletTab(), "wallet load"); }

void WalletScreen::closed() {
    // Ends the provider's signals to this page, so that a change arriving after closing asks for
    // no further rebuild.
    if (m_api) disconnect(m_api, nullptr, this, nullptr);
    m_fade->stop();
}

void WalletScreen::changeEvent(QEvent* event) {
    ui::Page::changeEvent(event);
    // The provider and the catalogue are looked up from this widget, so a new parent can bring
    // different ones, and a new language changes the texts built into the widgets.
    if (event->type() == QEvent::LanguageChange || event->type() == QEvent::ParentChange) scheduleRebuild();
}

QCoro::Task<> WalletScreen::loadWalletTab() {
    QPointer guard(this);
    QPointer<ApiProvider> api = findApiProvider(this);
    // Without a provider or a signed-in user there is nothing to load, and the page stays as it
    // is.
    if (!api || !api->isAuthenticated()) co_return;
    const QPointer<QObject> context(this);
    ApiProvider::Call<bool> wallet = [api] { return loadWalletOf(api); };
    ApiProvider::Call<bool> rules = [api] { return loadRulesOf(api); };
    // Both loads are started before either is awaited, so they run side by side and the wait lasts
    // as long as the slower one, not the sum of the two.
    auto walletRun = Shared<CallResult<bool>>::run(api->safeCall<bool>(std::move(wallet), context, false));
    auto rulesRun = Shared<CallResult<bool>>::run(api->safeCall<bool>(std::move(rules), context, false));
    co_await walletRun;
    co_await rulesRun;
    // Either wait may outlast the page. The guard catches a deleted page, the second test one that
    // is no longer shown.
    if (!guard || !isStillShown()) co_return;
    scheduleRebuild();
}

// Decides whether the withdrawal form may open for the amount the card showed. The order matters:
// signed in first, then the rules, fetched if they are not there yet, then the minimum taken from
// them.
QCoro::Task<> WalletScreen::checkWithdrawAllowed(std::int64_t availableCents) {
    QPointer guard(this);
    QPointer<ApiProvider> api = findApiProvider(this);
    const AppLocalizations* texts = catalogueOf(this);
    if (!texts) co_return;
    if (!api || !api->isAuthenticated()) {
        showErrorMessage(this, texts->loginToContinue());
        co_return;
    }
    if (api->payoutRules().empty()) {
        ApiProvider::Call<bool> reload = [api] { return loadRulesOf(api); };
        auto guarded = api->safeCall<bool>(std::move(reload), QPointer<QObject>(this), false);
        co_await std::move(guarded);
        // The page, the provider and the catalogue were looked up before the wait. The first two
        // are tested again and the catalogue is fetched anew, since the language may have changed
        // meanwhile.
        if (!guard || !isStillShown() || !api) co_return;
        texts = catalogueOf(this);
        if (!texts) co_return;
    }
    const Json rules = api->payoutRules();
    // Still empty after the reload: without rules no minimum can be worked out, so the form stays
    // closed.
    if (rules.empty()) {
        showErrorMessage(this, texts->withdrawalFeeUnavailable());
        co_return;
    }
    const std::int64_t minimumCents = minimumWithdrawalCents(rules);
    // Reaching the minimum is enough: with a minimum of 5000 cents, 5000 available opens the form
    // and 4999 shows the message with the required amount.
    if (availableCents >= minimumCents) {
        openWithdrawalForm(availableCents, rules);
        co_return;
    }
    showErrorMessage(this, texts->minimumWithdrawalBalance() + QStringLiteral(": ") + formatPriceAud(double(minimumCents)));
}

void WalletScreen::scheduleRebuild() { m_rebuild.request(); }

void WalletScreen::rebuild() {
    updateResponsiveMetrics(this);
    // Comes before the builders, which read the wallet's figures, transactions and products from
    // m_api.
    followProvider(m_api, findApiProvider(this), this, &WalletScreen::scheduleRebuild);
    // The builders dereference the catalogue without a test of their own, so they must not run
    // before it can be found.
    if (!catalogueOf(this)) return;
    QPointer guard(this);
    const auto refresh = [guard] { return refreshWallet(guard); };
    std::vector<TransactionTile::Content> tiles = tileContents();
    // A spinner or the empty note takes the place of the rows, and the row list and its model are
    // left untouched in that case.
    if (QWidget* state = buildListState(tiles)) {
        fadeIn(m_frame.showList({buildHeader(), buildBalanceCard(), buildChips(), state}, refresh));
        return;
    }
    // The tiles are rows of one list that stays across updates: new transactions are rows added.
    m_tiles->setItems(std::move(tiles));
    // Built the first time there are rows to show. Later rebuilds reach it through the model
    // alone, so the tap connection and the fade are set up once.
    if (!m_list) {
        m_list = new RowList(std::make_unique<TransactionTile>(*m_tiles));
        m_list->setObjectName(QStringLiteral("wallet-transactions"));
        m_list->setModel(m_tiles);
        // The row is looked up at the moment of the tap, so the details belong to what the model
        // holds then, not to what it held when the list was built.
        connect(m_list, &RowList::rowTapped, this, [this](int row) { openDetails(m_tiles->at(row).transaction); });
        fadeIn(m_list);
    }
    m_frame.showRows(m_list, {buildHeader(), buildBalanceCard(), buildChips()}, refresh);
}

// Ties a widget's opacity to the page's one fade. The first call sets the opacity of the moment,
// because an animation that has already ended sends no further values. The widget is the
// connection's context, so replacing it ends the updates.
void WalletScreen::fadeIn(QWidget* content) {
    const auto fade = [content, curve = ui::CurvedAnimation(m_fade, ui::Curve::easeInOut())] {
        ui::TransitionEffect::of(content)->setOpacity(curve.value());
    };
    fade();
    connect(m_fade, &ui::AnimationController::valueChanged, content, fade);
}

QWidget* WalletScreen::buildHeader() {
    const AppLocalizations& texts = *catalogueOf(this);
    auto* header = new QWidget;
    auto* row = new QHBoxLayout(header);
    row->setContentsMargins(0, 0, 0, 0);
    row->setSpacing(int(scaledSpacing(12)));
    auto* back = new IconButton(QStringLiteral("wallet-back"), ui::Icon::fromCodePoint(ui::IconFamily::faSolid, 0xF060),
                                IconButtonStyle::headerBack(), [this] {
                                    if (auto* router = ui::Router::of(this)) router->pop();
                                });
    row->addWidget(back);
    row->addWidget(plainLabel(texts.wallet(), fixedTextFont(TextRole::pageTitle), ActiveTheme::instance().colors().onSurface), 1);
    auto* refresh = new IconButton(QStringLiteral("wallet-refresh"), ui::Icon::fromCodePoint(ui::IconFamily::faSolid, 0xF021),
                                   IconButtonStyle::headerAction(), [this] { detach(loadWalletTab(), "wallet refresh"); });
    refresh->setTooltip(texts.refresh());
    row->addWidget(refresh);
    return header;
}

QWidget* WalletScreen::buildBalanceCard() {
    const AppLocalizations& texts = *catalogueOf(this);
    WalletBalanceCard::Figures figures;
    // Without a provider the figures stay at zero, which also leaves the breakdown out of the
    // card.
    if (m_api) figures = {m_api->walletId(), m_api->walletBalance(), m_api->heldBalance(), m_api->availableBalance()};
    WalletBalanceCard::Texts labels{texts.currentBalance(), texts.commissionBalance(), texts.total(),
                                    texts.clearing(),       texts.available(),         texts.withdrawAlt()};
    // The withdraw check gets the amount this card displays. A changed balance reaches it through
    // the rebuild, which makes a new card with a new callback.
    const std::int64_t available = figures.available;
    return new WalletBalanceCard(figures, labels, [this] { openCreditNote(); },
                                 [this, available] { detach(checkWithdrawAllowed(available), "withdraw check"); });
}

QWidget* WalletScreen::buildChips() {
    const AppLocalizations& texts = *catalogueOf(this);
    const WalletFilterChipColors selected{ui::withOpacity(palette::color(palette::wallet::filterSelected), 0.16),
                                          palette::color(palette::wallet::filterSelectedText)};
    const std::pair<QString, const char*> chips[] = {
        {texts.all(), "all"}, {texts.income(), "credit"}, {texts.expense(), "debit"}};
    auto* strip = new QWidget;
    auto* row = new QHBoxLayout(strip);
    row->setContentsMargins(0, 0, 0, 0);
    row->setSpacing(int(scaledSpacing(8)));
    for (const auto& [label, value] : chips) {
        const QString filter = QString::fromLatin1(value);
        // The chips are made anew on each rebuild and take their selection from m_filter. A tap
        // therefore stores the filter and asks for a rebuild; it loads nothing, because the filter
        // works on transactions the provider already has.
        auto* chip = walletFilterChip(label, m_filter == filter, [this, filter] {
            m_filter = filter;
            scheduleRebuild();
        }, selected);
        // Named by the filter value, not the label, so the name is the same in every language.
        chip->setObjectName(QStringLiteral("wallet-chip-") + filter);
        row->addWidget(chip);
    }
    row->addStretch(1);
    return strip;
}

// Returns what stands in for the rows, or null when the rows should be shown. Loading is tested
// first, so during a reload the spinner replaces rows that are already there, and the empty note
// does not appear before the answer.
QWidget* WalletScreen::buildListState(const std::vector<TransactionTile::Content>& tiles) {
    if (m_api && m_api->isLoading()) {
        auto* holder = new QWidget;
        auto* column = new QVBoxLayout(holder);
        column->setContentsMargins(0, 0, 0, 0);
        column->addWidget(new LoadingSpinner(48, std::nullopt, 3.5), 0, Qt::AlignCenter);
        return holder;
    }
    if (!tiles.empty()) return nullptr;
    const AppLocalizations& texts = *catalogueOf(this);
    const ColorScheme& colors = ActiveTheme::instance().colors();
    auto* holder = new QWidget;
    auto* column = new QVBoxLayout(holder);
    column->setContentsMargins(scaledSymmetricPadding(0, 32).toMargins());
    column->setSpacing(int(scaledSpacing(8)));
    column->addWidget(new ui::IconView(ui::Icon::fromCodePoint(ui::IconFamily::faSolid, 0xF543), 64,
                                       ui::withOpacity(colors.onSurface, 0.3)),
                      0, Qt::AlignHCenter);
    auto* empty = plainLabel(texts.noTransactionsFound(), fixedTextFont(TextRole::emphasis, QFont::Medium),
                             ui::withOpacity(colors.onSurface, 0.5), LabelOptions().aligned(Qt::AlignHCenter));
    empty->setObjectName(QStringLiteral("wallet-empty"));
    column->addWidget(empty);
    return holder;
}

std::vector<TransactionTile::Content> WalletScreen::tileContents() const {
    const AppLocalizations& texts = *catalogueOf(this);
    // Local copies, so the loops here and in the title lookup do not depend on the provider
    // keeping its lists unchanged.
    const Json transactions = m_api ? m_api->walletTransactions() : Json::array();
    const Json products = m_api ? m_api->products() : Json::array();
    std::vector<TransactionTile::Content> contents;
    for (const Json& transaction : transactions) {
        // Entries that are not objects are skipped before the filter and the field readers see
        // them.
        if (!transaction.is_object() || !keeps(m_filter, transaction)) continue;
        // The values are given by position and must keep the order of Content's fields. Title,
        // subtitle and amount are all strings, so a swap among them would still compile. The whole
        // transaction goes along for the details sheet.
        contents.push_back({transactionIcon(readText(transaction, "reason").value_or(QString())), directionColor(transaction),
                            transactionTitle(texts, transaction, products),
                            isolated(relativeTimeAgo(readText(transaction, "created_at").value_or(QString()))),
                            transactionAmountText(transaction), readId(transaction, "id").value_or(QString()), transaction});
    }
    return contents;
}

void WalletScreen::openCreditNote() {
    const AppLocalizations& texts = *catalogueOf(this);
    // The note scrolls when the window is short; the title and the button stay in view.
    auto* dialog = new DialogBody;
    dialog->setObjectName(QStringLiteral("wallet-credit-note"));
    dialog->setTitle(texts.commissionBalance());
    dialog->setText(texts.commissionCreditNote());
    auto* close = new ui::Button(ui::ButtonKind::text, texts.close());
    connect(close, &QAbstractButton::clicked, dialog, [dialog] { dialog->closeDialog(); });
    dialog->addAction(close);
    detach(ui::showModalDialog(this, dialog), "credit note");
}

// Takes the transaction by value, because a reload can replace the model's rows while the sheet is
// being put together.
void WalletScreen::openDetails(Json transaction) {
    const AppLocalizations& texts = *catalogueOf(this);
    const Json products = m_api ? m_api->products() : Json::array();
    // The sign serves only to pick the sheet's accent; the amount row itself is printed without
    // one, so -1250 reads "A$12.50".
    const std::int64_t signedCents = transactionSignedAmount(transaction);
    const QString reason = readText(transaction, "reason").value_or(QString());
    auto* content = new QWidget;
    auto* column = new QVBoxLayout(content);
    column->setContentsMargins(0, 0, 0, 0);
    column->setSpacing(int(scaledSpacing(16)));
    column->addWidget(new SectionCard(texts.transactionDetails(),
                                      {new LabelValueRow(texts.transactionId(), readId(transaction, "id").value_or(QString())),
                                       new LabelValueRow(texts.type(), transactionReasonLabel(texts, reason)),
                                       new LabelValueRow(texts.status(), texts.completed()),
                                       new LabelValueRow(texts.created(), isolated(readText(transaction, "created_at").value_or(QString())))}));
    column->addWidget(new SectionCard(texts.payment(),
                                      {new LabelValueRow(texts.amount(), unsignedAmountText(signedCents)),
                                       new LabelValueRow(texts.reason(), transactionTitle(texts, transaction, products))}));
    column->addStretch(1);
    // The sheet is at most as tall as the window allows; below that the sections scroll.
    auto* scroll = new QScrollArea;
    scroll->setWidgetResizable(true);
    scroll->setWidget(content);
    applyAppScrollBehavior(scroll);
    auto* action = sheetActionButton({texts.close(), [content] {
                                          // The sheet is looked up when the button is pressed,
                                          // since the content is placed in it only after this
                                          // callback is made.
                                          if (auto* sheet = ui::ModalOverlay::of(content)) sheet->close();
                                      }});
    action->setObjectName(QStringLiteral("transaction-details-close"));
    const QColor accent = signedCents <= 0 ? kDebit : kCredit;
    detach(showAppBottomSheet(this, texts.transactionDetails(), ui::Icon::fromCodePoint(ui::IconFamily::faSolid, 0xF543),
                              scroll, action, accent),
           "transaction details");
}

void WalletScreen::openWithdrawalForm(std::int64_t availableCents, Json rules) {
    QPointer<WalletScreen> page(this);
    auto* form = new WithdrawalForm(std::move(rules), availableCents);
    // The form stands for its sheet: the submit coroutine finds the provider, the texts and the
    // overlay to close from it. Both pointers are guarded because the sheet and the page can each
    // go away while a request is under way.
    QPointer<QWidget> sheet(form);
    // The task is returned and not detached, so the form can wait for the outcome before it takes
    // another step.
    form->setOnSubmit([sheet, page](WithdrawalRequest request) { return sendWithdrawalRequest(sheet, page, std::move(request)); });
    ui::SheetOptions options;
    options.maxHeightFraction = 0.85;
    detach(ui::showModalSheet(this, form, options), "withdrawal form");
}

}  // namespace qm
