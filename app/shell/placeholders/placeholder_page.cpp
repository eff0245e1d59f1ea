/*
 * Paints a page that consists of a centred title on the theme's background. The title is kept as a
 * pointer to a catalogue method, not as text, so each paint reads it in the current language.
 * Changes of theme and language therefore only have to schedule a repaint.
 */
#include "app/shell/placeholders/placeholder_page.h"

#include "app/l10n/app_localizations.h"
#include "app/l10n/localization_scope.h"
#include "app/shell/kit/active_theme.h"
#include "app/shell/kit/kit_painting.h"

#include <QEvent>
#include <QPainter>

namespace qm {

PlaceholderPage::PlaceholderPage(const char* viewKey, Title title, QWidget* parent) : ui::Page(parent), m_title(title) {
    setObjectName(QString::fromLatin1(viewKey));
    connect(&ActiveTheme::instance(), &ActiveTheme::changed, this, qOverload<>(&QWidget::update));
}

QString PlaceholderPage::title() const {
    // Without a catalogue the title is empty and paintEvent shows the background alone.
    const AppLocalizations* texts = catalogueOf(this);
    return texts ? (texts->*m_title)() : QString();
}

void PlaceholderPage::paintEvent(QPaintEvent*) {
    const AppTheme& theme = ActiveTheme::instance().theme();
    QPainter painter(this);
    painter.fillRect(rect(), theme.pageBackground);
    painter.setPen(theme.colors.onSurface);
    painter.setFont(kitFont(22, QFont::Bold));
    painter.drawText(rect(), Qt::AlignCenter, title());
}

void PlaceholderPage::changeEvent(QEvent* event) {
    ui::Page::changeEvent(event);
    if (event->type() == QEvent::LanguageChange) update();
}

}  // namespace qm
