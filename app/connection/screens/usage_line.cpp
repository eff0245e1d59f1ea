#include "app/connection/screens/usage_line.h"

#include "app/connection/screens/message_sheet.h"
#include "app/kit/fixed_lengths.h"
#include "app/kit/text.h"
#include "app/kit/active_theme.h"
#include "app/kit/glue/haptic_feedback.h"
#include "app/kit/icon_button.h"
#include "app/kit/kit_painting.h"
#include "app/kit/type_scale.h"
#include "common/async.h"
#include "platform/toolkit/ui/lerp.h"

#include <QHBoxLayout>

namespace qm {

UsageLine::UsageLine(QWidget* parent)
    : QWidget(parent),
      m_text(plainLabel({}, fixedTextFont(TextRole::label, QFont::Medium), {}, LabelOptions().singleLine().keyed(QStringLiteral("usage-line-text")))),
      m_info(new IconButton(QStringLiteral("usage-line-info"), ui::Icon::material(u"error_outline"), IconButtonStyle::compact(18, 24))) {
    setObjectName(QStringLiteral("usage-line"));
    auto* row = new QHBoxLayout(this);
    row->setContentsMargins(fixedSymmetricPadding(4, 0));
    row->setSpacing(fixedLength(6));
    row->addWidget(m_text);
    row->addWidget(m_info);
    row->addStretch(1);
    connect(m_info, &QAbstractButton::clicked, this, [this] {
        tapHaptic();
        detach(showUsageLimitSheet(this), "usage limit sheet");
    });
    connect(&ActiveTheme::instance(), &ActiveTheme::changed, this, [this] { applyTheme(); });
    setVisible(false);
}

void UsageLine::setContent(const QString& text, bool overQuota, const QString& tooltip) {
    m_text->setText(text);
    m_overQuota = overQuota;
    m_info->setTooltip(tooltip);
    applyTheme();
    setVisible(!text.isEmpty());
}

QString UsageLine::text() const { return m_text->text(); }

void UsageLine::applyTheme() {
    const SchemeColor color = m_overQuota ? role(&ColorScheme::error) : role(&ColorScheme::onSurface, 0.6);
    setLabelColor(m_text, color(ActiveTheme::instance().colors()));
    IconButtonStyle style = m_info->buttonStyle();
    style.glyph = color;
    m_info->setButtonStyle(std::move(style));
}

}  // namespace qm
