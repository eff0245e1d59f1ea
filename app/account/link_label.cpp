#include "app/account/link_label.h"

#include "app/account/account_font.h"
#include "app/kit/glue/haptic_feedback.h"

#include <QMouseEvent>

namespace qm {

LinkLabel::LinkLabel(const QString& viewKey, const QString& text, std::function<void()> onTap, QWidget* parent)
    : Text(text, [] {
          QFont font = accountFont(14, QFont::DemiBold);
          font.setUnderline(true);
          return font;
      }(), Text::primary(), parent),
      m_onTap(std::move(onTap)) {
    setObjectName(viewKey);
    setCursor(Qt::PointingHandCursor);
}

// Taken, so the release comes here and not to whatever lies under the label.
void LinkLabel::mousePressEvent(QMouseEvent* event) { event->accept(); }

void LinkLabel::mouseReleaseEvent(QMouseEvent* event) {
    if (event->button() != Qt::LeftButton || !rect().contains(event->position().toPoint())) return;
    tapHaptic();
    if (m_onTap) m_onTap();
}

}  // namespace qm
