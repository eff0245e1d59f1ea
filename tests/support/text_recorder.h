#pragma once

#include <QImage>
#include <QPaintDevice>
#include <QPaintEngine>
#include <QStringList>
#include <QTextItem>

namespace qm::test {

// A device that keeps the texts painted on it, each run as the painter hands it over (a cut
// text arrives with its ellipsis), and draws nothing else. It measures like an image.
class TextRecorder : public QPaintDevice {
public:
    explicit TextRecorder(QSize size) : m_metrics(size, QImage::Format_ARGB32) {}

    const QStringList& texts() const { return m_engine.texts; }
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
        void updateState(const QPaintEngineState&) override {}
        void drawPixmap(const QRectF&, const QPixmap&, const QRectF&) override {}
        void drawPath(const QPainterPath&) override {}
        void drawPolygon(const QPointF*, int, PolygonDrawMode) override {}
        void drawTextItem(const QPointF&, const QTextItem& item) override { texts << item.text(); }
        Type type() const override { return User; }
        QStringList texts;
    };
    Metrics m_metrics;
    mutable Engine m_engine;
};

}  // namespace qm::test
