/*
 * Draws icon buttons from a style record. The styles hold colours as functions of the colour
 * scheme, so paintIconButton resolves them against the scheme it is given at each paint. That
 * function takes everything through its arguments and can draw the same look without a widget;
 * IconButton wraps it, adding size, clicks, hover and the busy state from BusyButton. Layers go
 * down in order: shadow, fill with border, press tint, then the icon or spinner.
 */
#include "app/kit/icon_button.h"

#include "app/kit/active_theme.h"
#include "app/kit/glue/haptic_feedback.h"
#include "app/kit/kit_painting.h"
#include "app/kit/responsive_metrics.h"
#include "platform/toolkit/ui/tooltip.h"

#include <QPainter>

#include <cmath>

namespace qm {

IconButtonStyle IconButtonStyle::backCircle() {
    constexpr double kIcon = 15, kPadding = 12, kBlur = 8;
    // The side counts the padding on both edges and the blur: 15 + 2 * 12 + 8 = 47.
    // paintIconButton takes the blur off again, which leaves a face of 39.
    return {
        .iconSize = kIcon,
        .side = kIcon + 2 * kPadding + kBlur,
        .face = IconFace::rounded,
        .radius = 12,
        .glyph = role(&ColorScheme::onSurface),
        .fill = role(&ColorScheme::surface, 0.8),
        .shadow = fixedColor(QColor(0, 0, 0, 26)),
        .shadowBlur = kBlur,
        .shadowDrop = 2,
        .feedback = TapFeedback::tap,
    };
}

IconButtonStyle IconButtonStyle::headerBack(double iconSize) {
    // Without a shadow no room is set aside for blur, so the face fills the side of 40 apart from
    // the border's inset.
    return {
        .iconSize = iconSize,
        .side = 40,
        .face = IconFace::rounded,
        .radius = 10,
        .glyph = role(&ColorScheme::onSurface),
        .fill = role(&ColorScheme::surface),
        .border = role(&ColorScheme::outline, 0.3),
        .feedback = TapFeedback::tap,
    };
}

IconButtonStyle IconButtonStyle::headerAction(double iconSize) {
    return {
        .iconSize = iconSize,
        .side = 40,
        .face = IconFace::circle,
        .glyph = role(&ColorScheme::onSurfaceVariant),
        .fill = role(&ColorScheme::surface),
        .border = role(&ColorScheme::outline, 0.3),
    };
}

IconButtonStyle IconButtonStyle::compact(double iconSize, double side, SchemeColor glyph) {
    return {.iconSize = iconSize, .side = side, .glyph = std::move(glyph)};
}

IconButtonStyle IconButtonStyle::stepper(SchemeColor accent) {
    // The fill and border lambdas each hold their own copy of `accent`, so the style does not
    // depend on the caller's argument staying alive.
    return {
        .iconSize = 20,
        .side = 40,
        .face = IconFace::circle,
        .glyph = accent,
        .fill = [accent](const ColorScheme& s) { return ui::withOpacity(accent(s), 0.12); },
        .border = [accent](const ColorScheme& s) { return ui::withOpacity(accent(s), 0.6); },
        .borderWidth = 1.5,
    };
}

IconButtonStyle IconButtonStyle::filled(SchemeColor fill, double iconSize, double side) {
    return {
        .iconSize = iconSize,
        .side = side,
        .face = IconFace::circle,
        .glyph = role(&ColorScheme::onPrimary),
        .fill = std::move(fill),
    };
}

void paintIconButton(QPainter& p, const QRectF& rect, const ui::Icon& icon, const IconButtonStyle& style,
                     const ColorScheme& colors, const IconButtonState& state) {
    p.save();
    p.setRenderHint(QPainter::Antialiasing);
    // A disabled button keeps its shape and greys its ink.
    const QColor glyph = state.enabled || state.busy ? style.glyph(colors) : ui::withOpacity(colors.onSurface, 0.38);
    const double blur = style.shadow ? scaledSpacing(style.shadowBlur) : 0;
    const double drop = style.shadow ? scaledSpacing(style.shadowDrop) : 0;
    // Insets the face by half the blur and lifts it by half the drop. Unscaled, a side of 47 with
    // blur 8 and drop 2 gets margins of 4 left and right, 3 above and 5 below, leaving more room
    // where the shadow falls.
    QRectF face = rect.adjusted(blur / 2, blur / 2 - drop / 2, -blur / 2, -blur / 2 - drop / 2);
    if (style.border) {
        // Half the border's width, so that a stroke centred on the face's edge stays inside
        // `rect`. A width of 1.5 on a side of 40 leaves a face of 38.5.
        const double half = scaledSpacing(style.borderWidth) / 2;
        face.adjust(half, half, -half, -half);
    }
    const double radius = style.face == IconFace::circle ? face.height() / 2 : scaledSpacing(style.radius);
    if (style.shadow && style.face != IconFace::none) {
        const QColor shadow = style.shadow(colors);
        // Imitates a blur with three stacked boxes, each wider and fainter. For blur 8 and alpha
        // 26 the spreads are about 1.3, 2.7 and 4, and the alphas about 26, 13 and 9. The radius
        // grows with the spread to keep the corners parallel.
        for (int ring = 1; ring <= 3; ++ring) {
            const double spread = ring * blur / 6;
            QColor tint = shadow;
            tint.setAlphaF(shadow.alphaF() / ring);
            paintBox(p, face.translated(0, drop).adjusted(-spread, -spread, spread, spread), radius + spread, tint);
        }
    }
    if (style.face != IconFace::none && style.fill) {
        const QColor fill = state.enabled || state.busy ? style.fill(colors) : ui::withOpacity(colors.onSurface, 0.06);
        const QColor border = style.border ? (state.enabled ? style.border(colors) : ui::withOpacity(glyph, 0.2)) : QColor();
        paintBox(p, face, radius, fill, border, style.border ? scaledSpacing(style.borderWidth) : 0);
        // Laid over the fill, so the button's own colour still shows through while pressed.
        if (state.down) paintBox(p, face, radius, ui::withOpacity(colors.onSurface, 0.08));
    } else if (state.enabled && !state.busy && (state.hovered || state.down)) {
        // Reached when no fill is drawn: hover and press then show as a tint of the glyph's
        // colour. With no face there is no corner radius to follow, so the tint is a circle.
        const double highlightRadius = style.face == IconFace::rounded ? radius : face.height() / 2;
        paintBox(p, face, highlightRadius, ui::withOpacity(glyph, state.down ? 0.12 : 0.08));
    }
    if (state.busy) {
        // The spinner is a share of the side but at least 12 before scaling; a share that comes to
        // 10 is raised to 12.
        const double size = std::max(scaledSpacing(12), scaledSpacing(style.side) * style.spinnerShare);
        paintSpinner(p, QRectF(face.center() - QPointF(size, size) / 2, QSizeF(size, size)), glyph,
                     scaledSpacing(style.spinnerStroke), state.spin);
    } else {
        ui::paintIcon(p, face, icon, glyph, scaledIconSize(style.iconSize));
    }
    p.restore();
}

IconButton::IconButton(const QString& viewKey, ui::Icon icon, IconButtonStyle style, std::function<void()> onPressed,
                       QWidget* parent)
    : BusyButton(parent), m_icon(icon), m_style(std::move(style)) {
    setObjectName(viewKey);
    // The size comes from m_style, which the initialiser list has already set. It is fixed, so
    // each change of scale or style has to set it again.
    setFixedSize(sizeHint());
    connect(&ResponsiveMetricsNotifier::instance(), &ResponsiveMetricsNotifier::changed, this, [this] {
        setFixedSize(sizeHint());
        update();
    });
    connect(this, &QAbstractButton::clicked, this, [this, action = std::move(onPressed)] {
        // Comes before the action, because m_style may no longer exist once the action has run.
        giveFeedback(m_style.feedback);
        // Copied: the action may close the page that holds this button.
        if (const auto run = action) run();
    });
}

void IconButton::setIcon(ui::Icon icon) {
    // exchange hands back the old icon, so setting the same one again costs no repaint.
    if (std::exchange(m_icon, icon) != icon) update();
}

void IconButton::setButtonStyle(IconButtonStyle style) {
    m_style = std::move(style);
    setFixedSize(sizeHint());
    update();
}

void IconButton::setTooltip(const QString& text) {
    m_tooltip = text;
    // The button shows only an icon, so the tooltip's text also serves as its name for screen
    // readers.
    setAccessibleName(text);
    ui::Tooltip::attach(this, text);
}

QSize IconButton::sizeHint() const {
    // Rounded up to whole pixels and used both ways, so the widget stays square: 37.6 becomes 38.
    const int side = int(std::ceil(scaledSpacing(m_style.side)));
    return QSize(side, side);
}

void IconButton::paintEvent(QPaintEvent*) {
    QPainter painter(this);
    paintIconButton(painter, QRectF(rect()), m_icon, m_style, ActiveTheme::instance().colors(),
                    {.enabled = isEnabled(), .hovered = underMouse(), .down = isDown(), .busy = isBusy(), .spin = spin()});
}

void IconButton::enterEvent(QEnterEvent* event) {
    QAbstractButton::enterEvent(event);
    // paintEvent reads underMouse(), so entering and leaving each need a repaint for the hover
    // tint to appear and go.
    update();
}

void IconButton::leaveEvent(QEvent* event) {
    QAbstractButton::leaveEvent(event);
    update();
}

}  // namespace qm
