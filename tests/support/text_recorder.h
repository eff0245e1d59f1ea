#pragma once

#include <QFont>
#include <QImage>
#include <QPaintDevice>
#include <QPaintEngine>
#include <QStringList>
#include <QTextItem>
#include <QTransform>

#include <algorithm>
#include <cmath>
#include <vector>

namespace qm::test {

// A run of text as the painter hands it over: one direction, one script, one font.
struct TextRun {
    QString text;
    QPointF baseline;  // where the run starts on the device, at its baseline
    double width = 0;
    bool rightToLeft = false;
    QFont font;

    double left() const { return baseline.x(); }
    double right() const { return baseline.x() + width; }
};

// A device that keeps the texts painted on it, each run as the painter hands it over (a cut
// text arrives with its ellipsis), and draws nothing else. It measures like an image.
class TextRecorder : public QPaintDevice {
public:
    explicit TextRecorder(QSize size) : m_metrics(size, QImage::Format_ARGB32) {}

    const QStringList& texts() const { return m_engine.texts; }
    const std::vector<TextRun>& runs() const { return m_engine.runs; }
    QPaintEngine* paintEngine() const override { return &m_engine; }

protected:
    int metric(PaintDeviceMetric metric) const override { return m_metrics.metric(metric); }

private:
    class Metrics : public QImage {
    public:
        using QImage::QImage;
        using QImage::metric;
    };
    struct Engine : QPaintEngine {
        bool begin(QPaintDevice*) override { return true; }
        bool end() override { return true; }
        void updateState(const QPaintEngineState& state) override {
            if (state.state() & DirtyTransform) transform = state.transform();
        }
        void drawPixmap(const QRectF&, const QPixmap&, const QRectF&) override {}
        void drawPath(const QPainterPath&) override {}
        void drawPolygon(const QPointF*, int, PolygonDrawMode) override {}
        void drawTextItem(const QPointF& at, const QTextItem& item) override {
            texts << item.text();
            runs.push_back({item.text(), transform.map(at), item.width(), item.renderFlags().testFlag(QTextItem::RightToLeft),
                            item.font()});
        }
        Type type() const override { return User; }
        QStringList texts;
        std::vector<TextRun> runs;
        QTransform transform;
    };
    Metrics m_metrics;
    mutable Engine m_engine;
};

// One painted line: its runs put together as they show, left to right, a right-to-left run's
// letters turned round ("Hello." laid out right to left shows as ".Hello"), and its extent.
struct PaintedLine {
    QString shown;
    double left = 0;
    double right = 0;
    QStringList runTexts;

    // Whether `first` shows left of `last`: the line reads left to right from one to the other.
    bool readsLeftToRight(QChar first, QChar last) const { return shown.indexOf(first) < shown.lastIndexOf(last); }
    // Whether the line stands in the left half of a box `width` wide: the leading side of a
    // left-to-right page.
    bool inLeftHalf(double width) const { return (left + right) / 2 < width / 2; }
};

// The painted lines from the top: runs on one baseline in one font make a line.
inline std::vector<PaintedLine> paintedLines(const std::vector<TextRun>& runs) {
    std::vector<const TextRun*> sorted;
    for (const TextRun& run : runs) sorted.push_back(&run);
    std::stable_sort(sorted.begin(), sorted.end(), [](const TextRun* a, const TextRun* b) {
        return a->baseline.y() != b->baseline.y() ? a->baseline.y() < b->baseline.y() : a->left() < b->left();
    });
    std::vector<PaintedLine> lines;
    const TextRun* previous = nullptr;
    for (const TextRun* run : sorted) {
        const bool sameLine = previous && std::abs(previous->baseline.y() - run->baseline.y()) < 0.5 && previous->font == run->font;
        if (!sameLine) lines.push_back({{}, run->left(), run->right(), {}});
        PaintedLine& line = lines.back();
        QString shown = run->text;
        if (run->rightToLeft) std::reverse(shown.begin(), shown.end());
        line.shown += shown;
        line.left = std::min(line.left, run->left());
        line.right = std::max(line.right, run->right());
        line.runTexts << run->text;
        previous = run;
    }
    return lines;
}

// The painted line one of whose runs holds `word`; an empty line when none does.
inline PaintedLine paintedLineWith(const std::vector<TextRun>& runs, const QString& word) {
    for (const PaintedLine& line : paintedLines(runs)) {
        for (const QString& text : line.runTexts) {
            if (text.contains(word)) return line;
        }
    }
    return {};
}

}  // namespace qm::test
