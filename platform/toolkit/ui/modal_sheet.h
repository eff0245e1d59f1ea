#pragma once

#include "platform/toolkit/ui/modal_overlay.h"
#include "platform/toolkit/ui/modal_sheet_style.h"

#include <optional>

namespace qm::ui {

struct SheetOptions {
    bool dismissOnTapOutside = true;
    bool enableDrag = true;
    // This sheet's own look, for content that draws its surface or handle itself; unset,
    // the theme's modal-sheet style holds.
    std::optional<bool> showDragHandle = std::nullopt;
    std::optional<QColor> background = std::nullopt;
    std::optional<double> maxHeightFraction = std::nullopt;  // of the root's height
};

// A modal sheet rising from the bottom of the root. It closes by a tap outside, Escape,
// a drag down past its threshold, or close() from its content.
class ModalSheet : public ModalOverlay {
    Q_OBJECT
public:
    // Null when `context` has no overlay host above it.
    static ModalSheet* open(QWidget* context, QWidget* content, SheetOptions options = {});

    QRect panelRect() const override;
    double dragOffset() const { return m_dragOffset; }

protected:
    void layoutPanel() override;
    void paintEvent(QPaintEvent* event) override;
    void mousePressEvent(QMouseEvent* event) override;
    void mouseMoveEvent(QMouseEvent* event) override;
    void mouseReleaseEvent(QMouseEvent* event) override;

private:
    ModalSheet(OverlayHost* host, QWidget* content, SheetOptions options);
    double handleSpace() const;
    void settleBack();

    SheetOptions m_options;
    ModalSheetStyle m_style;
    AnimationController* m_settle;
    bool m_dragging = false;
    double m_dragStartY = 0;
    double m_dragOffset = 0;
    double m_settleFrom = 0;
    double m_lastY = 0;
    Millis m_lastAt{0};
    double m_velocity = 0;
};

// Opens a sheet and completes with the value it closes with (an invalid QVariant when dismissed).
// Drawn with KitTheme's modal-sheet style, as far as the options leave it.
QCoro::Task<QVariant> showModalSheet(QWidget* context, QWidget* content, SheetOptions options = {});

}  // namespace qm::ui
