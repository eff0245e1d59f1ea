#include "app/commerce/card_form.h"

#include "app/commerce/card_entry_rules.h"
#include "app/commerce/payment_method.h"
#include "app/commerce/payment_view_kit.h"
#include "app/l10n/app_localizations.h"
#include "app/kit/active_theme.h"
#include "app/kit/kit_painting.h"
#include "app/kit/responsive_metrics.h"
#include "app/kit/type_scale.h"
#include "app/kit/text.h"
#include "app/kit/palettes.h"
#include "platform/toolkit/ui/icon_view.h"
#include "platform/toolkit/ui/lerp.h"

#include <QBoxLayout>
#include <QEvent>
#include <QGridLayout>
#include <QLineEdit>
#include <QPainter>
#include <QProxyStyle>

namespace qm {
namespace {

constexpr int kMaxNumberDigits = 19;
const QColor kExpiryCheck = palette::color(palette::kExpiryValid);

// The CVC shows each character as a bullet, whatever the platform's style would use.
class BulletStyle : public QProxyStyle {
public:
    int styleHint(StyleHint hint, const QStyleOption* option, const QWidget* widget, QStyleHintReturn* data) const override {
        if (hint == SH_LineEdit_PasswordCharacter) return 0x2022;
        return QProxyStyle::styleHint(hint, option, widget, data);
    }
};

}  // namespace

// The brand at the end of the number: its logo once known, else the three usual brands,
// fainter once a number is being typed.
class CardBrandIndicator : public QWidget {
public:
    CardBrandIndicator() {
        setObjectName(QStringLiteral("card-brand-indicator"));
        setFixedSize(int(scaledIconSize(22) * 3 * 1.35), int(scaledIconSize(22)));
    }

    void show(CardType brand, bool numberEmpty) {
        if (m_brand == brand && m_empty == numberEmpty) return;
        m_brand = brand;
        m_empty = numberEmpty;
        update();
    }
    CardType brand() const { return m_brand; }

protected:
    void paintEvent(QPaintEvent*) override {
        QPainter painter(this);
        painter.setRenderHint(QPainter::Antialiasing);
        const double size = scaledIconSize(22);
        if (m_brand != CardType::unknown) {
            ui::paintIcon(painter, QRectF(width() - size * 1.35, 0, size * 1.35, size), cardBrandIcon(m_brand),
                          QColor::fromRgba(cardBrandColor(m_brand)), size);
            return;
        }
        const double opacity = m_empty ? 0.6 : 0.3;
        double x = width() - size * 1.35 * defaultCardBadges().size();
        for (const CardBadge& badge : defaultCardBadges()) {
            ui::paintIcon(painter, QRectF(x, 0, size * 1.35, size), badge.icon, ui::withOpacity(QColor::fromRgba(badge.color), opacity), size);
            x += size * 1.35;
        }
    }

private:
    CardType m_brand = CardType::unknown;
    bool m_empty = true;
};

// The rounded box of the three cells with its rules; the cell that has the focus gets a
// border of 2 in the primary colour.
class CardBox : public QWidget {
public:
    explicit CardBox(PaymentSheetState& state) : m_state(state) {}

    QWidget* numberCell = nullptr;
    QWidget* expiryCell = nullptr;
    QWidget* cvcCell = nullptr;

protected:
    void paintEvent(QPaintEvent*) override {
        const ColorScheme& colors = ActiveTheme::instance().colors();
        const double radius = scaledSpacing(12);
        QPainter painter(this);
        painter.setRenderHint(QPainter::Antialiasing);
        const QRectF box = QRectF(rect()).adjusted(1, 1, -1, -2);
        paintBox(painter, box.translated(0, 1.5), radius, ui::withOpacity(Qt::black, colors.isDark() ? 0.25 : 0.05));
        paintBox(painter, box, radius, colors.surface, colors.outlineVariant, 1);
        painter.setPen(QPen(colors.outlineVariant, 1));
        const double rule = numberCell->geometry().bottom() + 0.5;
        painter.drawLine(QPointF(box.left(), rule), QPointF(box.right(), rule));
        const double split = expiryCell->geometry().right() + 0.5;
        painter.drawLine(QPointF(split, rule), QPointF(split, box.bottom()));

        const QWidget* focused = nullptr;
        CornerRadii corners;
        switch (m_state.focusedField()) {
        case CardField::number: focused = numberCell; corners = {radius, radius, 0, 0}; break;
        case CardField::expiry: focused = expiryCell; corners = {0, 0, radius, 0}; break;
        case CardField::cvc: focused = cvcCell; corners = {0, 0, 0, radius}; break;
        case CardField::none: break;
        }
        if (!focused) return;
        QRectF cell = QRectF(focused->geometry()).intersected(box);
        cell.adjust(1, 1, -1, -1);
        paintBox(painter, cell, corners, Qt::NoBrush, colors.primary, 2);
    }

private:
    PaymentSheetState& m_state;
};

CardFormView::CardFormView(PaymentSheetState& state, QWidget* parent)
    : PaymentStepView(parent), m_state(state), m_box(new CardBox(state)), m_brand(new CardBrandIndicator) {
    setObjectName(QStringLiteral("payment-card-form"));
    const ColorScheme& colors = ActiveTheme::instance().colors();
    const AppLocalizations& texts = paymentTexts(this);
    auto* column = new QVBoxLayout(this);
    column->setContentsMargins(0, 0, 0, 0);
    column->setSpacing(int(scaledSpacing(10)));
    column->addWidget(plainLabel(texts.cardInformation(), textFont(TextRole::body, QFont::DemiBold), colors.onSurface));

    m_number = makeField(QStringLiteral("card-number-field"), QStringLiteral("1234 1234 1234 1234"));
    m_expiry = makeField(QStringLiteral("card-expiry-field"), QStringLiteral("MM / YY"));
    m_cvc = makeField(QStringLiteral("card-cvc-field"), QStringLiteral("CVC"));
    m_cvc->setEchoMode(QLineEdit::Password);
    auto* bullets = new BulletStyle;
    bullets->setParent(m_cvc);
    m_cvc->setStyle(bullets);
    m_number->setText(m_state.cardNumber());
    m_expiry->setText(m_state.expiry());
    m_cvc->setText(m_state.cvc());

    connect(m_number, &QLineEdit::textEdited, this, [this](const QString& edited) {
        const QString shaped = formatCardNumber(digitsOf(edited).left(kMaxNumberDigits));
        if (shaped != edited) m_number->setText(shaped);
        m_state.setCardNumber(shaped);
        m_brand->show(m_state.cardBrand(), shaped.isEmpty());
    });
    connect(m_expiry, &QLineEdit::textEdited, this, [this](const QString& edited) {
        const QString shaped = formatCardExpiry(edited);
        if (shaped != edited) m_expiry->setText(shaped);
        m_state.setExpiry(shaped);
    });
    connect(m_cvc, &QLineEdit::textEdited, this, [this](const QString& edited) {
        const QString digits = digitsOf(edited);
        if (digits != edited) m_cvc->setText(digits);
        m_state.setCvc(digits);
    });

    const QMarginsF cellPadding = scaledSymmetricPadding(14, 12);
    const auto cell = [&](QLineEdit* editor, QWidget* trailing) {
        auto* widget = new QWidget;
        auto* row = new QHBoxLayout(widget);
        row->setContentsMargins(int(cellPadding.left()), int(cellPadding.top()), int(cellPadding.right()), int(cellPadding.bottom()));
        row->setSpacing(int(scaledSpacing(8)));
        row->addWidget(editor, 1);
        row->addWidget(trailing, 0, Qt::AlignVCenter);
        return widget;
    };
    m_expiryCheck = new ui::IconView(ui::Icon::material(u"check_circle"), scaledIconSize(18), kExpiryCheck);
    auto* cvcGlyph = new ui::IconView(ui::Icon::fontAwesome(ui::IconFamily::faRegular, u"credit-card"), scaledIconSize(18),
                                      ui::withOpacity(colors.onSurfaceVariant, 0.4));
    m_box->numberCell = cell(m_number, m_brand);
    m_box->expiryCell = cell(m_expiry, m_expiryCheck);
    m_box->cvcCell = cell(m_cvc, cvcGlyph);
    auto* grid = new QGridLayout(m_box);
    grid->setContentsMargins(0, 0, 0, 0);
    grid->setSpacing(0);
    grid->addWidget(m_box->numberCell, 0, 0, 1, 2);
    grid->addWidget(m_box->expiryCell, 1, 0);
    grid->addWidget(m_box->cvcCell, 1, 1);
    grid->setColumnStretch(0, 1);
    grid->setColumnStretch(1, 1);
    column->addWidget(m_box);

    auto* secure = new QHBoxLayout;
    secure->setSpacing(int(scaledSpacing(6)));
    secure->addStretch(1);
    secure->addWidget(new ui::IconView(ui::Icon::material(u"lock"), scaledIconSize(14), colors.onSurfaceVariant));
    secure->addWidget(plainLabel(texts.paymentsSecureEncrypted(), textFont(TextRole::small), colors.onSurfaceVariant, LabelOptions().singleLine()));
    secure->addStretch(1);
    column->addLayout(secure);
    column->addStretch(1);
    refresh();
}

QLineEdit* CardFormView::makeField(const QString& objectName, const QString& hint) {
    const ColorScheme& colors = ActiveTheme::instance().colors();
    auto* editor = new QLineEdit;
    editor->setObjectName(objectName);
    editor->setFrame(false);
    editor->setAttribute(Qt::WA_MacShowFocusRect, false);
    editor->setPlaceholderText(hint);
    editor->setInputMethodHints(Qt::ImhDigitsOnly);
    editor->setFont(textFont(TextRole::title, QFont::Normal));
    QPalette palette = editor->palette();
    palette.setColor(QPalette::Base, Qt::transparent);
    palette.setColor(QPalette::Text, colors.onSurface);
    palette.setColor(QPalette::PlaceholderText, ui::withOpacity(colors.onSurfaceVariant, 0.55));
    editor->setPalette(palette);
    editor->installEventFilter(this);
    return editor;
}

CardField CardFormView::fieldOf(const QObject* editor) const {
    if (editor == m_number) return CardField::number;
    if (editor == m_expiry) return CardField::expiry;
    if (editor == m_cvc) return CardField::cvc;
    return CardField::none;
}

bool CardFormView::eventFilter(QObject* watched, QEvent* event) {
    const CardField field = fieldOf(watched);
    if (field != CardField::none && event->type() == QEvent::FocusIn) m_state.setFocusedField(field);
    if (field != CardField::none && event->type() == QEvent::FocusOut && m_state.focusedField() == field) {
        m_state.setFocusedField(CardField::none);
    }
    return PaymentStepView::eventFilter(watched, event);
}

void CardFormView::focusField(CardField field) {
    switch (field) {
    case CardField::number: m_number->setFocus(Qt::OtherFocusReason); break;
    case CardField::expiry: m_expiry->setFocus(Qt::OtherFocusReason); break;
    case CardField::cvc: m_cvc->setFocus(Qt::OtherFocusReason); break;
    case CardField::none: break;
    }
}

void CardFormView::refresh() {
    m_cvc->setMaxLength(cvcLength(m_state.cardBrand()));
    m_number->setMaxLength(kMaxNumberDigits + 4);
    // A CVC cut to a shorter brand's length is the CVC from now on.
    if (m_cvc->text() != m_state.cvc()) m_state.setCvc(m_cvc->text());
    m_brand->show(m_state.cardBrand(), m_number->text().isEmpty());
    m_expiryCheck->setColor(m_state.expiryValid() ? kExpiryCheck : QColor(Qt::transparent));
    m_box->update();
}

}  // namespace qm
