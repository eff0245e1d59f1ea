#pragma once

#include <QWidget>

#include <functional>

namespace qm {

// The routing-mode sheet's body: smart and global routing as two radio tiles, the mode in
// force checked and tinted. A tap closes the sheet, then hands the tile's value on.
class RouteModePicker : public QWidget {
    Q_OBJECT
public:
    using Chosen = std::function<void(bool global)>;

    RouteModePicker(bool global, Chosen onChosen, QWidget* context, QWidget* parent = nullptr);

    // Opens the sheet from `context` with the mode the settings store holds (smart when none).
    static void open(QWidget* context, Chosen onChosen);
};

}  // namespace qm
