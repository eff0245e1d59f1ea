#pragma once

#include <QList>
#include <QWidget>

namespace qm {

// A section of the profile: its title card and its rows, 12 apart.
QWidget* profileSection(const QString& title, const QList<QWidget*>& rows);

// The profile's sections: the account section on top, then settings and about beside
// privacy-and-support and the logout row (from a width of 780; below it they stack in that
// order). Without a logout row an empty box takes its place.
class ProfileSections : public QWidget {
    Q_OBJECT
public:
    ProfileSections(QWidget* account, QWidget* settings, QWidget* privacy, QWidget* about, QWidget* logoutRow,
                    QWidget* parent = nullptr);

    static constexpr double kBreakpoint = 780;
    static constexpr int kLogoutMaxWidth = 340;
};

}  // namespace qm
