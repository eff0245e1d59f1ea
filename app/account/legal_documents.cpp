/*
 * Opens the user agreement or the privacy policy in a sheet. Both entry points go through
 * openLegal, which awaits loadLegalDocument, picks one of the document's two texts and shows it.
 * Loading asks the provider first and falls back to what the store has kept, so the sheet waits
 * for the synchronisation attempt even when a stored copy exists. The widgets and services are
 * guarded pointers, because each of them may disappear during a wait.
 */
#include "app/account/legal_documents.h"

#include "app/kit/text.h"
#include "app/account/account_font.h"
#include "app/account/sheet_buttons.h"
#include "app/account/texts_of.h"
#include "app/l10n/app_localizations.h"
#include "app/service/api_provider.h"
#include "app/service/settings_store.h"
#include "app/kit/app_bottom_sheet.h"
#include "app/kit/padded_list_view.h"
#include "app/kit/responsive_metrics.h"
#include "app/kit/section_card.h"
#include "common/async.h"
#include "common/log.h"

namespace qm {
namespace {

const Logger kLog(QStringLiteral("[Legal] "));

enum class Which { userAgreement, privacyPolicy };

// The sheet's body: the text in one untitled card that scrolls.
QWidget* legalBody(const QString& text) {
    auto* label = new Text(text, accountFont(14), Text::onSurface());
    label->setWordWrap(true);
    label->setTextInteractionFlags(Qt::TextSelectableByMouse);
    label->setObjectName(QStringLiteral("legal-text"));
    return new PaddedListView({new SectionCard(QString(), {label})}, scaledPaddingAll(16));
}

void showLegalSheet(const QString& text, QWidget* context, ui::Icon icon, const QString& title) {
    auto* body = legalBody(text);
    auto* close = sheetButton(QStringLiteral("legal-sheet-close"), {.label = textsOf(context).close()});
    // The sheet runs detached, so openLegal completes once it has been started, not when the user
    // closes it.
    detach(showAppBottomSheet(context, title, icon, body, close), "legalSheet");
}

QCoro::Task<> openLegal(QPointer<QWidget> context, QPointer<ApiProvider> provider, QPointer<SettingsStore> store, Which which) {
    auto loading = loadLegalDocument(provider, store);
    const std::optional<LegalDocument> document = co_await std::move(loading);
    // The page may have been closed during loading; then nothing is shown.
    if (!context) co_return;
    // Fetched after the wait, so no reference to the texts is held across it.
    const AppLocalizations& texts = textsOf(context);
    QString text;
    if (document) text = which == Which::userAgreement ? document->userAgreement : document->privacyPolicy;
    // Covers both a missing document and an empty text, so the sheet opens with a message in
    // either case.
    if (text.isEmpty()) text = texts.serviceUnavailable();
    if (which == Which::userAgreement) showLegalSheet(text, context, ui::Icon::material(u"description"), texts.termsOfUse());
    else showLegalSheet(text, context, ui::Icon::material(u"shield"), texts.privacyPolicy());
}

}  // namespace

// Gives nullopt only when neither source has a complete document. Failures derived from
// std::exception are logged at debug level and do not reach the caller.
QCoro::Task<std::optional<LegalDocument>> loadLegalDocument(QPointer<ApiProvider> provider, QPointer<SettingsStore> store) {
    if (provider) {
        try {
            auto sync = provider->syncLegalDocuments();
            const Json synced = co_await std::move(sync);
            const QList<LegalDocument> documents = completeLegalDocuments(synced);
            // The first complete document wins. An empty list is treated like a failure and leads
            // on to the store.
            if (!documents.isEmpty()) co_return documents.first();
        } catch (const std::exception& failure) {
            kLog.debug(QStringLiteral("Failed to synchronize legal document for display: ") + QString::fromUtf8(failure.what()));
        }
    }
    // Checked only here, after the provider's wait, since the store may have gone during it.
    if (!store) co_return std::nullopt;
    try {
        auto load = store->loadLegalDocuments();
        const std::optional<Json> stored = co_await std::move(load);
        // Nothing stored becomes a default Json, so that case takes the same path as stored data
        // without a complete document.
        const QList<LegalDocument> documents = completeLegalDocuments(stored.value_or(Json()));
        if (documents.isEmpty()) co_return std::nullopt;
        co_return documents.first();
    } catch (const std::exception& failure) {
        kLog.debug(QStringLiteral("Failed to load cached legal document: ") + QString::fromUtf8(failure.what()));
    }
    co_return std::nullopt;
}

// Differs from openPrivacyPolicy only in the text it selects; loading and fallback are the same
// for both.
QCoro::Task<> openUserAgreement(QPointer<QWidget> context, QPointer<ApiProvider> provider, QPointer<SettingsStore> store) {
    auto open = openLegal(context, provider, store, Which::userAgreement);
    co_await std::move(open);
}

QCoro::Task<> openPrivacyPolicy(QPointer<QWidget> context, QPointer<ApiProvider> provider, QPointer<SettingsStore> store) {
    auto open = openLegal(context, provider, store, Which::privacyPolicy);
    co_await std::move(open);
}

}  // namespace qm
