#include "app/commerce/membership_section.h"

#include "app/kit/icon_disc.h"
#include "app/commerce/membership_card.h"
#include "app/commerce/status_box.h"
#include "app/kit/text.h"
#include "app/l10n/app_localizations.h"
#include "app/kit/active_theme.h"
#include "app/kit/kit_painting.h"
#include "app/kit/responsive_metrics.h"
#include "app/kit/type_scale.h"
#include "platform/toolkit/ui/button.h"
#include "platform/toolkit/ui/lerp.h"

#include <QHBoxLayout>
#include <QPainter>
#include <QVBoxLayout>

namespace qm {
namespace {

// What a signed-out user sees instead of a membership: sign in for full access.
class SignedOutCard : public QWidget {
public:
    SignedOutCard(const AppLocalizations& texts, std::function<void()> signIn) {
        setObjectName(QStringLiteral("shop-membership-signed-out-state"));
        auto* column = new QVBoxLayout(this);
        const int padding = int(scaledSpacing(16));
        column->setContentsMargins(padding, padding, padding, padding);
        column->setSpacing(int(scaledSpacing(14)));
        auto* row = new QHBoxLayout;
        row->setSpacing(int(scaledSpacing(12)));
        row->addWidget(new IconDisc(cardLeadingDiscStyle(Text::primary()), ui::Icon::material(u"card_membership")));
        auto* words = new QVBoxLayout;
        words->setSpacing(2);
        auto* title = new Text(texts.authenticationRequiredFull(), textFont(TextRole::emphasis),
                                      Text::onSurface());
        title->setMaxLines(3);
        words->addWidget(title);
        words->addWidget(new Text(texts.loginToContinue(), textFont(TextRole::small), Text::muted()));
        row->addLayout(words, 1);
        column->addLayout(row);
        auto* button = new ui::Button(ui::ButtonKind::filled, texts.signIn());
        button->setObjectName(QStringLiteral("shop-sign-in"));
        button->setIcon(ui::Icon::material(u"login"));
        button->setSizePolicy(QSizePolicy::Expanding, QSizePolicy::Fixed);
        connect(button, &ui::Button::clicked, this, [signIn = std::move(signIn)] {
            if (signIn) signIn();
        });
        column->addWidget(button);
        connect(&ActiveTheme::instance(), &ActiveTheme::changed, this, qOverload<>(&QWidget::update));
    }

protected:
    void paintEvent(QPaintEvent*) override {
        const ColorScheme& s = ActiveTheme::instance().colors();
        QPainter p(this);
        paintBox(p, QRectF(rect()).adjusted(0.5, 0.5, -0.5, -0.5), 16, s.surface, ui::withOpacity(s.outline, 0.3), 1);
    }
};

}  // namespace

MembershipSection::MembershipSection(Actions actions, QWidget* parent) : QWidget(parent), m_actions(std::move(actions)) {
    setObjectName(QStringLiteral("shop-membership-section"));
    auto* column = new QVBoxLayout(this);
    column->setContentsMargins(0, 0, 0, 0);
}

void MembershipSection::setModel(const Model& model, const AppLocalizations& texts, bool force) {
    if (!force && m_shown == model) return;
    m_shown = model;
    delete m_content;
    m_content = build(model, texts);
    layout()->addWidget(m_content);
}

QWidget* MembershipSection::build(const Model& model, const AppLocalizations& texts) {
    if (!model.signedIn) return new SignedOutCard(texts, m_actions.signIn);
    if (model.loading) return new StatusBox;
    if (!model.membership) {
        auto* empty = new StatusBox(texts.chooseMembershipPackage());
        empty->setObjectName(QStringLiteral("shop-membership-empty-state"));
        return empty;
    }
    return new MembershipCard(*model.membership, texts, m_actions.renew, m_actions.upgrade);
}

}  // namespace qm
