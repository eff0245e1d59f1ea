/*
 * Runs the shared life cycle of the account pages. shown() looks up the provider and the store,
 * subscribes to both and builds at once; later changes go through scheduleRebuild() or the
 * subclass's stateChanged(). closed() drops the subscriptions. A build() implementation calls
 * freshContent() to swap the old views for an empty container.
 */
#include "app/account/account_page.h"

#include "app/account/texts_of.h"
#include "app/service/api_provider.h"
#include "app/service/settings_store.h"
#include "app/kit/glue/provider_lookups.h"
#include "app/kit/responsive_metrics.h"
#include "common/async.h"
#include "platform/toolkit/ui/router.h"

#include <QEvent>
#include <QVBoxLayout>

namespace qm {

AccountPage::AccountPage(const char* viewKey, QWidget* parent) : ui::Page(parent) {
    setObjectName(QString::fromLatin1(viewKey));
    auto* layout = new QVBoxLayout(this);
    layout->setContentsMargins(0, 0, 0, 0);
}

const AppLocalizations& AccountPage::texts() const { return textsOf(this); }

ApiProvider* AccountPage::api() const { return m_api; }

SettingsStore* AccountPage::store() const { return m_store; }

void AccountPage::shown() {
    updateResponsiveMetrics(this);
    // Either lookup may give null, so build() has to cope with a missing provider.
    m_api = findApiProvider(this);
    m_store = findSettingsStore(this);
    if (m_api) connect(m_api, &ApiProvider::changed, this, [this] { if (isStillShown()) stateChanged(); });
    if (m_store) connect(m_store, &SettingsStore::changed, this, [this] { if (isStillShown()) stateChanged(); });
    rebuildNow();
}

void AccountPage::closed() {
    // shown() connects anew when it runs, so without this a page shown twice would be notified
    // twice per change.
    if (m_api) disconnect(m_api, nullptr, this, nullptr);
    if (m_store) disconnect(m_store, nullptr, this, nullptr);
}

void AccountPage::changeEvent(QEvent* event) {
    ui::Page::changeEvent(event);
    if (event->type() == QEvent::LanguageChange && isStillShown()) scheduleRebuild();
}

void AccountPage::resizeEvent(QResizeEvent* event) {
    ui::Page::resizeEvent(event);
    if (isStillShown()) updateResponsiveMetrics(this);
}

void AccountPage::scheduleRebuild() { m_rebuild.request(); }

QWidget* AccountPage::freshContent() {
    if (m_content) {
        // Deletion waits for the event loop, so the old views are hidden first; a hidden widget
        // takes no room in the layout beside its successor.
        m_content->hide();
        m_content->deleteLater();
    }
    m_content = new QWidget(this);
    layout()->addWidget(m_content);
    return m_content;
}

void AccountPage::rebuildNow() {
    updateResponsiveMetrics(this);
    build();
}

void AccountPage::goTo(const QString& location) {
    if (auto* router = ui::Router::of(this)) router->go(location);
}

void AccountPage::pushTo(const QString& location) {
    // push() gives a task to wait on; it is detached because the page does not need its outcome.
    if (auto* router = ui::Router::of(this)) detach(router->push(location), "push");
}

}  // namespace qm
