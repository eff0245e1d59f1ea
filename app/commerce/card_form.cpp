/*
 * Builds the three card inputs inside one painted box and keeps them in step with the payment
 * state. What the user types is shaped by the entry rules, written back to the line edit if that
 * changed it, and then stored in the state; an event filter reports the focus to the state as
 * well. The other way, refresh() brings the widgets in line with the state and focusField() moves
 * the keyboard focus. The view and its box hold the state by reference, so it must outlive both.
 */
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
// A brand's mark is wider than high.
constexpr double kBrandMarkWidth = 1.35;
const QColor kExpiryCheck = palette::color(palette::kExpiryValid);

// The CVC shows each character as a bullet, whatever the platform's style would use.
class BulletStyle : public QProxyStyle {
public:
    // QLineEdit asks its style for the password character, so answering this one hint is enough;
    // the other hints go on to the proxied style.
    int styleHint(StyleHint hint, const QStyleOption* option, const QWidget* widget, QStyleHintReturn* data) const override {
        if (hint == SH_LineEdit_PasswordCharacter) return 0x2022;
        return QProxyStyle::styleHint(hint, option, widget, data);
    }
};

}  // namespace

// The rounded box of the three cells with its rules; the cell that has the focus gets a
// border of 2 in the primary colour.
class CardBox : public QWidget {
public:
    explicit CardBox(PaymentSheetState& state) : m_state(state) {}

    // Filled in by CardFormView's constructor. paintEvent uses the cells without a check, so all
    // three must be set before the box is first painted.
    QWidget* numberCell = nullptr;
    QWidget* expiryCell = nullptr;
    QWidget* cvcCell = nullptr;

protected:
    void paintEvent(QPaintEvent*) override {
        const ColorScheme& colors = ActiveTheme::instance().colors();
        const double radius = scaledSpacing(12);
        QPainter painter(this);
        painter.setRenderHint(QPainter::Antialiasing);
        // Inset by 1, and by 2 at the bottom, so that the shadow, drawn 1.5 lower, still ends
        // within the widget.
        const QRectF box = QRectF(rect()).adjusted(1, 1, -1, -2);
        paintBox(painter, box.translated(0, 1.5), radius, ui::withOpacity(Qt::black, colors.isDark() ? 0.25 : 0.05));
        paintBox(painter, box, radius, colors.surface, colors.outlineVariant, 1);
        painter.setPen(QPen(colors.outlineVariant, 1));
        // QRect::bottom() is the last pixel row inside the cell, so adding 0.5 centres the 1 wide
        // pen on that row: a cell 40 high from 0 has its rule at 39.5. The split between the lower
        // cells is placed the same way from right().
        const double rule = numberCell->geometry().bottom() + 0.5;
        painter.drawLine(QPointF(box.left(), rule), QPointF(box.right(), rule));
        const double split = expiryCell->geometry().right() + 0.5;
        painter.drawLine(QPointF(split, rule), QPointF(split, box.bottom()));

        const QWidget* focused = nullptr;
        CornerRadii corners;
        // Just the corners a cell shares with the box are rounded: both upper ones for the number,
        // the lower left for the expiry and the lower right for the CVC.
        switch (m_state.focusedField()) {
        case CardField::number: focused = numberCell; corners = {radius, radius, 0, 0}; break;
        case CardField::expiry: focused = expiryCell; corners = {0, 0, radius, 0}; break;
        case CardField::cvc: focused = cvcCell; corners = {0, 0, 0, radius}; break;
        case CardField::none: break;
        }
        if (!focused) return;
        // The grid has no margins, so the cells reach the widget's edge while the box is inset;
        // the intersection keeps the focus border within the box.
        QRectF cell = QRectF(focused->geometry()).intersected(box);
        cell.adjust(1, 1, -1, -1);
        paintBox(painter, cell, corners, Qt::NoBrush, colors.primary, 2);
    }

private:
    PaymentSheetState& m_state;
};

CardFormView::CardFormView(PaymentSheetState& state, QWidget* parent)
    : PaymentStepView(parent), m_state(state), m_box(new CardBox(state)) {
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
    // setStyle() does not take ownership, so the style gets the field as its parent and is deleted
    // with it.
    bullets->setParent(m_cvc);
    m_cvc->setStyle(bullets);
    // Takes over what the state already holds. setText() does not emit textEdited, so neither this
    // nor the write-backs in the handlers below trigger another edit.
    m_number->setText(m_state.cardNumber());
    m_expiry->setText(m_state.expiry());
    m_cvc->setText(m_state.cvc());

    // The line edit gets the shaped text before the state does, so both hold the same string. The
    // brand is shown last because it depends on the number just stored.
    connect(m_number, &QLineEdit::textEdited, this, [this](const QString& edited) {
        const QString shaped = formatCardNumber(digitsOf(edited).left(kMaxNumberDigits));
        if (shaped != edited) m_number->setText(shaped);
        m_state.setCardNumber(shaped);
        showBrand();
    });
    // Typing "1230" ends as "12/30", whose 5 characters are what expiryComplete waits for.
    connect(m_expiry, &QLineEdit::textEdited, this, [this](const QString& edited) {
        const QString shaped = formatCardExpiry(edited);
        if (shaped != edited) m_expiry->setText(shaped);
        m_state.setExpiry(shaped);
    });
    // Despite the password echo, textEdited carries the real characters, not the bullets. The
    // length is not checked here; the maximum set in refresh() limits it.
    connect(m_cvc, &QLineEdit::textEdited, this, [this](const QString& edited) {
        const QString digits = digitsOf(edited);
        if (digits != edited) m_cvc->setText(digits);
        m_state.setCvc(digits);
    });

    const QMarginsF cellPadding = scaledSymmetricPadding(14, 12);
    // The editor takes the free width and the trailing widget keeps its own. The lambda captures
    // by reference, which is fine as it is called only within this constructor.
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
    m_box->numberCell = cell(m_number, makeBrandMarks());
    m_box->expiryCell = cell(m_expiry, m_expiryCheck);
    m_box->cvcCell = cell(m_cvc, cvcGlyph);
    auto* grid = new QGridLayout(m_box);
    grid->setContentsMargins(0, 0, 0, 0);
    grid->setSpacing(0);
    // The number spans both columns; the equal stretches below share the lower row evenly between
    // the expiry and the CVC.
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
    // Must come last, as refresh() touches the inputs, the brand marks, the check mark and the
    // box.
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
    // A transparent base lets the surface and the focus border painted by CardBox show through the
    // editor. The frame and the macOS focus ring are turned off above for the same reason: the box
    // draws its own.
    palette.setColor(QPalette::Base, Qt::transparent);
    palette.setColor(QPalette::Text, colors.onSurface);
    palette.setColor(QPalette::PlaceholderText, ui::withOpacity(colors.onSurfaceVariant, 0.55));
    editor->setPalette(palette);
    // This is how focus changes reach eventFilter(), and through it the state.
    editor->installEventFilter(this);
    return editor;
}

QWidget* CardFormView::makeBrandMarks() {
    auto* box = new QWidget;
    box->setObjectName(QStringLiteral("card-brand-indicator"));
    auto* row = new QHBoxLayout(box);
    row->setContentsMargins(0, 0, 0, 0);
    row->setSpacing(0);
    row->addStretch(1);
    const double size = scaledIconSize(22);
    // toSize() rounds to whole pixels: at an icon size of 22 a mark is 29.7 wide, which becomes 30
    // by 22.
    const QSize mark = QSizeF(size * kBrandMarkWidth, size).toSize();
    for (const CardBadge& badge : defaultCardBadges()) {
        auto* view = new ui::IconView(badge.icon, size, QColor::fromRgba(badge.color));
        view->setFixedSize(mark);
        row->addWidget(view);
        m_brandMarks << view;
    }
    // The width is fixed for all marks, so the number field keeps its size when showBrand() hides
    // some of them. The stretch in front pushes the one that is left to the end.
    box->setFixedSize(mark.width() * int(m_brandMarks.size()), mark.height());
    return box;
}

void CardFormView::showBrand() {
    // Its logo once known, at the end; else the usual brands, fainter once a number is typed.
    const CardType brand = m_state.cardBrand();
    // makeBrandMarks() made one mark for each badge in this order, so the same index fits both
    // lists.
    const QList<CardBadge>& badges = defaultCardBadges();
    const double opacity = m_number->text().isEmpty() ? 0.6 : 0.3;
    for (qsizetype i = 0; i < m_brandMarks.size(); ++i) {
        ui::IconView* view = m_brandMarks[i];
        if (brand == CardType::unknown) {
            // The icon is set again because the last mark may still carry the logo of a brand
            // recognised earlier.
            view->setIcon(badges[i].icon);
            view->setColor(ui::withOpacity(QColor::fromRgba(badges[i].color), opacity));
            view->setVisible(true);
            continue;
        }
        // The last mark doubles as the place for the recognised brand's logo; the others are
        // hidden.
        const bool last = i == m_brandMarks.size() - 1;
        view->setVisible(last);
        if (last) {
            view->setIcon(cardBrandIcon(brand));
            view->setColor(QColor::fromRgba(cardBrandColor(brand)));
        }
    }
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
    // Cleared only while the state still names this field. If it already names another one, a late
    // FocusOut must not wipe that.
    if (field != CardField::none && event->type() == QEvent::FocusOut && m_state.focusedField() == field) {
        m_state.setFocusedField(CardField::none);
    }
    return PaymentStepView::eventFilter(watched, event);
}

// setFocus() leads to a FocusIn that passes through eventFilter(), so the state learns of the move
// without being told here. For none the focus stays where it is.
void CardFormView::focusField(CardField field) {
    switch (field) {
    case CardField::number: m_number->setFocus(Qt::OtherFocusReason); break;
    case CardField::expiry: m_expiry->setFocus(Qt::OtherFocusReason); break;
    case CardField::cvc: m_cvc->setFocus(Qt::OtherFocusReason); break;
    case CardField::none: break;
    }
}

void CardFormView::refresh() {
    // setMaxLength() also cuts text that is too long: a "1234" typed for American Express becomes
    // "123" once the number turns into a Visa one. No textEdited comes with that, so the state is
    // told by hand below.
    m_cvc->setMaxLength(cvcLength(m_state.cardBrand()));
    // Room for 19 digits and the 4 spaces between their groups, 4+4+4+4+3, so 23 characters.
    m_number->setMaxLength(kMaxNumberDigits + 4);
    // A CVC cut to a shorter brand's length is the CVC from now on.
    if (m_cvc->text() != m_state.cvc()) m_state.setCvc(m_cvc->text());
    showBrand();
    // Made transparent instead of hidden, so the mark keeps its place and the expiry field does
    // not change width.
    m_expiryCheck->setColor(m_state.expiryValid() ? kExpiryCheck : QColor(Qt::transparent));
    // CardBox reads the focused field while painting, so a moved focus shows only after a repaint.
    m_box->update();
}

}  // namespace qm
