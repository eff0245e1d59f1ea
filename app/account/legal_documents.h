#pragma once

#include "app/account/account_records.h"

#include <QCoroTask>
#include <QPointer>

#include <optional>

class QWidget;

namespace qm {

class ApiProvider;
class SettingsStore;

// The first complete legal document: the service's (synchronised through the provider), else
// the stored copy; none when neither has one. Failures are logged, never raised.
QCoro::Task<std::optional<LegalDocument>> loadLegalDocument(QPointer<ApiProvider> provider, QPointer<SettingsStore> store);

// The terms of use and the privacy policy in the app's sheet, with "Service unavailable"
// when no document could be had. Nothing opens when the context went away meanwhile.
QCoro::Task<> openUserAgreement(QPointer<QWidget> context, QPointer<ApiProvider> provider, QPointer<SettingsStore> store);
QCoro::Task<> openPrivacyPolicy(QPointer<QWidget> context, QPointer<ApiProvider> provider, QPointer<SettingsStore> store);

}  // namespace qm
