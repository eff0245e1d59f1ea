#include "app/account/profile_sections.h"

#include "app/kit/adaptive_frame.h"
#include "app/kit/column_frame.h"
#include "app/kit/header_card.h"
#include "app/kit/responsive_metrics.h"

#include <QVBoxLayout>

namespace qm {
namespace {

constexpr double kBreakpoint = 780;
constexpr double kLogoutMaxWidth = 340;

// The parts at the top of the column, the rest of its height left empty.
QWidget* column(const QList<QWidget*>& parts, double gap) {
    auto* frame = new ColumnFrame(parts, scaledSpacing(gap));
    static_cast<QVBoxLayout*>(frame->layout())->addStretch(1);
    return frame;
}

}  // namespace

QWidget* profileSection(const QString& title, const QList<QWidget*>& rows) {
    QList<QWidget*> parts{new HeaderCard(title)};
    parts << rows;
    return column(parts, 12);
}

QWidget* profileSections(QWidget* account, QWidget* settings, QWidget* privacy, QWidget* about, QWidget* logoutRow) {
    // At most 340 wide; a layout keeps a narrower widget at the start of its row.
    QWidget* logout = logoutRow ? logoutRow : new QWidget;
    logout->setMaximumWidth(int(scaledSpacing(kLogoutMaxWidth)));
    auto* frame = new AdaptiveFrame(column({settings, about}, 16), column({privacy, logout}, 16), 6, 5, kBreakpoint);
    auto* sections = new ColumnFrame({account, frame}, scaledSpacing(20));
    sections->setObjectName(QStringLiteral("profile-sections"));
    return sections;
}

}  // namespace qm
