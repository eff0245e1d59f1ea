#pragma once

#include <QAbstractScrollArea>
#include <QColor>
#include <QPointer>
#include <QStringList>
#include <QWidget>

#include <QCoroTask>

#include <optional>

class QLabel;

namespace qm {

class AppLocalizations;
class ExpandableSectionCard;
class TlxProvider;

// The level colour of a log line by the first of "[E]", "[W]", "[D]", "[V]" it contains
// anywhere; none for the theme's text colour.
std::optional<QColor> logLineColor(const QString& line);

// The service log's lines, oldest first, drawn only where they are visible: a full buffer
// costs no more to show than a short one. It never scrolls by itself.
class ServiceLogList : public QAbstractScrollArea {
    Q_OBJECT
    // For automation, which reads the lines through the object system.
    Q_PROPERTY(QStringList lines READ lines)
public:
    explicit ServiceLogList(QWidget* parent = nullptr);

    void setLines(QStringList lines);
    const QStringList& lines() const { return m_lines; }
    double rowHeight() const;
    // The indexes of the rows the last paint drew.
    QPair<int, int> paintedRows() const { return m_painted; }

protected:
    void paintEvent(QPaintEvent* event) override;
    void resizeEvent(QResizeEvent* event) override;

private:
    QFont lineFont() const;
    void updateRange();

    QStringList m_lines;
    QPair<int, int> m_painted{0, -1};
};

// The dashboard's service log: collapsed until opened, the newest lines coloured by level
// in a 300-high box, their count, and a button that copies the log.
class ServiceLogPanel : public QWidget {
    Q_OBJECT
public:
    // Without a provider the panel only says so.
    ServiceLogPanel(TlxProvider* provider, const AppLocalizations& texts, bool expanded = false, QWidget* parent = nullptr);
    ~ServiceLogPanel() override;

    bool isExpanded() const;
    void toggleLogsSection();
    QCoro::Task<> copyServiceLogs();
    ServiceLogList* list() const { return m_list; }

Q_SIGNALS:
    void expandedChanged(bool expanded);

protected:
    void showEvent(QShowEvent* event) override;
    void hideEvent(QHideEvent* event) override;

private:
    // The log is read only while its lines are on screen: shown and opened.
    void updateWatching(bool shown);
    void refresh();
    void applyTheme();

    QPointer<TlxProvider> m_provider;
    ExpandableSectionCard* m_card = nullptr;
    QWidget* m_box = nullptr;
    ServiceLogList* m_list = nullptr;
    QLabel* m_empty = nullptr;
    QLabel* m_count = nullptr;
    bool m_watching = false;
};

}  // namespace qm
