#pragma once

#include "app/kit/card_styles.h"
#include "platform/toolkit/ui/icon.h"

#include <QWidget>

namespace qm {

struct CalloutStyle {
    ui::CardStyle surface;
    QMarginsF padding;
    double iconSize{};
    double iconGap{};  // between the icon and the words
    double lineGap{};  // between the title and the text
    QFont titleFont;
    QFont textFont;
    QColor iconColor;  // also the title's
    QColor textColor;
};

// A tone's callout in `theme`. The text is the tone's colour alone; under a title it is the
// running-text colour, the title carrying the tone.
CalloutStyle calloutStyle(Tone tone, const AppTheme& theme, bool titled);

struct CalloutContent {
    ui::Icon icon;
    QString title;  // may be empty
    QString text;
};

// The painter of a callout: a tinted box, the icon at the leading top, the title and the text
// wrapped beside it (never cut: a note is read whole).
class CalloutView {
public:
    CalloutView(CalloutContent content, CalloutStyle style) : m_content(std::move(content)), m_style(std::move(style)) {}

    const CalloutContent& content() const { return m_content; }
    int heightForWidth(int width) const;
    void paint(QPainter& painter, const QRect& rect, Qt::LayoutDirection direction) const;

private:
    double wordsWidth(double width) const;

    CalloutContent m_content;
    CalloutStyle m_style;
};

// The host of a callout: info, success, warning or error notes in a page's flow.
class Callout : public QWidget {
    Q_OBJECT
public:
    Callout(Tone tone, ui::Icon icon, QString title, QString text, QWidget* parent = nullptr);

    QString title() const { return m_content.title; }
    QString text() const { return m_content.text; }

    bool hasHeightForWidth() const override { return true; }
    int heightForWidth(int width) const override;
    QSize sizeHint() const override;
    QSize minimumSizeHint() const override;

protected:
    void paintEvent(QPaintEvent* event) override;

private:
    CalloutView view() const;

    Tone m_tone;
    CalloutContent m_content;
};

}  // namespace qm
