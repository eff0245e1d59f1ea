/*
 * Puts one underlined, semi-bold text into a tappable widget that runs the caller's action.
 */
#include "app/account/link_label.h"

#include "app/account/account_font.h"
#include "app/kit/tappable.h"

#include <QHBoxLayout>

namespace qm {

Tappable* linkLabel(const QString& viewKey, const QString& text, std::function<void()> onTap, Text::ColorOf color) {
    QFont font = accountFont(14, QFont::DemiBold);
    font.setUnderline(true);
    auto* link = new Tappable;
    link->setObjectName(viewKey);
    auto* box = new QHBoxLayout(link);
    box->setContentsMargins(0, 0, 0, 0);
    // The zero margins above keep the tap area as large as the text itself.
    box->addWidget(new Text(text, font, std::move(color)));
    link->setOnTap(std::move(onTap));
    return link;
}

}  // namespace qm
