#pragma once

#include <QWidget>

class QBoxLayout;

namespace qm {

namespace ui { class Card; }

// The centre of the dashboard: a backdrop picture holding the card area, next to the status
// panel from a width of 660 and above it below that, then the zone panel and the usage line.
class ConnectionStage : public QWidget {
    Q_OBJECT
public:
    static constexpr int kWideFrom = 660;

    // Takes the five parts; any of them may be an empty box.
    ConnectionStage(QWidget* card, QWidget* statusSummary, QWidget* zoneRow, QWidget* routeModeControl,
                    QWidget* usageLine, QWidget* parent = nullptr);

    bool isWide() const { return m_wide; }

protected:
    void resizeEvent(QResizeEvent* event) override;
    void showEvent(QShowEvent* event) override;

private:
    class Backdrop;

    void arrange(bool wide);
    void sizeCardArea();

    QWidget* m_cardArea;
    Backdrop* m_backdrop;
    ui::Card* m_statusPanel;
    ui::Card* m_zonePanel;
    QWidget* m_usageLine;
    QBoxLayout* m_column;
    QBoxLayout* m_backdropRow;
    bool m_wide = false;
    bool m_arranged = false;
};

}  // namespace qm
