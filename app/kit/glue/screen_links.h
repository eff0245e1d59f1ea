#pragma once

#include "common/json.h"

#include <QObject>

#include <functional>

class QWidget;

namespace qm {

// What a page shows or opens that another screen folder owns. The shell, which imports every
// screen, provides one above the pages and fills it; a screen reaches the others only
// through it, so no screen includes another's widgets.
class ScreenLinks : public QObject {
    Q_OBJECT
public:
    struct Links {
        std::function<QWidget*()> noticeBell;  // a new bell for a page header
        std::function<void(QWidget* context)> showRatingSheet;
        std::function<void(QWidget* context, const Json& bonus)> showShareBonusSheet;
    };

    explicit ScreenLinks(Links links) : m_links(std::move(links)) {}

    const Links& links() const { return m_links; }

private:
    Links m_links;
};

// These go through the links provided nearest above `context`; where none are, there is no
// bell (the header goes without) and nothing opens.

// A new notice bell for the header of the page `context`.
QWidget* linkedNoticeBell(const QWidget* context);

// Opens the rating sheet over `context`.
void openRatingSheet(QWidget* context);

// Opens the share-for-bonus sheet over `context` for the shop's bonus map.
void openShareBonusSheet(QWidget* context, const Json& bonus);

}  // namespace qm
