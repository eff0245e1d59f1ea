#pragma once

#include "common/clock.h"

#include <QObject>
#include <QPointer>

class QLabel;
class QWidget;

namespace qm::ui {

// A Material tooltip attached to a view: after the pointer rests on it, a bubble with the
// text shows below it on the root's overlay; it goes a while after the pointer leaves.
class Tooltip : public QObject {
    Q_OBJECT
public:
    // Attaches (or re-texts) the tooltip of `anchor`; the tooltip lives as long as the anchor.
    static Tooltip* attach(QWidget* anchor, const QString& text);

    QString text() const { return m_text; }
    bool isShowing() const;
    void show();
    void hide();

protected:
    bool eventFilter(QObject* watched, QEvent* event) override;

private:
    Tooltip(QWidget* anchor, const QString& text);

    QWidget* m_anchor;
    QString m_text;
    QPointer<QLabel> m_bubble;
    Timer m_timer;
};

}  // namespace qm::ui
