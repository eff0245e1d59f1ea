#include "app/connection/screens/route_mode_control.h"

#include "app/kit/icon_button.h"

#include <QHBoxLayout>

namespace qm {

RouteModeControl::RouteModeControl(QWidget* parent)
    : QWidget(parent), m_button(new IconButton(QStringLiteral("route-mode-info"), ui::Icon::material(u"info_outline"), IconButtonStyle::compact(20, 28))) {
    setObjectName(QStringLiteral("route-mode-control"));
    auto* row = new QHBoxLayout(this);
    row->setContentsMargins(0, 0, 0, 0);
    row->addWidget(m_button);
    connect(m_button, &QAbstractButton::clicked, this, [this] {
        if (m_inputs.onOpen) m_inputs.onOpen();
    });
}

void RouteModeControl::setInputs(Inputs inputs) {
    m_inputs = std::move(inputs);
    m_button->setTooltip(m_inputs.title + QStringLiteral(" · ") + (m_inputs.global ? m_inputs.globalLabel : m_inputs.smartLabel));
    m_button->setEnabled(!m_inputs.busy);
}

QString RouteModeControl::tooltip() const { return m_button->tooltip(); }

bool RouteModeControl::isOpenable() const { return m_button->isEnabled(); }

}  // namespace qm
