#pragma once

#include "common/json.h"

#include <QWidget>

namespace qm {

class AppLocalizations;

// One message of a conversation: the user's at the right, the staff's at the left, each
// with its sender line, the text and its age under the box.
class MessageBubble : public QWidget {
    Q_OBJECT
public:
    MessageBubble(const Json& message, const AppLocalizations& texts, std::int64_t nowUtcMs, QWidget* parent = nullptr);

    bool isUsers() const { return m_users; }

protected:
    void paintEvent(QPaintEvent* event) override;
    void resizeEvent(QResizeEvent* event) override;

private:
    QRectF boxRect() const;

    bool m_users;
    QWidget* m_box;
    int m_naturalWidth = 0;
};

}  // namespace qm
