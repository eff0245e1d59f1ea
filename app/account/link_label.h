#pragma once

#include "app/kit/text.h"

#include <functional>

namespace qm {

// Text in the primary colour, underlined, that acts when tapped (links inside a sentence,
// such as the consent's "Terms of Use").
class LinkLabel : public Text {
    Q_OBJECT
public:
    LinkLabel(const QString& viewKey, const QString& text, std::function<void()> onTap, QWidget* parent = nullptr);

protected:
    void mousePressEvent(QMouseEvent* event) override;
    void mouseReleaseEvent(QMouseEvent* event) override;

private:
    std::function<void()> m_onTap;
};

}  // namespace qm
