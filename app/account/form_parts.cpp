/*
 * Builds the shared widgets of the account forms and hands them out without a parent, so whoever
 * places them in a layout takes them over. formColumn does this for its children: they go into a
 * column, the column into a content widget and that into the returned scroll area. Sizes and
 * paddings pass through scaledSpacing when a widget is built and are not worked out again here.
 */
#include "app/account/form_parts.h"

#include "app/kit/app_scroll_behavior.h"
#include "app/kit/glue/haptic_feedback.h"
#include "app/kit/responsive_metrics.h"
#include "platform/toolkit/ui/asset_image.h"
#include "platform/toolkit/ui/button.h"

#include <QEvent>
#include <QHBoxLayout>
#include <QLineEdit>
#include <QScrollArea>
#include <QVBoxLayout>

#include <cmath>

namespace qm {
namespace {

// Used unscaled, unlike the logo side and the paddings.
constexpr int kFormMaxWidth = 480;
constexpr int kLogoSize = 120;

// Puts the hint into the editor while it has the focus and takes it out again after.
class FocusHint : public QObject {
public:
    // The editor is the parent, so the filter lives as long as the editor does. An editor that
    // already has the focus gets its hint here, since no FocusIn will follow for it.
    FocusHint(QLineEdit* editor, QString hint) : QObject(editor), m_editor(editor), m_hint(std::move(hint)) {
        editor->installEventFilter(this);
        if (editor->hasFocus()) editor->setPlaceholderText(m_hint);
    }

protected:
    bool eventFilter(QObject*, QEvent* event) override {
        if (event->type() == QEvent::FocusIn) m_editor->setPlaceholderText(m_hint);
        if (event->type() == QEvent::FocusOut) m_editor->setPlaceholderText(QString());
        // False passes the focus event on, so the editor still handles it itself.
        return false;
    }

private:
    QLineEdit* m_editor;
    QString m_hint;
};

ui::Icon iconOf(FormIcon icon) {
    switch (icon) {
    case FormIcon::user: return ui::Icon::material(u"person");
    case FormIcon::lock: return ui::Icon::material(u"lock");
    case FormIcon::envelope: return ui::Icon::material(u"mail");
    case FormIcon::gift: return ui::Icon::material(u"card_giftcard");
    }
    return {};
}

}  // namespace

void setFocusHint(ui::TextField* field, const QString& hint) { new FocusHint(field->editor(), hint); }

ui::TextField* formField(const QString& viewKey, const QString& label, FormIcon icon, ui::Obscure obscure,
                         ui::FieldValidator validator) {
    auto* field = new ui::TextField;
    field->setObjectName(viewKey);
    field->setLabel(label);
    field->setLeadingIcon(iconOf(icon));
    field->setObscured(obscure);
    // An empty validator is not handed over, which leaves the field as it was constructed.
    if (validator) field->setValidator(std::move(validator));
    return field;
}

QWidget* formLogo() {
    const int side = int(std::round(scaledSpacing(kLogoSize)));
    auto* logo = new ui::AssetImage(QStringLiteral("assets/logo.png"), QSize(side, side));
    logo->setCornerRadius(12);
    logo->setFixedSize(side, side);
    return logo;
}

QScrollArea* formColumn(const QList<QWidget*>& children, double gap) {
    auto* column = new QWidget;
    column->setMaximumWidth(kFormMaxWidth);
    auto* layout = new QVBoxLayout(column);
    layout->setContentsMargins(0, int(scaledSpacing(64)), 0, int(scaledSpacing(32)));
    layout->setSpacing(int(std::round(gap)));
    for (QWidget* child : children) layout->addWidget(child);
    // Takes up the spare height, so a short form stays at the top of a tall page.
    layout->addStretch(1);

    auto* content = new QWidget;
    auto* centred = new QHBoxLayout(content);
    const int side = int(std::round(scaledSpacing(24)));
    centred->setContentsMargins(side, 0, side, 0);
    // The column has the only stretch and grows first; once it reaches its maximum, the two
    // spacers share the rest. With side margins of 24, a page 1000 wide leaves 952: 480 for the
    // column and 236 on each side.
    centred->addStretch(0);
    centred->addWidget(column, 1);
    centred->addStretch(0);

    auto* area = new QScrollArea;
    area->setWidgetResizable(true);
    area->setWidget(content);
    applyAppScrollBehavior(area);
    return area;
}

QWidget* textLink(const QString& viewKey, const QString& label, std::function<void()> onPressed) {
    auto* link = new ui::Button(ui::ButtonKind::text, label);
    link->setObjectName(viewKey);
    // The link is also the context object, so the connection ends with it. onPressed must hold a
    // function, as it is called unchecked.
    QObject::connect(link, &ui::Button::clicked, link, [onPressed = std::move(onPressed)] {
        tapHaptic();
        onPressed();
    });
    return link;
}

}  // namespace qm
