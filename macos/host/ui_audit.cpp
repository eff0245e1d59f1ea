#include "macos/host/ui_audit.h"

#include <QAbstractButton>
#include <QAbstractScrollArea>
#include <QApplication>
#include <QLabel>
#include <QLayout>
#include <QLineEdit>
#include <QResizeEvent>
#include <QTextDocument>

namespace qm {
namespace {

using Json = nlohmann::ordered_json;

// Rows that lead with an icon and end with a figure: right to left they swap sides.
constexpr const char* kRowClasses[] = {"qm::ListTile", "qm::TransactionTile"};
constexpr const char* kRowKeyPrefixes[] = {"order-card-", "ticket-row-", "device-card-", "notice-card-", "wallet-transaction-",
                                           "zone-tile-"};
// Grids whose first child leads: right to left it stands at the right.
constexpr const char* kOrderedGrids[] = {"shop-plan-grid"};
// Half a pixel either way is the font's rounding, not a cut.
constexpr int kSlack = 1;

std::string str(const QString& text) { return text.toStdString(); }

Json rectJson(const QRect& rect) { return Json::array({rect.x(), rect.y(), rect.width(), rect.height()}); }

bool isScrollViewport(const QWidget* widget) {
    const auto* area = qobject_cast<const QAbstractScrollArea*>(widget->parentWidget());
    return area && area->viewport() == widget;
}

// The view's key, or the nearest keyed ancestor's with the view's class after it.
QString describe(const QWidget* widget) {
    if (!widget->objectName().isEmpty()) return widget->objectName();
    for (const QWidget* up = widget->parentWidget(); up; up = up->parentWidget()) {
        if (!up->objectName().isEmpty()) return up->objectName() + QStringLiteral(" > ") + QString::fromLatin1(widget->metaObject()->className());
    }
    return QString::fromLatin1(widget->metaObject()->className());
}

QRect inWindow(const QWidget* widget, const QWidget& window) { return QRect(widget->mapTo(&window, QPoint(0, 0)), widget->size()); }

// The part of the view its ancestors leave showing, in its own coordinates; none when a
// scroll area holds it, which shows part of its content by design.
std::optional<QRect> showingPart(const QWidget* widget, const QWidget& window) {
    QRect part = widget->rect();
    const QWidget* child = widget;
    for (const QWidget* parent = widget->parentWidget(); parent && child != &window; child = parent, parent = parent->parentWidget()) {
        if (isScrollViewport(parent)) return std::nullopt;
        part = part.translated(child->pos()) & parent->rect();
        part.translate(-child->pos());
    }
    return part;
}

bool insideScrollArea(const QWidget* widget, const QWidget& window) {
    for (const QWidget* up = widget->parentWidget(); up && up != &window; up = up->parentWidget()) {
        if (isScrollViewport(up)) return true;
    }
    return false;
}

bool isPlain(const QLabel* label) {
    if (label->textFormat() == Qt::PlainText) return true;
    return label->textFormat() == Qt::AutoText && !Qt::mightBeRichText(label->text());
}

// Why the label's text does not fit its area, or nothing when it does.
QString labelMisfit(const QLabel* label) {
    if (label->text().isEmpty() || !isPlain(label)) return {};
    const int margin = label->margin();
    const QRect area = label->contentsRect().adjusted(margin, margin, -margin, -margin);
    const QFontMetrics metrics(label->font());
    const int flags = Qt::TextExpandTabs | (label->wordWrap() ? Qt::TextWordWrap : 0);
    const int room = label->wordWrap() ? area.width() : 1'000'000;
    const QRect needed = metrics.boundingRect(QRect(0, 0, room, 1'000'000), flags, label->text());
    if (needed.width() > area.width() + kSlack) return QStringLiteral("needs %1 px wide, has %2").arg(needed.width()).arg(area.width());
    // A line box may outgrow a short label while its letters still show: the ink counts.
    const int ink = needed.height() - metrics.height() + metrics.tightBoundingRect(label->text()).height();
    if (ink > area.height() + kSlack) return QStringLiteral("needs %1 px high, has %2").arg(ink).arg(area.height());
    return {};
}

QString buttonMisfit(const QAbstractButton* button) {
    if (button->text().isEmpty()) return {};
    const QSize needed = button->sizeHint();
    if (needed.width() > button->width() + kSlack) return QStringLiteral("needs %1 px wide, has %2").arg(needed.width()).arg(button->width());
    return {};
}

// Lays the view out again as a resize would: layouts, and views that place their parts when resized.
void layOutAgain(QWidget* widget) {
    QList<QWidget*> all = widget->findChildren<QWidget*>();
    all.prepend(widget);
    for (QWidget* each : all) {
        if (each->layout()) each->layout()->activate();
        QResizeEvent resized(each->size(), each->size());
        QApplication::sendEvent(each, &resized);
    }
}

// The view drawn as it is laid out in `direction`. Its own direction is given back after.
QImage drawnIn(QWidget* widget, Qt::LayoutDirection direction) {
    const bool ownDirection = widget->testAttribute(Qt::WA_SetLayoutDirection);
    const Qt::LayoutDirection before = widget->layoutDirection();
    widget->setLayoutDirection(direction);
    layOutAgain(widget);
    const QImage image = widget->grab().toImage();
    if (ownDirection) widget->setLayoutDirection(before);
    else widget->unsetLayoutDirection();
    layOutAgain(widget);
    return image;
}

bool isRow(const QWidget* widget) {
    // Their texts and buttons are parts of a row, never rows.
    if (qobject_cast<const QLabel*>(widget) || qobject_cast<const QAbstractButton*>(widget)) return false;
    for (const char* name : kRowClasses) {
        if (widget->inherits(name)) return true;
    }
    for (const char* prefix : kRowKeyPrefixes) {
        if (widget->objectName().startsWith(QLatin1String(prefix))) return true;
    }
    return false;
}

// The parts of a row are judged with it, never alone.
bool isOutermostRow(const QWidget* widget) {
    if (!isRow(widget)) return false;
    for (const QWidget* up = widget->parentWidget(); up; up = up->parentWidget()) {
        if (isRow(up)) return false;
    }
    return true;
}

bool isBlank(const QImage& image) {
    for (int y = 0; y < image.height(); ++y) {
        for (int x = 0; x < image.width(); ++x) {
            if (image.pixel(x, y) != image.pixel(0, 0)) return false;
        }
    }
    return true;
}

// Right to left a row leads from the right: drawn left to right it must look otherwise. A row
// that draws nothing yet (it has still to enter) tells nothing.
std::optional<Json> rowJson(QWidget* row) {
    const QImage rightToLeft = drawnIn(row, Qt::RightToLeft);
    if (isBlank(rightToLeft)) return std::nullopt;
    const bool mirrored = rightToLeft != drawnIn(row, Qt::LeftToRight);
    return Json{{"key", str(describe(row))}, {"class", row->metaObject()->className()}, {"leadingOnRight", mirrored}};
}

// Whether the grid's first child stands right of the next one on its line.
std::optional<Json> gridJson(const QWidget* grid) {
    QList<const QWidget*> cards;
    for (const QObject* child : grid->children()) {
        const auto* card = qobject_cast<const QWidget*>(child);
        if (card && card->isVisible()) cards.append(card);
    }
    if (cards.size() < 2 || cards[0]->y() != cards[1]->y()) return std::nullopt;
    return Json{{"key", str(describe(grid))}, {"class", grid->metaObject()->className()}, {"leadingOnRight", cards[0]->x() > cards[1]->x()}};
}

// The actions a header keeps at its trailing end: what its row holds past its stretch.
std::optional<QRect> headerActions(const QWidget* header, const QWidget& window) {
    const QLayout* row = header->layout();
    if (!row) return std::nullopt;
    QRect actions;
    bool pastStretch = false;
    for (int i = 0; i < row->count(); ++i) {
        QLayoutItem* item = row->itemAt(i);
        if (item->spacerItem()) pastStretch = true;
        else if (pastStretch && item->widget() && item->widget()->isVisible()) actions |= inWindow(item->widget(), window);
    }
    if (actions.isNull()) return std::nullopt;
    return actions;
}

// What shows of the view in the window: every ancestor, scroll areas too, cuts it.
QRect shownInWindow(const QWidget* view, const QWidget& window) {
    QRect shown = inWindow(view, window);
    for (const QWidget* up = view->parentWidget(); up && up != &window; up = up->parentWidget()) shown &= inWindow(up, window);
    return shown & window.rect();
}

bool isControl(const QWidget* widget) {
    return qobject_cast<const QAbstractButton*>(widget) || qobject_cast<const QLineEdit*>(widget) || widget->inherits("qm::Tappable") ||
           widget->objectName() == QLatin1String("bottom-navigation-bar");
}

QString colorName(const QColor& color) { return color.name(color.alpha() == 255 ? QColor::HexRgb : QColor::HexArgb); }

}  // namespace

Json auditWindow(QWidget& window) {
    Json misfits = Json::array();
    Json elided = Json::array();
    Json outside = Json::array();
    Json buttons = Json::array();
    Json headers = Json::array();
    Json rows = Json::array();
    Json bars = Json::array();
    const QRect bounds = window.rect();

    QList<QWidget*> views;
    for (QWidget* widget : window.findChildren<QWidget*>()) {
        if (widget->isVisible() && widget->window() == &window && !widget->size().isEmpty()) views.append(widget);
    }
    for (QWidget* view : views) {
        const QString key = describe(view);
        const char* cls = view->metaObject()->className();
        QString misfit;
        QString text;
        if (auto* label = qobject_cast<QLabel*>(view)) {
            text = label->text();
            misfit = labelMisfit(label);
            // A label with a line limit says what it cut.
            const QVariant full = label->property("fullText");
            if (full.isValid() && full.toString() != text) {
                elided.push_back({{"key", str(key)}, {"class", cls}, {"text", str(text)}, {"full", str(full.toString())}});
            }
        } else if (auto* button = qobject_cast<QAbstractButton*>(view)) {
            text = button->text();
            misfit = buttonMisfit(button);
        }
        if (misfit.isEmpty() && !text.isEmpty()) {
            if (const auto part = showingPart(view, window); part && part->size() != view->size()) {
                misfit = QStringLiteral("its parent shows %1x%2 of %3x%4")
                             .arg(part->width()).arg(part->height()).arg(view->width()).arg(view->height());
            }
        }
        if (!misfit.isEmpty()) misfits.push_back({{"key", str(key)}, {"class", cls}, {"text", str(text)}, {"why", str(misfit)}});

        const QRect rect = inWindow(view, window);
        const QWidget* parent = view->parentWidget();
        const bool parentOutside = parent && parent != &window && !bounds.contains(inWindow(parent, window));
        if (!bounds.contains(rect) && !parentOutside && !insideScrollArea(view, window)) {
            outside.push_back({{"key", str(key)}, {"class", cls}, {"rect", rectJson(rect)}});
        }
        if (view->inherits("qm::Button")) {
            buttons.push_back({{"key", str(key)}, {"fill", str(view->property("fill").toString())},
                               {"color", str(colorName(view->property("fillColor").value<QColor>()))}, {"enabled", view->isEnabled()}});
        }
        if (view->objectName() == QLatin1String("brand-header")) {
            Json header{{"rect", rectJson(rect)}};
            if (const auto actions = headerActions(view, window)) header["actions"] = rectJson(*actions);
            headers.push_back(header);
        }
        // The app sets the language's direction on its own views, below the host's window.
        const bool rightToLeft = view->layoutDirection() == Qt::RightToLeft;
        if (rightToLeft && isOutermostRow(view)) {
            if (const auto row = rowJson(view)) rows.push_back(*row);
        }
        if (rightToLeft) {
            for (const char* grid : kOrderedGrids) {
                if (view->objectName() != QLatin1String(grid)) continue;
                if (const auto order = gridJson(view)) rows.push_back(*order);
            }
        }
    }
    for (QWidget* bar : views) {
        if (bar->objectName() != QLatin1String("message-bar")) continue;
        const QRect area = inWindow(bar, window);
        Json covers = Json::array();
        for (QWidget* view : views) {
            if (!isControl(view) || bar->isAncestorOf(view)) continue;
            if (shownInWindow(view, window).intersects(area)) covers.push_back(str(describe(view)));
        }
        bars.push_back({{"rect", rectJson(area)}, {"covers", covers}});
    }
    return {{"ok", true},
            {"size", Json::array({window.width(), window.height()})},
            {"misfits", misfits},
            {"elided", elided},
            {"outside", outside},
            {"buttons", buttons},
            {"headers", headers},
            {"rows", rows},
            {"messageBars", bars}};
}

QSize resizeWindow(QWidget& window, QSize wanted) {
    window.resize(wanted);
    // The window may answer a resize with another (it keeps its shape); pages lay out after.
    for (int pass = 0; pass < 3; ++pass) QApplication::processEvents();
    return window.size();
}

}  // namespace qm
