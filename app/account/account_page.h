#pragma once

#include "app/kit/glue/deferred_rebuild.h"
#include "platform/toolkit/ui/page.h"

#include <QPointer>

namespace qm {

class ApiProvider;
class AppLocalizations;
class SettingsStore;

// What the account pages share: they find the app state when first shown, build their views
// then, rebuild them after a language change (and, when a page asks, after the app state
// notified), always from the event loop, so no view is replaced inside its own handler.
class AccountPage : public ui::Page {
    Q_OBJECT
public:
    explicit AccountPage(const char* viewKey, QWidget* parent = nullptr);

    // The catalogue above the page; English where the page hangs below none.
    const AppLocalizations& texts() const;
    ApiProvider* api() const;
    SettingsStore* store() const;

protected:
    // Builds the page's views from its state; old views are already gone.
    virtual void build() = 0;
    // The provider or the store notified.
    virtual void stateChanged() {}

    // Replaces the views on the next turn of the event loop; repeated calls before then
    // build once.
    void scheduleRebuild();
    // The content widget that build() fills; views of an earlier build are deleted first.
    QWidget* freshContent();
    void goTo(const QString& location);
    void pushTo(const QString& location);

    void shown() override;
    void closed() override;
    void changeEvent(QEvent* event) override;
    void resizeEvent(QResizeEvent* event) override;

private:
    void rebuildNow();

    QPointer<ApiProvider> m_api;
    QPointer<SettingsStore> m_store;
    QPointer<QWidget> m_content;
    DeferredRebuild m_rebuild{this, [this] {
        if (isStillShown()) rebuildNow();
    }};
};

}  // namespace qm
