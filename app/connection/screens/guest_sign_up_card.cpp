/*
 * Lays out a warning icon, a notice and a button in an amber-tinted rounded box. The constructor
 * builds an outer row with the icon and an inner layout, and resizeEvent turns that inner layout
 * into a row or a column as the width allows. minimumSizeHint reports the width of the column
 * form, so a parent can shrink the card far enough for the switch to happen. Both calculations
 * repeat the constructor's paddings and spacing and must change along with them.
 */
#include "app/connection/screens/guest_sign_up_card.h"

#include "app/kit/fixed_lengths.h"
#include "app/kit/text.h"
#include "app/kit/active_theme.h"
#include "app/kit/glue/haptic_feedback.h"
#include "app/kit/kit_painting.h"
#include "app/kit/type_scale.h"
#include "common/async.h"
#include "platform/toolkit/ui/button.h"
#include "platform/toolkit/ui/icon_view.h"
#include "platform/toolkit/ui/lerp.h"
#include "platform/toolkit/ui/router.h"

#include <QHBoxLayout>
#include <QLabel>
#include <QPainter>

namespace qm {
namespace {
const QColor kAmber(0xFFA000);
constexpr int kIconSize = fixedLength(22);
constexpr int kSpacing = fixedLength(12);
constexpr QMargins kPadding = fixedPadding(16, 12, 12, 12);
}  // namespace

GuestSignUpCard::GuestSignUpCard(const QString& notice, const QString& action, QWidget* parent) : QWidget(parent) {
    setObjectName(QStringLiteral("guest-sign-up-card"));
    const ColorScheme& colors = ActiveTheme::instance().colors();
    auto* row = new QHBoxLayout(this);
    row->setContentsMargins(kPadding);
    row->setSpacing(kSpacing);
    row->addWidget(new ui::IconView(ui::Icon::material(u"warning"), kIconSize, kAmber));
    m_text = plainLabel(notice, fixedTextFont(TextRole::body, QFont::Medium), colors.onSurface, LabelOptions().singleLine().keyed(QStringLiteral("guest-sign-up-text")));
    m_text->setWordWrap(true);
    m_body = new QBoxLayout(QBoxLayout::LeftToRight);
    m_body->setSpacing(kSpacing);
    m_body->addWidget(m_text, 1);
    row->addLayout(m_body, 1);
    auto* button = new ui::Button(ui::ButtonKind::filled, action);
    m_button = button;
    button->setObjectName(QStringLiteral("guest-sign-up-button"));
    ui::ButtonStyle style = button->buttonStyle();
    style.font = fixedTextFont(TextRole::small, QFont::Bold);
    style.minimumSize.setHeight(fixedLength(32));
    style.radius = fixedLength(16);
    style.padding = fixedSymmetricPadding(14, 0);
    button->setButtonStyle(style);
    m_body->addWidget(button, 0, Qt::AlignTrailing | Qt::AlignVCenter);
    connect(button, &QAbstractButton::clicked, this, [this] {
        tapHaptic();
        // The router is looked up at click time, when the card has its place in the page; without
        // one the click gives only the haptic.
        if (auto* router = ui::Router::of(this)) detach(router->push(QStringLiteral("/register")), "register");
    });
    connect(&ActiveTheme::instance(), &ActiveTheme::changed, this, qOverload<>(&QWidget::update));
}

QSize GuestSignUpCard::minimumSizeHint() const {
    // The wider of the two, not their sum: a notice minimum of 100 and a button of 140 need a body
    // of 140.
    const int body = std::max(m_text->minimumSizeHint().width(), m_button->sizeHint().width());
    return QSize(kPadding.left() + kIconSize + kSpacing + body + kPadding.right(), QWidget::minimumSizeHint().height());
}

void GuestSignUpCard::resizeEvent(QResizeEvent*) {
    const int body = width() - kPadding.left() - kIconSize - kSpacing - kPadding.right();
    // An exact fit still counts as side by side. With 100 and 140, anything below 240 plus the
    // spacing puts the button under the notice.
    const bool sideBySide = body >= m_text->minimumSizeHint().width() + kSpacing + m_button->sizeHint().width();
    m_body->setDirection(sideBySide ? QBoxLayout::LeftToRight : QBoxLayout::TopToBottom);
}

void GuestSignUpCard::paintEvent(QPaintEvent*) {
    QPainter painter(this);
    painter.setRenderHint(QPainter::Antialiasing);
    // Half a pixel inwards, so the one-pixel outline is not cut at the widget's edge.
    paintBox(painter, QRectF(rect()).adjusted(0.5, 0.5, -0.5, -0.5), fixedLength(12), ui::withOpacity(kAmber, 0.1),
             ui::withOpacity(kAmber, 0.4), 1);
}

}  // namespace qm
