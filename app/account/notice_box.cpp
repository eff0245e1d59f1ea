/*
 * Lays out an icon beside an optional title and a wrapping text, and paints the tinted box behind
 * them. The tone given at construction picks the error or the primary colour for both the contents
 * and the box.
 */
#include "app/account/notice_box.h"

#include "app/kit/text.h"
#include "app/account/account_font.h"
#include "app/account/themed_icon.h"
#include "app/kit/active_theme.h"
#include "app/kit/kit_painting.h"
#include "app/kit/responsive_metrics.h"
#include "platform/toolkit/ui/lerp.h"

#include <QHBoxLayout>
#include <QPainter>
#include <QVBoxLayout>

namespace qm {
namespace {

constexpr double kRadius = 12;

}  // namespace

NoticeBox::NoticeBox(const QString& viewKey, ui::Icon icon, const QString& title, const QString& text, Tone tone,
                     QWidget* parent)
    : QWidget(parent), m_tone(tone) {
    setObjectName(viewKey);
    const auto color = tone == Tone::error ? Text::error() : Text::primary();
    auto* iconView = new ThemedIcon(icon, 18, color);
    auto* body = new QVBoxLayout;
    body->setSpacing(6);
    // Without a title no widget is added, so no gap is left above the text.
    if (!title.isEmpty()) body->addWidget(new Text(title, accountFont(15, QFont::Bold), color));
    // In the error tone the message keeps a muted text colour; only icon and title are red-toned
    // by the scheme's error colour.
    auto* message = new Text(text, accountFont(13), tone == Tone::error ? Text::onSurface(0.8) : color);
    message->setWordWrap(true);
    body->addWidget(message);
    auto* row = new QHBoxLayout(this);
    const int padding = int(scaledSpacing(14));
    row->setContentsMargins(padding, padding, padding, padding);
    row->setSpacing(10);
    row->addWidget(iconView, 0, Qt::AlignTop);
    row->addLayout(body, 1);
    // paintEvent() reads the colours at each paint, so a repaint is enough after a theme change.
    connect(&ActiveTheme::instance(), &ActiveTheme::changed, this, qOverload<>(&QWidget::update));
}

void NoticeBox::paintEvent(QPaintEvent*) {
    const ColorScheme& colors = ActiveTheme::instance().colors();
    const QColor tone = m_tone == Tone::error ? colors.error : colors.primary;
    QPainter painter(this);
    painter.setRenderHint(QPainter::Antialiasing);
    paintBox(painter, QRectF(rect()), kRadius, ui::withOpacity(tone, m_tone == Tone::error ? 0.1 : 0.08),
             ui::withOpacity(tone, 0.3), 1);
}

}  // namespace qm
