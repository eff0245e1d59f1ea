/*
 * Fills the table of links with the real screens; each call of noticeBell makes a new bell that
 * the receiver must place.
 */
#include "app/shell/shell_screen_links.h"

#include "app/community/notice_bell.h"
#include "app/community/share_bonus_sheet.h"
#include "app/connection/screens/rating_sheet.h"

namespace qm {

ScreenLinks::Links shellScreenLinks() {
    return {
        .noticeBell = []() -> QWidget* { return new NoticeBell; },
        .showRatingSheet = &showRatingSheet,
        .showShareBonusSheet = &showShareBonusSheet,
    };
}

}  // namespace qm
