#pragma once

#include <QList>

class QString;
class QWidget;

namespace qm {

// A section of the profile: its title card and its rows, 12 apart.
QWidget* profileSection(const QString& title, const QList<QWidget*>& rows);

// The profile's sections: the account section on top, then settings and about beside
// privacy-and-support and the logout row (from a width of 780; below it they stack in that
// order). Without a logout row an empty box takes its place.
QWidget* profileSections(QWidget* account, QWidget* settings, QWidget* privacy, QWidget* about, QWidget* logoutRow);

}  // namespace qm
