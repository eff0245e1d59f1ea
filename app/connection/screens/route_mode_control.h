#pragma once

#include <QWidget>

#include <functional>

namespace qm {

class IconButton;

// The routing mode's small information button in the status panel: its tooltip names the
// mode in force; it is disabled while a change is applied, and otherwise opens the picker.
class RouteModeControl : public QWidget {
    Q_OBJECT
public:
    struct Inputs {
        bool global = false;
        bool busy = false;
        QString smartLabel{};
        QString globalLabel{};
        QString title{};
        std::function<void()> onOpen{};
    };

    explicit RouteModeControl(QWidget* parent = nullptr);

    void setInputs(Inputs inputs);
    QString tooltip() const;
    bool isOpenable() const;

private:
    Inputs m_inputs;
    IconButton* m_button;
};

}  // namespace qm
