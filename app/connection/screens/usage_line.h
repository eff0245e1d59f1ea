#pragma once

#include <QString>

class QWidget;

namespace qm {

class IconButton;
class Text;

// The monthly-usage line under the stage ("usage-line"), shown only while the service warns
// about the usage: the figures, in the error colour once over the quota, and a button that
// explains the limit. Kit widgets in a row; the handle reaches them.
struct UsageLine {
    QWidget* view = nullptr;
    Text* text = nullptr;
    IconButton* info = nullptr;

    static UsageLine make();
    // `figures` empty hides the line.
    void setContent(const QString& figures, bool overQuota, const QString& tooltip) const;
};

}  // namespace qm
