#pragma once

#include "app/kit/app_theme.h"
#include "app/kit/tappable.h"
#include "platform/toolkit/ui/icon.h"
#include "platform/toolkit/ui/surface_style.h"

#include <functional>
#include <optional>

namespace qm {

// What a row shows; every part but the title may be absent.
struct ListTileData {
    std::optional<ui::Icon> leading{};  // in a tinted box at the leading edge
    QString title{};
    QString subtitle{};
    QString trailing{};   // a short text at the trailing edge
    bool marked = false;  // a small dot before the chevron: something unread
    bool chevron = true;
    std::optional<ui::Icon> trailingIcon{};  // in the chevron's place: a check mark
};

// Where the chevron points: on to another page (the way the text runs) or down to a picker.
enum class Disclosure { forward, down };

// A row beside its icon, or an icon with the chevron over the words (the grid's entry tiles).
enum class ListTileLayout { row, stacked };

struct ListTileStyle {
    ListTileLayout layout = ListTileLayout::row;
    ui::CardStyle surface;  // a transparent colour and no border: a bare row
    QMarginsF padding;
    double gap{};           // between the leading box, the words and the trailing parts
    double lineGap{};       // between the title and the subtitle
    double minHeight{};
    double leadingBox{};
    double leadingRadius{};
    double leadingIconSize{};
    QColor leadingColor;
    QColor leadingFill;
    QFont titleFont;
    QFont subtitleFont;
    QFont trailingFont;
    QColor titleColor;
    QColor subtitleColor;
    QColor trailingColor;
    int titleLines{};       // 1: one line, elided; 0: as many as it needs
    int subtitleLines{};
    QColor trailingIconColor;
    Disclosure disclosure = Disclosure::forward;
    double chevronSize{};
    QColor chevronColor;
    double markSize{};
    QColor markColor;
    QColor pressedOverlay;
};

// The usual row: a card with the icon in a faint primary box, the title on one line, the
// subtitle under it and a faint chevron.
ListTileStyle listTileStyle(const AppTheme& theme);
// A bare row without a card: rows inside a card or a sheet.
ListTileStyle plainListTileStyle(const AppTheme& theme);
// The grid's entry tile: the icon box and the chevron over the title and the subtitle, which
// wrap; the border, the icon and the subtitle in `accent`.
ListTileStyle entryTileStyle(const AppTheme& theme, const QColor& accent);

// The painter of a row, callable without a widget (a list's delegate paints rows with it).
class ListTileView {
public:
    ListTileView(ListTileData data, ListTileStyle style) : m_data(std::move(data)), m_style(std::move(style)) {}

    const ListTileData& data() const { return m_data; }
    const ListTileStyle& style() const { return m_style; }
    int heightForWidth(int width) const;
    void paint(QPainter& painter, const QRect& rect, Qt::LayoutDirection direction, bool pressed = false) const;

private:
    double wordsWidth(double innerWidth) const;
    double trailingWidth() const;

    ListTileData m_data;
    ListTileStyle m_style;
};

// The host of a row: painted by its view, tapped through Tappable, restyled on theme switches.
class ListTile : public Tappable {
    Q_OBJECT
    // What it says, line by line (title, subtitle, trailing text), for automation.
    Q_PROPERTY(QStringList lines READ lines)
public:
    using StyleOf = std::function<ListTileStyle(const AppTheme&)>;

    explicit ListTile(ListTileData data, StyleOf style = {}, QWidget* parent = nullptr);

    const ListTileData& data() const { return m_data; }
    void setData(ListTileData data);
    void setStyleOf(StyleOf style);
    QStringList lines() const;

    bool hasHeightForWidth() const override { return true; }
    int heightForWidth(int width) const override;
    QSize sizeHint() const override;
    QSize minimumSizeHint() const override;

protected:
    void paintEvent(QPaintEvent* event) override;

private:
    ListTileView view() const;

    ListTileData m_data;
    StyleOf m_style;
};

}  // namespace qm
