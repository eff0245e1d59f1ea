// The least a Qt Widgets program does to paint one window with a line of text: the
// baseline for the host's start-up.
#include "macos/host/first_frame_probe.h"

#include <QApplication>
#include <QPainter>
#include <QWidget>

namespace {

class BareView : public QWidget {
protected:
    void paintEvent(QPaintEvent*) override {
        QPainter painter(this);
        painter.fillRect(rect(), palette().window());
        painter.drawText(rect(), Qt::AlignCenter, QStringLiteral("bare window"));
    }
};

}  // namespace

int main(int argc, char** argv) {
    QApplication application(argc, argv);
    BareView view;
    qm::FirstFrameProbe::installFromEnvironment(view, view);
    view.show();
    return QApplication::exec();
}
