#include "app/connection/screens/route_mode_picker.h"

#include "app/connection/screens/message_sheet.h"
#include "app/kit/fixed_lengths.h"
#include "app/kit/text.h"
#include "app/l10n/app_localizations.h"
#include "app/l10n/localization_scope.h"
#include "app/service/settings_store.h"
#include "app/kit/active_theme.h"
#include "app/kit/app_bottom_sheet.h"
#include "app/kit/glue/haptic_feedback.h"
#include "app/kit/kit_painting.h"
#include "app/kit/glue/provider_lookups.h"
#include "app/kit/type_scale.h"
#include "common/async.h"
#include "platform/toolkit/ui/icon_view.h"
#include "platform/toolkit/ui/lerp.h"
#include "platform/toolkit/ui/modal_overlay.h"

#include <QHBoxLayout>
#include <QMouseEvent>
#include <QPainter>
#include <QPointer>

namespace qm {
namespace {

// One mode: a radio icon, the title in semi-bold and the description dimmed under it.
class ModeTile : public QWidget {
public:
    ModeTile(const QString& key, const QString& title, const QString& description, bool checked,
             std::function<void()> onTap)
        : m_checked(checked), m_onTap(std::move(onTap)) {
        setObjectName(key);
        setCursor(Qt::PointingHandCursor);
        const ColorScheme& colors = ActiveTheme::instance().colors();
        auto* row = new QHBoxLayout(this);
        row->setContentsMargins(fixedSymmetricPadding(14, 12));
        row->setSpacing(fixedLength(12));
        row->addWidget(new ui::IconView(ui::Icon::material(checked ? u"radio_button_checked" : u"radio_button_unchecked"), 24,
                                        checked ? colors.primary : colors.onSurfaceVariant),
                       0, Qt::AlignTop);
        auto* texts = new QVBoxLayout;
        texts->setSpacing(fixedLength(4));
        texts->addWidget(plainLabel(title, fixedTextFont(TextRole::emphasis), colors.onSurface, LabelOptions().singleLine()));
        auto* detail = plainLabel(description, fixedTextFont(TextRole::label), ui::withOpacity(colors.onSurface, 0.65), LabelOptions().singleLine());
        detail->setWordWrap(true);
        texts->addWidget(detail);
        row->addLayout(texts, 1);
    }

    bool isChecked() const { return m_checked; }

protected:
    void paintEvent(QPaintEvent*) override {
        const ColorScheme& colors = ActiveTheme::instance().colors();
        QPainter painter(this);
        painter.setRenderHint(QPainter::Antialiasing);
        const QColor fill = m_checked ? ui::withOpacity(colors.primary, 0.12) : ui::withOpacity(colors.surfaceContainerHighest, 0.5);
        paintBox(painter, rect(), 12, fill);
    }

    void mouseReleaseEvent(QMouseEvent* event) override {
        if (event->button() == Qt::LeftButton && rect().contains(event->position().toPoint()) && m_onTap) m_onTap();
    }

private:
    bool m_checked;
    std::function<void()> m_onTap;
};

}  // namespace

RouteModePicker::RouteModePicker(bool global, Chosen onChosen, QWidget* context, QWidget* parent) : QWidget(parent) {
    setObjectName(QStringLiteral("route-mode-picker"));
    const AppLocalizations* texts = catalogueOf(context);
    auto choose = [this, onChosen](bool value) {
        toggleHaptic();
        // The sheet goes first; the change runs on without it.
        const Chosen chosen = onChosen;
        if (auto* overlay = ui::ModalOverlay::of(this)) overlay->close();
        if (chosen) chosen(value);
    };
    auto* column = new QVBoxLayout(this);
    column->setContentsMargins(fixedSymmetricPadding(20, 8));
    column->setSpacing(fixedLength(8));
    if (texts) {
        column->addWidget(new ModeTile(QStringLiteral("route-mode-smart"), texts->smartRouting(), texts->smartRoutingDesc(),
                                       !global, [choose] { choose(false); }));
        column->addWidget(new ModeTile(QStringLiteral("route-mode-global"), texts->globalRouting(),
                                       texts->globalRoutingDesc(), global, [choose] { choose(true); }));
    }
    column->addStretch(1);
}

void RouteModePicker::open(QWidget* context, Chosen onChosen) {
    const AppLocalizations* texts = catalogueOf(context);
    if (!texts) return;
    const SettingsStore* settings = findSettingsStore(context);
    const bool global = settings && settings->isGlobalRouteMode();
    auto* body = new RouteModePicker(global, std::move(onChosen), context);
    detach(showAppBottomSheet(context, texts->routingMode(), ui::Icon::material(u"star"), body, closeSheetAction(texts->close())),
           "route mode sheet");
}

}  // namespace qm
