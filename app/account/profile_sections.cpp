#include "app/account/profile_sections.h"

#include "app/kit/adaptive_frame.h"
#include "app/kit/header_card.h"

#include <QVBoxLayout>

namespace qm {
namespace {

QWidget* column(const QList<QWidget*>& parts, int gap) {
    auto* box = new QWidget;
    auto* layout = new QVBoxLayout(box);
    layout->setContentsMargins(0, 0, 0, 0);
    layout->setSpacing(gap);
    for (QWidget* part : parts) layout->addWidget(part);
    layout->addStretch(1);
    return box;
}

}  // namespace

QWidget* profileSection(const QString& title, const QList<QWidget*>& rows) {
    QList<QWidget*> parts{new HeaderCard(title)};
    parts << rows;
    return column(parts, 12);
}

ProfileSections::ProfileSections(QWidget* account, QWidget* settings, QWidget* privacy, QWidget* about, QWidget* logoutRow,
                                 QWidget* parent)
    : QWidget(parent) {
    setObjectName(QStringLiteral("profile-sections"));
    // At most 340 wide; a layout keeps a narrower widget at the start of its row.
    QWidget* logout = logoutRow ? logoutRow : new QWidget;
    logout->setMaximumWidth(kLogoutMaxWidth);
    auto* second = column({privacy, logout}, 16);
    auto* frame = new AdaptiveFrame(column({settings, about}, 16), second, 6, 5, kBreakpoint);
    auto* layout = new QVBoxLayout(this);
    layout->setContentsMargins(0, 0, 0, 0);
    layout->setSpacing(20);
    layout->addWidget(account);
    layout->addWidget(frame);
}

}  // namespace qm
