#pragma once

#include <QObject>

#include <vector>

namespace qm::ui {

enum class HapticKind { lightImpact, mediumImpact, heavyImpact, selectionClick };

// The platform's haptic feedback. The desktop has no actuator: each request is recorded
// (and announced) so the feedback a control gives can be observed.
class Haptics : public QObject {
    Q_OBJECT
public:
    static Haptics& instance();

    void perform(HapticKind kind);
    const std::vector<HapticKind>& performed() const { return m_performed; }
    void clearRecord() { m_performed.clear(); }

Q_SIGNALS:
    void performedFeedback(qm::ui::HapticKind kind);

private:
    Haptics() = default;
    std::vector<HapticKind> m_performed;
};

}  // namespace qm::ui
