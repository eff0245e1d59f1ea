/*
 * Builds a hidden row of usage text and an info button, then shows, recolours or hides it from one
 * call. Text and glyph change colour together, so the two always agree on whether the quota is
 * passed.
 */
#include "app/connection/screens/usage_line.h"

#include "app/connection/screens/message_sheet.h"
#include "app/kit/fixed_lengths.h"
#include "app/kit/glue/haptic_feedback.h"
#include "app/kit/icon_button.h"
#include "app/kit/text.h"
#include "app/kit/type_scale.h"
#include "common/async.h"

#include <QHBoxLayout>

namespace qm {

UsageLine UsageLine::make() {
    UsageLine line;
    line.view = new QWidget;
    line.view->setObjectName(QStringLiteral("usage-line"));
    line.text = new Text({}, fixedTextFont(TextRole::label, QFont::Medium), Text::onSurface(0.6));
    line.text->setObjectName(QStringLiteral("usage-line-text"));
    // The handler captures the widget, not `line`, which is a local that is gone once this
    // returns.
    QWidget* context = line.view;
    line.info = new IconButton(QStringLiteral("usage-line-info"), ui::Icon::material(u"error_outline"), IconButtonStyle::compact(18, 24),
                               [context] {
                                   tapHaptic();
                                   detach(showUsageLimitSheet(context), "usage limit sheet");
                               });
    auto* row = new QHBoxLayout(line.view);
    row->setContentsMargins(fixedSymmetricPadding(4, 0));
    row->setSpacing(fixedLength(6));
    row->addWidget(line.text);
    row->addWidget(line.info);
    row->addStretch(1);
    // The row stays hidden until setContent brings figures.
    line.view->setVisible(false);
    return line;
}

void UsageLine::setContent(const QString& figures, bool overQuota, const QString& tooltip) const {
    text->setText(figures);
    text->setColor(overQuota ? Text::error() : Text::onSurface(0.6));
    info->setTooltip(tooltip);
    // Starts from the button's current style and replaces just the glyph colour, so the compact
    // sizes given in make stay.
    IconButtonStyle style = info->buttonStyle();
    style.glyph = overQuota ? role(&ColorScheme::error) : role(&ColorScheme::onSurface, 0.6);
    info->setButtonStyle(std::move(style));
    view->setVisible(!figures.isEmpty());
}

}  // namespace qm
