/*
 * Builds and shows bottom sheets made of one scrolling text and a close button. The usage limit
 * sheet is a message sheet with fixed texts, and each coroutine awaits the one below it, so the
 * caller resumes when the sheet is done.
 */
#include "app/connection/screens/message_sheet.h"

#include "app/l10n/app_localizations.h"
#include "app/l10n/localization_scope.h"
#include "app/kit/active_theme.h"
#include "app/kit/app_bottom_sheet.h"
#include "app/kit/app_scroll_behavior.h"
#include "app/kit/kit_painting.h"
#include "app/kit/button.h"
#include "app/kit/type_scale.h"
#include "platform/toolkit/ui/modal_overlay.h"

#include <QLabel>
#include <QPointer>
#include <QScrollArea>
#include <QVBoxLayout>

#include <memory>

namespace qm {

Button* closeSheetAction(const QString& label) {
    // The press handler has to be passed in before the button exists, so it captures a shared slot
    // that is filled in afterwards. The slot holds a QPointer, which turns null when the button is
    // destroyed; a late press then does nothing.
    auto self = std::make_shared<QPointer<Button>>();
    auto* button = sheetActionButton({.label = label, .onPressed = [self] {
                                          if (!*self) return;
                                          if (auto* overlay = ui::ModalOverlay::of(*self)) overlay->close();
                                      }});
    button->setObjectName(QStringLiteral("sheet-close"));
    *self = button;
    return button;
}

QWidget* messageSheet(const QString& text) {
    auto* body = new QWidget;
    body->setObjectName(QStringLiteral("message-sheet"));
    auto* label = new QLabel;
    label->setObjectName(QStringLiteral("message-sheet-text"));
    label->setTextFormat(Qt::RichText);
    // Line height 1.5 needs the rich-text engine; the text itself is escaped first, so
    // nothing in it is read as markup.
    label->setText(QStringLiteral("<p style=\"line-height:150%\">") + text.toHtmlEscaped() + QStringLiteral("</p>"));
    label->setWordWrap(true);
    label->setAlignment(Qt::AlignTop | Qt::AlignLeft);
    label->setFont(fixedTextFont(TextRole::body));
    QPalette palette = label->palette();
    palette.setColor(QPalette::WindowText, ActiveTheme::instance().colors().onSurface);
    label->setPalette(palette);
    auto* scroll = new QScrollArea;
    scroll->setWidget(label);
    // The label follows the viewport's width, which is what makes its word wrap take effect there.
    scroll->setWidgetResizable(true);
    applyAppScrollBehavior(scroll);
    auto* column = new QVBoxLayout(body);
    column->setContentsMargins(0, 0, 0, 0);
    column->addWidget(scroll);
    return body;
}

// Title and text are taken by value, so they live in the coroutine's frame and do not depend on
// the caller's strings.
QCoro::Task<> showMessageSheet(QString title, QString text, QWidget* context) {
    const AppLocalizations* texts = catalogueOf(context);
    // A missing catalogue leaves the close button without a label but still opens the sheet,
    // because title and text came from the caller.
    const QString close = texts ? texts->close() : QString();
    auto showing = showAppBottomSheet(context, title, ui::Icon::material(u"info_outline"), messageSheet(text),
                                      closeSheetAction(close));
    co_await std::move(showing);
}

QCoro::Task<> showUsageLimitSheet(QWidget* context) {
    const AppLocalizations* texts = catalogueOf(context);
    if (!texts) co_return;
    auto showing = showMessageSheet(texts->monthlyUsageLimit(), texts->monthlyUsageUsedUp(), context);
    co_await std::move(showing);
}

}  // namespace qm
