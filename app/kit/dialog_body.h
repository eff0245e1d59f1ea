#pragma once

#include "app/kit/text.h"
#include "app/kit/type_scale.h"

#include <QMarginsF>
#include <QVariant>
#include <QWidget>

#include <optional>

class QScrollArea;
class QVBoxLayout;

namespace qm {

// How a dialog's body is laid out. `start`: the icon beside the title, the actions in a row at
// the end. `centre`: the icon above a centred title and text, the actions as wide as the dialog.
struct DialogBodyStyle {
    enum class Alignment { start, centre };

    Alignment alignment = Alignment::start;
    QMarginsF padding;
    double gap{};        // between the header, the body and the actions
    double headerGap{};  // between the icon, the title and the header action
    double actionGap{};  // between two actions
    double width{};      // the width it asks for; a small window gives it less
    double maxHeightShare = 1;  // of the window's height, for a dialog that must leave the page in view
    TextRole titleRole = TextRole::titleLarge;
    TextRole textRole = TextRole::body;
    Text::ColorOf titleColor;
    Text::ColorOf textColor;

    // From the theme and the responsive metrics at the time of the call.
    static DialogBodyStyle standard();
    static DialogBodyStyle centred();
};

// What every dialog shows: an optional icon, a title and a header action (a close mark, say),
// the body (plain text that wraps, then any content), and the actions. It asks for the height
// its content needs at its width; when the window allows less, only the body scrolls, so the
// title and the actions always stay in view. Laid out in the direction of its language.
class DialogBody : public QWidget {
    Q_OBJECT
public:
    explicit DialogBody(DialogBodyStyle style = DialogBodyStyle::standard(), QWidget* parent = nullptr);

    void setIcon(QWidget* icon);
    void setTitle(const QString& title);
    // The body's text, as plain text; answers its label.
    Text* setText(const QString& text);
    // Below the text, scrolling with it.
    void addContent(QWidget* content);
    void setHeaderAction(QWidget* action);
    void addAction(QWidget* action);

    Text* titleLabel() const { return m_title; }
    Text* textLabel() const { return m_text; }
    QScrollArea* scrollArea() const { return m_scroll; }
    const QList<QWidget*>& actions() const { return m_actions; }

    // Closes the dialog it is shown in, answering `value`.
    void closeDialog(const QVariant& value = {});

    bool hasHeightForWidth() const override { return true; }
    int heightForWidth(int width) const override;
    QSize sizeHint() const override;
    QSize minimumSizeHint() const override;

protected:
    void resizeEvent(QResizeEvent* event) override;
    void changeEvent(QEvent* event) override;

private:
    struct Placement {
        QRect icon, title, headerAction, body;
        QList<QRect> actions;
        int height = 0;
    };
    // Where everything goes at `width`; the body gets what `height` leaves, or all it needs
    // when `height` is none.
    Placement place(int width, std::optional<int> height) const;
    int headerHeight(int inner, Placement& placement) const;
    int actionsHeight(int inner, Placement& placement) const;
    void relayout();

    DialogBodyStyle m_style;
    QWidget* m_icon = nullptr;
    Text* m_title = nullptr;
    QWidget* m_headerAction = nullptr;
    QScrollArea* m_scroll;
    QWidget* m_body;
    QVBoxLayout* m_bodyColumn;
    Text* m_text = nullptr;
    QList<QWidget*> m_actions;
};

}  // namespace qm
