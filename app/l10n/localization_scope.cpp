#include "app/l10n/localization_scope.h"

#include "app/l10n/app_localizations.h"
#include "app/l10n/font_families.h"

#include <QApplication>
#include <QEvent>
#include <QPointer>
#include <QWidget>

namespace qm {

LocalizationScope::LocalizationScope(QWidget* owner) : QObject(owner), m_owner(owner) {}

LocalizationScope::~LocalizationScope() = default;

void LocalizationScope::setLocale(const AppLocale& locale) {
    if (m_catalogue && locale == m_locale) return;
    m_locale = locale;
    m_catalogue = m_delegate.isSupported(locale) ? m_delegate.load(locale) : nullptr;
    m_owner->setLayoutDirection(layoutDirectionFor(locale.canonicalLanguageCode()));
    // The owner's widgets inherit the families; windows opened later (sheets, tooltips) and
    // pictures drawn off screen take them from the application's font.
    QFont families;
    families.setFamilies(fontFamiliesFor(locale));
    m_owner->setFont(families);
    QFont applicationFont = QApplication::font();
    applicationFont.setFamilies(families.families());
    QApplication::setFont(applicationFont);
    // A page may close or open others while it rebuilds, so each widget is checked before its turn.
    QList<QPointer<QWidget>> widgets{m_owner};
    for (QWidget* child : m_owner->findChildren<QWidget*>()) widgets.append(child);
    for (const QPointer<QWidget>& widget : widgets) {
        if (!widget) continue;
        QEvent event(QEvent::LanguageChange);
        QCoreApplication::sendEvent(widget, &event);
    }
    Q_EMIT changed();
}

LocalizationScope* LocalizationScope::of(const QWidget* widget) {
    for (const QWidget* w = widget; w; w = w->parentWidget()) {
        if (auto* scope = w->findChild<LocalizationScope*>(QString(), Qt::FindDirectChildrenOnly)) return scope;
    }
    return nullptr;
}

const AppLocalizations* catalogueOf(const QWidget* widget) {
    const LocalizationScope* scope = LocalizationScope::of(widget);
    return scope ? scope->catalogue() : nullptr;
}

Qt::LayoutDirection layoutDirectionFor(const QString& languageCode) {
    return languageCode == u"ar" || languageCode == u"fa" || languageCode == u"ur" ? Qt::RightToLeft
                                                                                    : Qt::LeftToRight;
}

}  // namespace qm
