#pragma once

#include "platform/sharing/share_request.h"

#include <QWidget>

class QLabel;

namespace qm::sharing {

// The share sheet's panel: what is shared, and the three ways out. It only reports the
// person's choice; the sheet acts on it.
class ShareDialog : public QWidget {
    Q_OBJECT
public:
    explicit ShareDialog(const ShareRequest& request, QWidget* parent = nullptr);

    // Shown under the buttons when saving failed, so the person can try another folder.
    void showProblem(const QString& text);

    QSize sizeHint() const override;

Q_SIGNALS:
    void copyChosen();
    void saveChosen();
    void cancelChosen();

private:
    void applyTheme();

    QLabel* m_title;
    QLabel* m_text;
    QLabel* m_files;
    QLabel* m_problem;
};

}  // namespace qm::sharing
