#include "app/commerce/payment_view_kit.h"

#include "app/kit/text.h"
#include "app/l10n/app_localizations.h"
#include "app/l10n/localization_scope.h"
#include "platform/toolkit/ui/icon.h"
#include "platform/toolkit/ui/lerp.h"

#include <QPainter>

namespace qm {
namespace {

class MarkDisc : public QWidget {
public:
    MarkDisc(ui::Icon icon, QColor color, double diameter) : m_icon(icon), m_color(std::move(color)) {
        setFixedSize(int(diameter), int(diameter));
    }

protected:
    void paintEvent(QPaintEvent*) override {
        QPainter painter(this);
        painter.setRenderHint(QPainter::Antialiasing);
        painter.setPen(Qt::NoPen);
        painter.setBrush(ui::withOpacity(m_color, 0.12));
        painter.drawEllipse(rect());
        ui::paintIcon(painter, rect(), m_icon, m_color, width() * 0.55);
    }

private:
    ui::Icon m_icon;
    QColor m_color;
};

}  // namespace

const AppLocalizations& paymentTexts(const QWidget* view) {
    static const CatalogueEn english;
    const AppLocalizations* texts = catalogueOf(view);
    return texts ? *texts : english;
}

QWidget* markDisc(const ui::Icon& icon, const QColor& color, double diameter) { return new MarkDisc(icon, color, diameter); }

}  // namespace qm
