/*
 * Keeps one holder widget and swaps its single child whenever the model it is given changes. The
 * model passes through setModel, which skips equal models, and then through build, which picks the
 * sign-in card, loading box, empty box or membership card. The last model shown is remembered for
 * the comparison, and the actions are kept for handing to each new child.
 */
#include "app/commerce/membership_section.h"

#include "app/kit/icon_disc.h"
#include "app/commerce/membership_card.h"
#include "app/commerce/shop_section_states.h"
#include "app/kit/text.h"
#include "app/l10n/app_localizations.h"
#include "app/kit/active_theme.h"
#include "app/kit/card_styles.h"
#include "app/kit/responsive_metrics.h"
#include "app/kit/type_scale.h"
#include "platform/toolkit/ui/button.h"

#include <QHBoxLayout>
#include <QVBoxLayout>

namespace qm {
namespace {

// What a signed-out user sees instead of a membership: sign in for full access.
QWidget* signedOutCard(const AppLocalizations& texts, std::function<void()> signIn) {
    auto* card = makeCard({});
    card->setObjectName(QStringLiteral("shop-membership-signed-out-state"));
    auto* column = new QVBoxLayout(card);
    column->setContentsMargins(scaledPaddingAll(16).toMargins());
    column->setSpacing(int(scaledSpacing(14)));
    auto* row = new QHBoxLayout;
    row->setSpacing(int(scaledSpacing(12)));
    row->addWidget(new IconDisc(cardLeadingDiscStyle(Text::primary()), ui::Icon::material(u"card_membership")));
    auto* words = new QVBoxLayout;
    words->setSpacing(int(scaledSpacing(2)));
    auto* title = new Text(texts.authenticationRequiredFull(), textFont(TextRole::emphasis), Text::onSurface());
    title->setMaxLines(3);
    words->addWidget(title);
    words->addWidget(new Text(texts.loginToContinue(), textFont(TextRole::small), Text::muted()));
    row->addLayout(words, 1);
    column->addLayout(row);
    auto* button = new ui::Button(ui::ButtonKind::filled, texts.signIn());
    button->setObjectName(QStringLiteral("shop-sign-in"));
    button->setIcon(ui::Icon::material(u"login"));
    button->setSizePolicy(QSizePolicy::Expanding, QSizePolicy::Fixed);
    // The callback is moved into the handler, and the card is the context object, so the
    // connection ends with the card.
    QObject::connect(button, &ui::Button::clicked, card, [signIn = std::move(signIn)] {
        if (signIn) signIn();
    });
    column->addWidget(button);
    return card;
}

}  // namespace

MembershipSection::MembershipSection(Actions actions) : m_actions(std::move(actions)), m_widget(new QWidget) {
    m_widget->setObjectName(QStringLiteral("shop-membership-section"));
    auto* column = new QVBoxLayout(m_widget);
    // The child brings its own padding, so the holder adds none.
    column->setContentsMargins(0, 0, 0, 0);
}

void MembershipSection::setModel(const Model& model, const AppLocalizations& texts, bool force) {
    // Nothing is remembered before the first call, and an empty optional equals no model, so the
    // first call builds even for a default model.
    if (!force && m_shown == model) return;
    m_shown = model;
    // Deleting a widget also takes it out of its layout, so the holder never has two children. On
    // the first call the pointer is null and this does nothing.
    delete m_content;
    m_content = build(model, texts);
    m_widget->layout()->addWidget(m_content);
}

QWidget* MembershipSection::build(const Model& model, const AppLocalizations& texts) {
    // The order matters: signed out wins over loading, and loading wins over a membership already
    // present.
    if (!model.signedIn) return signedOutCard(texts, m_actions.signIn);
    if (model.loading) return shopLoadingBox();
    if (!model.membership) {
        auto* empty = shopEmptyBox(texts.chooseMembershipPackage());
        empty->setObjectName(QStringLiteral("shop-membership-empty-state"));
        return empty;
    }
    // The actions are copied, not moved, because the next rebuild needs them again.
    return new MembershipCard(*model.membership, texts, m_actions.renew, m_actions.upgrade);
}

}  // namespace qm
