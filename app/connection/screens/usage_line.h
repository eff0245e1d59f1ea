#pragma once

#include <QWidget>

class QLabel;

namespace qm {

class IconButton;

// The monthly-usage line under the stage, shown only while the service warns about the
// usage: the figures, in the error colour once over the quota, and a button that explains
// the limit.
class UsageLine : public QWidget {
    Q_OBJECT
public:
    explicit UsageLine(QWidget* parent = nullptr);

    // `text` empty hides the line.
    void setContent(const QString& text, bool overQuota, const QString& tooltip);
    QString text() const;
    bool isOverQuota() const { return m_overQuota; }

private:
    void applyTheme();

    QLabel* m_text;
    IconButton* m_info;
    bool m_overQuota = false;
};

}  // namespace qm
