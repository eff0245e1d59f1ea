#pragma once

#include "app/connection/screens/country_probe_progress.h"
#include "app/kit/app_theme.h"
#include "app/kit/row_list.h"

#include <QFont>
#include <QMarginsF>

#include <functional>
#include <optional>

namespace qm {

enum class ZoneTileKind { automatic, divider, country };

// What one row of the zone list shows.
struct ZoneTileData {
    ZoneTileKind kind = ZoneTileKind::country;
    QString country{};  // the raw text of the server list; empty for the other kinds
    QString flag{};
    QString title{};
    QString subtitle{};
    bool selected = false;
    bool restricted = false;  // drawn faint, still tappable
    std::optional<CountryProbeProgress> progress{};  // none until the probes start

    bool operator==(const ZoneTileData&) const = default;
};

struct ZoneTileStyle {
    QMarginsF padding;
    double gap{};      // between the leading disc, the words and the trailing marks
    double lineGap{};  // between the title and the subtitle
    double markGap{};  // between the latency badge and the check mark
    double leadingSize{};
    double leadingIconSize{};
    QFont glyphFont;
    QColor automaticTone;  // the magic wand, its disc and the automatic choice's check
    QColor flagFill;
    QFont titleFont;
    QFont selectedTitleFont;
    QFont subtitleFont;
    QColor titleColor;
    QColor subtitleColor;
    double markSize{};
    QColor checkColor;
    QColor uncheckedColor;
    double restrictedOpacity{};
    QColor pressedOverlay;
    double dividerInset{};
    double dividerSpace{};
    double dividerThickness{};
    QColor dividerColor;
};

// The zone list's rows, fixed at their design size as the sheet around them.
ZoneTileStyle zoneTileStyle(const AppTheme& theme);

// The painter of one row: a disc with the wand or the flag, the title over the subtitle, and
// at the trailing edge the latency badge and the check mark; or the divider under the
// automatic choice.
class ZoneTileView {
public:
    ZoneTileView(const ZoneTileData& data, const ZoneTileStyle& style) : m_data(data), m_style(style) {}

    int heightForWidth(int width) const;
    void paint(QPainter& painter, const QRect& rect, Qt::LayoutDirection direction, bool pressed, double spinnerPhase) const;

private:
    const ZoneTileData& m_data;
    const ZoneTileStyle& m_style;
};

// Draws a ZoneListModel's rows; `spinnerPhase` turns the latency badges that still wait.
class ZoneTilePainter : public RowPainter {
public:
    explicit ZoneTilePainter(std::function<double()> spinnerPhase) : m_spinnerPhase(std::move(spinnerPhase)) {}

    int heightForWidth(const QModelIndex& index, int width) const override;
    void paint(QPainter& painter, const QRect& rect, const QModelIndex& index, const RowPaintState& state) const override;
    void themeChanged() override { m_style.reset(); }

private:
    const ZoneTileStyle& style() const;

    std::function<double()> m_spinnerPhase;
    mutable std::optional<ZoneTileStyle> m_style;
};

}  // namespace qm
