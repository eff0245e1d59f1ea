#pragma once

#include "app/kit/app_theme.h"
#include "app/kit/label_color.h"
#include "app/kit/type_scale.h"

#include <QLabel>

#include <functional>
#include <optional>

namespace qm {

// The app's one label. Its text is always plain (service, user and catalogue texts are drawn as
// they stand, never as markup); its colour is a role of the active theme, kept through theme
// switches. With a line limit the text wraps and its last line ends in an ellipsis.
class Text : public QLabel {
    Q_OBJECT
    // What it says before its line limit cuts it, for automation that tells a cut from a clip.
    Q_PROPERTY(QString fullText READ fullText)
public:
    using ColorOf = std::function<QColor(const AppTheme&)>;

    Text(QString text, QFont font, ColorOf color, QWidget* parent = nullptr);
    Text(QString text, TextRole role, ColorOf color, QWidget* parent = nullptr);

    void setColor(ColorOf color);
    // Wraps to at most `lines` lines (0: no limit, no wrapping when never set).
    void setMaxLines(int lines);
    void setFullText(QString text);
    // What the label says before any cut: without a line limit, the text it shows.
    QString fullText() const { return m_maxLines > 0 ? m_text : text(); }

    bool hasHeightForWidth() const override { return m_maxLines > 0 || QLabel::hasHeightForWidth(); }
    int heightForWidth(int width) const override;
    QSize sizeHint() const override;
    QSize minimumSizeHint() const override;

    static ColorOf onSurface(double opacity = 1);
    static ColorOf muted();
    static ColorOf primary(double opacity = 1);
    static ColorOf error(double opacity = 1);
    static ColorOf success();
    static ColorOf warning();
    static ColorOf fixed(QColor color);

protected:
    void resizeEvent(QResizeEvent* event) override;

private:
    void applyTheme();
    // The text cut to the line limit at `width`, and how many lines it takes.
    std::pair<QString, int> clamped(int width) const;

    QString m_text;
    ColorOf m_color;
    int m_maxLines = 0;
};

enum class Wrap { No, Yes };

// How a plain label is laid out: `LabelOptions().singleLine().keyed(u"x"_s)`.
struct LabelOptions {
    std::optional<Qt::Alignment> alignment;  // the label's own (left, vertically centred) when unset
    Wrap wrap = Wrap::Yes;
    QString viewKey;

    LabelOptions& aligned(Qt::Alignment value) { alignment = value; return *this; }
    LabelOptions& wrapped(Wrap value) { wrap = value; return *this; }
    LabelOptions& singleLine() { return wrapped(Wrap::No); }
    LabelOptions& keyed(QString key) { viewKey = std::move(key); return *this; }
};

// A label in a colour fixed when it is made: for views rebuilt on a theme switch.
Text* plainLabel(const QString& text, const QFont& font, const QColor& color, const LabelOptions& options = LabelOptions());
// The same in a colour role of the active theme, kept through theme switches.
Text* themedLabel(const QString& text, const QFont& font, Text::ColorOf color, const LabelOptions& options = LabelOptions());

}  // namespace qm
