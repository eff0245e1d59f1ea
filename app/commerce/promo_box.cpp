/*
 * Shows the promo state held by PaymentSheetState and sends the user's actions back to it. The box
 * keeps only the flag telling which of its two bodies is built; build() makes the body for that
 * flag, and refresh() rebuilds when the flag no longer agrees with the state, otherwise updating
 * the existing widgets in place. Typing, applying and removing go straight to the state, and their
 * results become visible here at the next refresh().
 */
#include "app/commerce/promo_box.h"

#include "app/commerce/payment_sheet_state.h"
#include "app/commerce/payment_view_kit.h"
#include "app/commerce/promo_code.h"
#include "app/l10n/app_localizations.h"
#include "app/kit/active_theme.h"
#include "app/kit/button.h"
#include "app/kit/responsive_metrics.h"
#include "app/kit/text.h"
#include "app/kit/type_scale.h"
#include "platform/toolkit/ui/button.h"
#include "platform/toolkit/ui/card.h"
#include "platform/toolkit/ui/icon_view.h"
#include "platform/toolkit/ui/lerp.h"
#include "platform/toolkit/ui/text_field.h"

#include <QBoxLayout>

#include <algorithm>

namespace qm {
namespace {

constexpr double kApplyHeight = 48;

// Green while a code is applied; else a faint box among the method tiles.
ui::CardStyle promoBoxStyle(bool applied, const ColorScheme& colors) {
    ui::CardStyle style{.radius = scaledSpacing(14), .borderWidth = 1};
    style.color = applied ? ui::withOpacity(kPaymentGreen, 0.08) : ui::withOpacity(colors.onSurface, 0.03);
    style.borderColor = applied ? kPaymentGreen : colors.outlineVariant;
    return style;
}

}  // namespace

PromoBox::PromoBox(PaymentSheetState& state, QWidget* parent) : m_state(state), m_card(new ui::Card(parent)) {
    m_card->setObjectName(QStringLiteral("promo-box"));
    // Reads m_applied at each call, so changing the flag and repainting is enough to recolour the
    // card. This and the handlers in build() capture the PromoBox itself, which therefore has to
    // live as long as its card.
    m_card->setStyleSource([this] { return promoBoxStyle(m_applied, ActiveTheme::instance().colors()); });
    const ColorScheme& colors = ActiveTheme::instance().colors();
    auto* column = new QVBoxLayout(m_card);
    const QMarginsF padding = scaledPaddingAll(14);
    column->setContentsMargins(int(padding.left()), int(padding.top()), int(padding.right()), int(padding.bottom()));
    column->setSpacing(int(scaledSpacing(10)));
    auto* heading = new QHBoxLayout;
    heading->setSpacing(int(scaledSpacing(8)));
    heading->addWidget(new ui::IconView(ui::Icon::material(u"local_offer"), scaledIconSize(18), colors.primary));
    m_title = plainLabel({}, textFont(TextRole::body, QFont::DemiBold), colors.onSurface, LabelOptions().singleLine());
    heading->addWidget(m_title, 1);
    column->addLayout(heading);
    // Must be set before build(), which chooses the body by this flag. A sheet opened with a code
    // already applied thus starts with the applied line.
    m_applied = m_state.promoCode().has_value();
    build();
}

QWidget* PromoBox::widget() const { return m_card; }

void PromoBox::build() {
    const AppLocalizations& t = paymentTexts(m_card);
    const ColorScheme& colors = ActiveTheme::instance().colors();
    m_title->setText(t.promoCode());
    // Deleting the old body takes its children with it and removes it from the card's layout, and
    // the QPointers m_field and m_apply become null by themselves. On the first call m_body is
    // null and the delete does nothing.
    delete m_body;
    m_body = new QWidget(m_card);
    static_cast<QVBoxLayout*>(m_card->layout())->addWidget(m_body);

    if (!m_applied) {
        auto* row = new QHBoxLayout(m_body);
        row->setContentsMargins(0, 0, 0, 0);
        row->setSpacing(int(scaledSpacing(10)));
        m_field = new ui::TextField;
        m_field->setObjectName(QStringLiteral("promo-field"));
        m_field->setHint(QString::fromLatin1(kSamplePromoCode));
        m_field->setFormatters({[](const QString&, const QString& edited) { return promoFieldText(edited); }});
        // Filled before textChanged is connected, so restoring the typed text is not reported back
        // to the state as an edit.
        m_field->setText(m_state.promoText());
        QObject::connect(m_field, &ui::TextField::textChanged, m_card, [this](const QString& text) { m_state.setPromoText(text); });
        // Enter in the field bypasses the button and its busy look, so a request already under way
        // is checked for here.
        QObject::connect(m_field, &ui::TextField::submitted, m_card, [this] {
            if (!m_state.isApplyingPromo()) m_state.applyPromoCode();
        });
        row->addWidget(m_field, 1);
        m_apply = new Button(QStringLiteral("promo-apply"), t.apply(), ButtonStyle::progress(kApplyHeight), [this] { m_state.applyPromoCode(); });
        m_apply->setBusy(m_state.isApplyingPromo());
        // Wider than its usual width where the label needs it.
        m_apply->setFixedWidth(std::max(int(scaledSpacing(96)), m_apply->sizeHint().width()));
        row->addWidget(m_apply, 0, Qt::AlignTop);
        m_field->setErrorText(m_state.promoError().value_or(QString()));
    } else {
        auto* column = new QVBoxLayout(m_body);
        column->setContentsMargins(0, 0, 0, 0);
        column->setSpacing(int(scaledSpacing(6)));
        auto* line = new QHBoxLayout;
        // An applied code may come without a known percentage; it then counts as 0, which also
        // leaves out the cashback note below.
        const qint64 percent = m_state.promoPercent().value_or(0);
        auto* applied = plainLabel(t.promoApplied(m_state.promoCode().value_or(QString()), percent), textFont(TextRole::body, QFont::DemiBold), kPaymentGreen);
        applied->setObjectName(QStringLiteral("promo-applied"));
        line->addWidget(applied, 1);
        auto* remove = new ui::Button(ui::ButtonKind::text, t.remove());
        remove->setObjectName(QStringLiteral("promo-remove"));
        QObject::connect(remove, &ui::Button::clicked, m_card, [this] { m_state.removePromoCode(); });
        line->addWidget(remove);
        column->addLayout(line);
        // The note needs a real partial discount: 30 shows it, while 0 and 100 do not.
        if (percent > 0 && percent < 100) {
            column->addWidget(plainLabel(t.cashbackPercentNote(percent), textFont(TextRole::small), colors.onSurfaceVariant));
        }
    }
}

void PromoBox::refresh() {
    const bool applied = m_state.promoCode().has_value();
    // Only a change between entry and applied look rebuilds the body; rebuilding on each refresh
    // would replace the field while the user is typing in it.
    if (applied != m_applied) {
        m_applied = applied;
        build();
        m_card->update();
        // Nothing is left to update: build() has already taken the text, error and busy flag from
        // the state.
        return;
    }
    // Null while the applied line is shown, since that body has neither button nor field.
    if (m_apply) m_apply->setBusy(m_state.isApplyingPromo());
    if (m_field) {
        m_field->setErrorText(m_state.promoError().value_or(QString()));
        // Equal text is left alone, because the state usually just received it from this very
        // field; setting it again could disturb the cursor.
        if (m_field->text() != m_state.promoText()) m_field->setText(m_state.promoText());
    }
}

}  // namespace qm
