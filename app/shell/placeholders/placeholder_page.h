#pragma once

#include "platform/toolkit/ui/page.h"

namespace qm {

class AppLocalizations;

// A page whose own screen is not built yet: its name from the catalogue on the page
// background, so every route of the table leads somewhere.
class PlaceholderPage : public ui::Page {
    Q_OBJECT
public:
    using Title = QString (AppLocalizations::*)() const;

    PlaceholderPage(const char* viewKey, Title title, QWidget* parent = nullptr);

    QString title() const;

protected:
    void paintEvent(QPaintEvent* event) override;
    void changeEvent(QEvent* event) override;

private:
    Title m_title;
};

}  // namespace qm
